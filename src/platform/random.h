#pragma once

#include <cstdint>
#include <random>

namespace platform {

// The one source of chance of the show. Seeded explicitly, it gives the same
// sequence on every platform and standard library (the engine is fully
// specified and the range reduction is our own), so tests and offline
// renders can replay a run.
class Random {
 public:
  explicit Random(uint32_t seed = 0) : engine_(seed) {}

  void seed(uint32_t seed) { engine_.seed(seed); }

  uint32_t nextU32() { return static_cast<uint32_t>(engine_()); }
  // Uniform in [0, n); 0 when n <= 0.
  int below(int n);
  // Uniform in [low, high], both ends included; low when high < low.
  int between(int low, int high);
  // Uniform in [0, 1).
  double unit();

 private:
  std::mt19937 engine_;
};

}  // namespace platform
