#pragma once
// Goals stated as ratios, measured in the same run: a benchmark's time per iteration over a
// baseline's (a plain call, the raw library). Declare the pairs, and the program prints each
// ratio after the console report:
//
//   TD_RATIO("routine resume / virtual call", "BM_Resume10kRoutines", "BM_VirtualCall10k", 3.0);
//   TD_BENCH_MAIN()
//
// A benchmark that times both sides itself (in turn, inside each iteration, so a load spike on
// a shared machine falls on both) reports the ratio as a counter; its goal is declared with
//   TD_COUNTER_GOAL("layer / raw library", "BM_Both/25", "ratio", 1.1);
// and the median over repetitions is printed.
//
// A goal of 0 prints the ratio without one. Both benchmarks must do the same number of items per
// iteration. The program's exit status does not depend on the goals (benchmarks inform).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace td_bench {

struct Ratio {
    std::string label, subject, baseline;  // baseline empty: `counter` of `subject`
    double goal;
    std::string counter;
};

inline std::vector<Ratio>& ratios() {
    static std::vector<Ratio> r;
    return r;
}

inline int addRatio(const char* label, const char* subject, const char* baseline, double goal) {
    ratios().push_back({label, subject, baseline, goal, ""});
    return 0;
}
inline int addCounterGoal(const char* label, const char* run, const char* counter, double goal) {
    ratios().push_back({label, run, "", goal, counter});
    return 0;
}

// The console report, keeping each benchmark's real time per iteration (the fastest repetition).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred) continue;
            double t = r.real_accumulated_time / double(r.iterations);
            std::string name = r.run_name.str();
            auto it = seconds.find(name);
            if (it == seconds.end() || t < it->second) seconds[name] = t;
            for (const auto& [key, c] : r.counters) counters[name + "\n" + key].push_back(double(c));
        }
    }
    // The value a ratio line shows: time over time, or a counter's median.
    bool value(const Ratio& q, double& v) {
        if (!q.counter.empty()) {
            auto it = counters.find(q.subject + "\n" + q.counter);
            if (it == counters.end() || it->second.empty()) return false;
            std::vector<double> c = it->second;
            std::sort(c.begin(), c.end());
            v = c[c.size() / 2];
            return true;
        }
        auto s = seconds.find(q.subject), b = seconds.find(q.baseline);
        if (s == seconds.end() || b == seconds.end() || b->second <= 0) return false;
        v = s->second / b->second;
        return true;
    }
    std::map<std::string, double> seconds;
    std::map<std::string, std::vector<double>> counters;
};

inline int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool header = false;
    for (const Ratio& q : ratios()) {
        double v = 0;
        if (!reporter.value(q, v)) continue;
        if (!header) std::printf("\n%-58s %8s %8s\n", "ratio (same run)", "value", "goal");
        header = true;
        if (q.goal > 0)
            std::printf("%-58s %8.2f %7s%.2f %s\n", q.label.c_str(), v, "<= ", q.goal, v <= q.goal ? "ok" : "OVER");
        else
            std::printf("%-58s %8.2f %8s\n", q.label.c_str(), v, "-");
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace td_bench

#define TD_RATIO_CAT2(a, b) a##b
#define TD_RATIO_CAT(a, b) TD_RATIO_CAT2(a, b)
#define TD_RATIO(label, subject, baseline, goal) \
    static const int TD_RATIO_CAT(td_ratio_, __LINE__) = td_bench::addRatio(label, subject, baseline, goal)
#define TD_COUNTER_GOAL(label, run, counter, goal) \
    static const int TD_RATIO_CAT(td_ratio_, __LINE__) = td_bench::addCounterGoal(label, run, counter, goal)
#define TD_BENCH_MAIN() \
    int main(int argc, char** argv) { return td_bench::run(argc, argv); }
