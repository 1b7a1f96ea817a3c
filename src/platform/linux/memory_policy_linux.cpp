#include "memory_policy.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBlocksToSystem() noexcept {
  // glibc raises its mapping threshold each time a mapped block is freed, up
  // to 32 MB: frame-sized blocks then land in the heaps of the threads that
  // made them and stay there. A fixed threshold keeps every block of 1 MiB
  // and more a mapping of its own, unmapped when freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace platform
