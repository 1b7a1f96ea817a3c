/*
 * Runs the registered benchmarks through a console reporter that also keeps one real time per
 * benchmark name, then divides pairs of these times to judge the goals. The command line is split
 * first: --check is kept here and the other arguments go to the library. A goal whose benchmarks
 * did not both run is listed as "not run" and does not count as missed.
 */
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Single runs and the median share a key and the last one written stays, so with repetitions
      // the median wins; mean and deviation are ignored.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        times_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
            run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int runWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals, int worst) {
  bool check = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  int missed = 0;
  std::vector<std::pair<double, std::string>> standing;  // ratio / limit, label with ratio
  std::printf("\n%-60s %10s %10s\n", "goal", "ratio", "limit");
  for (const RatioGoal& goal : goals) {
    const auto n = reporter.times().find(goal.numerator);
    const auto d = reporter.times().find(goal.denominator);
    if (n == reporter.times().end() || d == reporter.times().end() || d->second <= 0) {
      std::printf("%-60s %10s\n", goal.label.c_str(), "not run");
      continue;
    }
    const double ratio = n->second / d->second;
    const bool met = goal.atMost ? ratio <= goal.limit : ratio >= goal.limit;
    missed += met ? 0 : 1;
    // A limit of 0 marks a goal shown for comparison only; it has no distance to rank.
    if (goal.limit > 0) {
      char line[160];
      std::snprintf(line, sizeof line, "%-60s %10.3f", goal.label.c_str(), ratio);
      // The quotient is turned round for at-least goals, so above 1 means missed in both cases:
      // ratio 0.3 against "at most 0.6" gives 0.5, and against "at least 0.6" gives 2.
      standing.emplace_back(goal.atMost ? ratio / goal.limit : goal.limit / ratio, line);
    }
    std::printf("%-60s %10.3f %s%-8.2f %s\n", goal.label.c_str(), ratio, goal.atMost ? "<=" : ">=", goal.limit,
                met ? "met" : "MISSED");
  }
  if (worst > 0 && !standing.empty()) {
    std::sort(standing.begin(), standing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("\nworst %d:\n", worst);
    for (size_t i = 0; i < standing.size() && i < static_cast<size_t>(worst); ++i) {
      std::printf("%s\n", standing[i].second.c_str());
    }
  }
  return check && missed > 0 ? 1 : 0;
}
