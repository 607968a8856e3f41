#pragma once
// Runs a program as a user runs it from a terminal, without a shell in between: its standard
// input from a text, its standard output and error collected. Used by the tests that drive the
// game program itself (command line, start-up failures, console sessions over real pipes).
#include <string>
#include <vector>

namespace engine::test {

struct RunResult {
    int status = -1;  // exit status; -1 when it did not exit normally (or could not start)
    std::string out, err;
};

// Runs `program` with `args`; stdin, stdout and stderr go through files in the folder `work`.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& work,
                     const std::string& input = "");

// Runs `program` like runProgram, and once its standard output holds `waitFor` sends it `signal`
// (a player's Ctrl+C, a system shutting down). Waits at most `grace` seconds for it to end
// after that; one that has not is killed, and `answeredSignal` is false.
struct SignalledRun {
    RunResult result;
    bool sawOutput = false;       // `waitFor` appeared before the program ended (or 60 s passed)
    bool answeredSignal = false;  // it ended within the grace time
};
SignalledRun runProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& work, const std::string& waitFor, int signal, double grace);

// The whole file as bytes ("" when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace engine::test
