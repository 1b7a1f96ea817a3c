#pragma once

#include <string>
#include <vector>

// Runs the registered benchmarks, then prints each goal as the ratio of two
// benchmarks' real times measured in this run. With --check, a missed goal
// makes the program exit with status 1.
struct RatioGoal {
  std::string label;
  std::string numerator;    // benchmark name
  std::string denominator;  // benchmark name
  double limit;
  bool atMost;  // true: ratio <= limit; false: ratio >= limit
};

// With `worst` > 0 the goals closest to (or furthest beyond) their limits are
// listed again at the end.
int runWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals, int worst = 0);
