#include "hot_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(SaverHotKeys, PrintScreenAloneAndWithCtrlAlt) {
  ASSERT_EQ(platform::kSaverHotKeys.size(), 2u);
  EXPECT_EQ(platform::kSaverHotKeys[0].id, 1);
  EXPECT_FALSE(platform::kSaverHotKeys[0].ctrlAlt);
  EXPECT_EQ(platform::kSaverHotKeys[1].id, 2);
  EXPECT_TRUE(platform::kSaverHotKeys[1].ctrlAlt);
}

#ifndef Q_OS_WIN
// Outside Windows the session owns Print Screen: nothing is registered, and
// releasing keys that were never taken (or twice) is harmless.
TEST(SaverHotKeys, NothingIsRegisteredOutsideWindows) {
  EXPECT_EQ(platform::RegisterSaverHotKeys(0x1234), 0);
  platform::UnregisterSaverHotKeys(0x1234);
  platform::UnregisterSaverHotKeys(0x1234);
  platform::UnregisterSaverHotKeys(0);
}
#endif

}  // namespace
