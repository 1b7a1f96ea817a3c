#include "random.h"

namespace platform {
namespace {

// Uniform in [0, range) without modulo bias: values from the incomplete last
// block of the 32-bit space are drawn again.
uint32_t uniformBelow(Random& random, uint64_t range) {
  if (range <= 1) return 0;
  if (range > 0xFFFFFFFFull) {
    // Only reachable for between(INT_MIN, INT_MAX): every 32-bit value is fair.
    return random.nextU32();
  }
  const auto r = static_cast<uint32_t>(range);
  const uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % r + 1) % r;  // last value of the last full block
  uint32_t value;
  do {
    value = random.nextU32();
  } while (value > limit);
  return value % r;
}

}  // namespace

int Random::below(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(uniformBelow(*this, static_cast<uint64_t>(n)));
}

int Random::between(int low, int high) {
  if (high <= low) return low;
  const uint64_t range = uint64_t(int64_t(high) - int64_t(low)) + 1;
  return static_cast<int>(int64_t(low) + int64_t(uniformBelow(*this, range)));
}

double Random::unit() {
  // 53 random bits, the full precision of a double.
  const uint64_t high = nextU32() >> 5;
  const uint64_t low = nextU32() >> 6;
  return double(high * 67108864ull + low) / 9007199254740992.0;
}

}  // namespace platform
