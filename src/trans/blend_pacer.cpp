#include "blend_pacer.h"

#include <algorithm>

namespace trans {

namespace {

// A frame slower than this starts at once anyway: no display refreshes
// less often.
constexpr int64_t kLongestLeadMs = 50;

}  // namespace

void BlendPacer::frameBegins() { frameBeganMs_ = environment_.now(); }

void BlendPacer::frameEnds() {
  leadMs_ = static_cast<int>(std::clamp<int64_t>(environment_.now() - frameBeganMs_, 0, kLongestLeadMs));
}

}  // namespace trans
