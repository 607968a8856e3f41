// Processor use of the main menu left alone in a window: each game given is started at the
// menu (preferences of its own, consent given, so the menu itself shows), left untouched until
// it has gone idle, and its processor time over the next seconds is read from /proc; the
// figure is cores (processor seconds a second, all its threads). With two games (a build
// before a change and one after) they are measured in turns, `rounds` times each, and the
// medians are printed side by side. Goal: at most 0.15 cores.
//
// Needs a display (run under xvfb-run -a -s "-screen 0 1280x720x24"):
//   bench_idle_menu [--seconds S] [--rounds N] GAME [GAME2]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr double kGoalCores = 0.15;
constexpr double kSettleSeconds = 4;  // the menu goes idle two seconds after the last input

// Processor seconds of a process so far (user and system, all threads).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Starts the game at its menu, waits for it to settle, returns its cores over `seconds`.
double measure(const std::string& game, double seconds, const std::string& home) {
    std::filesystem::create_directories(home);
    {
        std::ofstream prefs(home + "/prefs.json");
        prefs << R"({"format": "towndefuse-prefs", "version": 1, "values": {"Gdpr": {"type": "int", "value": 1}, "LaunchCounter": {"type": "int", "value": 1}}})";
    }
    std::vector<std::string> args = {game, "--prefs", home + "/prefs.json", "--width", "1280", "--height", "720"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + home, "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", game.c_str());
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    int early = 0;
    if (waitpid(pid, &early, WNOHANG) == pid) {
        std::fprintf(stderr, "%s ended before it could be measured (status %d)\n", game.c_str(), early);
        return -1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double c1 = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (c0 < 0 || c1 < 0) return -1;
    return (c1 - c0) / wall;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int rounds = 3;
    std::vector<std::string> games;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else games.push_back(a);
    }
    if (games.empty() || games.size() > 2 || seconds <= 0 || rounds < 1 || !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "usage (with a display): %s [--seconds S] [--rounds N] GAME [GAME2]\n", argv[0]);
        return 2;
    }
    const std::string home = std::filesystem::temp_directory_path() / ("td_idle_menu_" + std::to_string(getpid()));
    std::vector<std::vector<double>> cores(games.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t g = 0; g < games.size(); ++g) {
            double c = measure(games[g], seconds, home + "/" + std::to_string(g));
            if (c < 0) return 1;
            cores[g].push_back(c);
            std::printf("round %d  %-50s %6.3f cores\n", r + 1, games[g].c_str(), c);
            std::fflush(stdout);
        }
    std::filesystem::remove_all(home);
    std::printf("\n");
    for (size_t g = 0; g < games.size(); ++g)
        std::printf("idle main menu, median of %d: %-40s %6.3f cores  (goal <= %.2f: %s)\n", rounds, games[g].c_str(),
                    median(cores[g]), kGoalCores, median(cores[g]) <= kGoalCores ? "ok" : "OVER");
    if (games.size() == 2 && median(cores[0]) > 0)
        std::printf("second / first (same run): %.3f\n", median(cores[1]) / median(cores[0]));
    return 0;
}
