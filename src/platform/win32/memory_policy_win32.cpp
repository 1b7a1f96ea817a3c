#include "memory_policy.h"

namespace platform {

// The Windows heap gives large blocks back to the system when they are freed.
void ReturnLargeBlocksToSystem() noexcept {}

}  // namespace platform
