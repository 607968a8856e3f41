/*
 * Starts a child program with its three standard streams redirected to files in a work folder,
 * waits for it, and reads those files back into a result. Both public entry points share the same
 * start and collect steps and differ in how they wait: one blocks until the child ends, the other
 * polls the growing output file and then sends a signal. Collecting comes after the child is
 * reaped, since it needs the wait status.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace engine::test {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

struct Spawned {
    pid_t pid = 0;
    std::string out, err;  // the files standard output and error go to
};

bool spawn(const std::string& program, const std::vector<std::string>& args, const std::string& work,
           const std::string& input, Spawned& s) {
    namespace fs = std::filesystem;
    // The names are fixed, so runs that overlap in time need separate work folders.
    const fs::path in = fs::path(work) / "stdin.txt", out = fs::path(work) / "stdout.txt", err = fs::path(work) / "stderr.txt";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child opens it.
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers borrow from the strings in `all`, which must not change until the spawn call
    // returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&s.pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    s.out = out.string();
    s.err = err.string();
    return rc == 0;
}

RunResult collect(const Spawned& s, int waitStatus) {
    RunResult r;
    r.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    r.out = readFile(s.out);
    r.err = readFile(s.err);
    return r;
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& work,
                     const std::string& input) {
    Spawned s;
    if (!spawn(program, args, work, input, s)) {
        RunResult r;
        r.err = "spawn failed";
        return r;
    }
    int st = 0;
    // No time limit here: a child that never ends blocks the caller.
    waitpid(s.pid, &st, 0);
    return collect(s, st);
}

SignalledRun runProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& work, const std::string& waitFor, int signal, double grace) {
    using clock = std::chrono::steady_clock;
    SignalledRun run;
    Spawned s;
    if (!spawn(program, args, work, "", s)) {
        run.result.err = "spawn failed";
        return run;
    }
    int st = 0;
    // True once the child is reaped, with its status left in `st`; after that the pid must not be
    // waited on or signalled again.
    auto ended = [&] { return waitpid(s.pid, &st, WNOHANG) == s.pid; };
    bool done = false;
    for (auto give = clock::now() + std::chrono::seconds(60); !done && clock::now() < give;) {
        if (readFile(s.out).find(waitFor) != std::string::npos) {
            run.sawOutput = true;
            break;
        }
        done = ended();
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Also reached when the 60 seconds pass without the text, so the signal is sent then too.
    if (!done) {
        ::kill(s.pid, signal);
        const auto until = clock::now() + std::chrono::duration<double>(grace);
        while (!(done = ended()) && clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        run.answeredSignal = done;
        if (!done) {
            ::kill(s.pid, SIGKILL);
            waitpid(s.pid, &st, 0);
        }
    }
    run.result = collect(s, st);
    return run;
}

}  // namespace engine::test
