/*
 * Checks the run-time loading of libmpv: by file name, through the one shared object, and as seen
 * by a player when the library is absent. The last test puts an unavailable library in place of
 * the shared one and resets it at its end, because the substitution would otherwise carry over to
 * tests that run later in the same process.
 */
#include "mpv_library.h"

#include "mpv_player.h"
#include "sound_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sound::MpvLibrary;

namespace {

constexpr char kMissing[] = "libsaverkit-no-such-mpv.so.9";

TEST(MpvLibrary, IsAvailableOnlyWhenTheFileAndEveryFunctionAreThere) {
  const struct {
    const char* file;
    bool available;
    const char* errorNames;  // a word the error must contain
  } cases[] = {
      {MpvLibrary::kFileName, true, ""},
      {kMissing, false, kMissing},
#ifdef __linux__
      {"libz.so.1", false, "mpv_create"},  // a library, but another one
#endif
  };
  for (const auto& c : cases) {
    const MpvLibrary library(QString::fromLatin1(c.file));
    EXPECT_EQ(library.available(), c.available) << c.file << ": " << library.error().toStdString();
    EXPECT_TRUE(library.error().contains(QLatin1String(c.errorNames))) << c.file << ": " << library.error().toStdString();
    EXPECT_EQ(library.error().isEmpty(), c.available) << c.file;
  }
}

TEST(MpvLibrary, TheRuntimesLibraryIsOpenedOnce) {
  EXPECT_TRUE(MpvLibrary::shared().available()) << MpvLibrary::shared().error().toStdString();
  // Equal addresses show that both calls return the same object.
  EXPECT_EQ(&MpvLibrary::shared(), &MpvLibrary::shared());
}

// Without libmpv the music is silent: nothing plays, nothing crashes.
TEST(MpvLibrary, WithoutItAPlayerPlaysNothing) {
  const MpvLibrary missing{QString::fromLatin1(kMissing)};
  MpvLibrary::substituteForTesting(&missing);
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("short.wav"));
  QFile out(wav);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(soundtest::wavFile(100));
  // Writes the WAV out completely, so a refused play cannot be blamed on an absent file.
  out.close();
  {
    // The inner block destroys the player while the substitute is still installed and alive.
    sound::MpvPlayer player;
    int ends = 0;
    player.setEndHandler([&ends](sound::PlayResult) { ++ends; });
    EXPECT_FALSE(player.play(wav));
    EXPECT_FALSE(player.play(wav));  // asked again, still a plain failure
    player.close();
    EXPECT_EQ(ends, 0);
  }
  MpvLibrary::substituteForTesting(nullptr);
}

}  // namespace
