#include "native_window.h"

#include <gtest/gtest.h>

namespace {

// Whether a real window exists is checked end to end under Xvfb; here only
// the handles that can never name a window, with or without a display.
TEST(NativeWindowTest, HandlesThatCanNameNoWindow) {
  EXPECT_FALSE(platform::nativeWindowExists(0));
  EXPECT_FALSE(platform::nativeWindowExists(0x100000000ull)) << "X11 window ids are 32-bit";
  EXPECT_FALSE(platform::nativeWindowExists(~0ull));
  EXPECT_TRUE(platform::nativeWindowSize(0).isEmpty());
  EXPECT_TRUE(platform::nativeWindowSize(0x100000000ull).isEmpty());
}

}  // namespace
