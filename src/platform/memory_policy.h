#pragma once

namespace platform {

// Frames and pictures are megabytes each and come and go with every slide.
// Asks the system's allocator to hand such blocks straight back when they
// are freed, so the show's memory follows what it holds now rather than the
// most it ever held. Called once at start; no effect where the allocator
// already does so.
void ReturnLargeBlocksToSystem() noexcept;

}  // namespace platform
