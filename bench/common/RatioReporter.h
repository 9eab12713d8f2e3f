// Prints, after the usual table, the time of every benchmark named "<subject>/ours" as a
// ratio to the one named "<subject>/reference" in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            std::string subject = name.substr(0, slash), side = name.substr(slash + 1);
            double time = run.GetAdjustedCPUTime();
            if (side == "ours") ours_[subject] = time;
            if (side == "reference") reference_[subject] = time;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %s\n", "subject", "time ours / time reference");
        for (const auto& [subject, time] : ours_) {
            auto ref = reference_.find(subject);
            if (ref != reference_.end() && ref->second > 0)
                std::printf("%-40s %.3f\n", subject.c_str(), time / ref->second);
        }
    }

private:
    std::map<std::string, double> ours_, reference_;
};

// The main of a benchmark program that reports ratios.
#define RATIO_BENCHMARK_MAIN()                                                                     \
    int main(int argc, char** argv) {                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        RatioReporter reporter;                                                                    \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                              \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
