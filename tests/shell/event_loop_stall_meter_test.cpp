#include "event_loop_stall_meter.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(EventLoopStallMeter, KeepsTheLongestDelayBeyondTheInterval) {
  EventLoopStallMeter meter;
  EXPECT_EQ(meter.longestMs(), 0);
  meter.tick(1000);  // the first tick has nothing to be late against
  EXPECT_EQ(meter.longestMs(), 0);
  meter.tick(1000 + EventLoopStallMeter::kTickMs);  // on time
  EXPECT_EQ(meter.longestMs(), 0);
  meter.tick(1005 + EventLoopStallMeter::kTickMs + 40);  // the loop was busy for 40 ms
  EXPECT_EQ(meter.longestMs(), 40);
  meter.tick(1050 + EventLoopStallMeter::kTickMs + 12);  // a shorter stall keeps the longest
  EXPECT_EQ(meter.longestMs(), 40);
  meter.tick(1068);  // a tick sooner than its interval is no stall
  EXPECT_EQ(meter.longestMs(), 40);
}

}  // namespace
}  // namespace shell
