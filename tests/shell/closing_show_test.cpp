/*
 * Checks how `ClosingShow::context` turns the package data and the state of the show into the
 * context for the form close. An F1 link takes the place of the package's exit link, and a hosted
 * show gets neither a link nor a banner, whatever the package holds.
 */
#include "closing_show.h"

#include <gtest/gtest.h>

namespace {

using shell::ClosingShow;

TEST(ClosingShow, TheF1LinkReplacesTheExitLinkAndAHostedShowOpensNothing) {
  const struct {
    const char* what;
    bool hosted;
    int bannerSize;
    const char* f1Link;
    const char* exitLink;  // the one opened at the end
    bool banner;
  } cases[] = {
      {"the exit link", false, 0, "", "https://example.test/exit", false},
      {"with a banner", false, 512, "", "https://example.test/exit", true},
      {"F1 ended it", false, 512, "https://example.test/f1", "https://example.test/f1", true},
      {"hosted", true, 512, "", "", false},
      {"hosted after F1", true, 512, "https://example.test/f1", "", false},
  };
  for (const auto& c : cases) {
    shell::SaverData data;
    data.package.texts[package::kExitLinkText] = "https://example.test/exit";
    // The packed size decides whether there is a banner: 512 counts as one, 0 as none.
    data.package.header.ExitBannerPackedSize = c.bannerSize;
    ClosingShow::State state;
    state.isRunning = true;
    state.hosted = c.hosted;
    state.transitionRunning = true;
    state.osVersionId = 7;
    // An empty link means F1 did not end the show.
    state.f1Link = QString::fromLatin1(c.f1Link);
    const shell::FormCloseContext context = ClosingShow::context(data, state);
    EXPECT_EQ(context.exitLink, QString::fromLatin1(c.exitLink)) << c.what;
    EXPECT_EQ(context.hasExitBanner, c.banner) << c.what;
    EXPECT_TRUE(context.isRunning && context.transitionRunning && !context.isPreview) << c.what;
    EXPECT_EQ(context.osVersionId, 7) << c.what;
  }
}

}  // namespace
