/*
 * Checks the run-time loading of FluidSynth and what MIDI rendering and playback do once that
 * loading has failed. The first test builds library objects straight from file names. The fixture
 * installs an unavailable library as a substitute while a test runs, so the renderer and the
 * player reach it without being handed it, and takes it out again afterwards.
 */
#include "fluidsynth_library.h"

#include "midi_renderer.h"
#include "mpv_player.h"
#include "sound_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using sound::FluidSynthLibrary;
using sound::MidiRenderer;

namespace {

constexpr char kMissing[] = "libsaverkit-no-such-fluidsynth.so.9";

TEST(FluidSynthLibrary, IsAvailableOnlyWhenTheFileAndEveryFunctionAreThere) {
  const struct {
    const char* file;
    bool available;
    const char* errorNames;  // a word the error must contain
  } cases[] = {
      {FluidSynthLibrary::kFileName, true, ""},
      {kMissing, false, kMissing},
#ifdef __linux__
      {"libz.so.1", false, "fluid_set_log_function"},  // a library, but another one
#endif
  };
  for (const auto& c : cases) {
    const FluidSynthLibrary library(QString::fromLatin1(c.file));
    EXPECT_EQ(library.available(), c.available) << c.file << ": " << library.error().toStdString();
    EXPECT_TRUE(library.error().contains(QLatin1String(c.errorNames))) << c.file << ": " << library.error().toStdString();
    // Error text and availability must exclude each other, so a load that succeeds but keeps a
    // message fails its row too.
    EXPECT_EQ(library.error().isEmpty(), c.available) << c.file;
  }
}

class WithoutFluidSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Only the address is handed over: missing_ has to stay alive until TearDown resets the
    // pointer, which happens before the fixture's members are destroyed.
    FluidSynthLibrary::substituteForTesting(&missing_);
    QFile out(midi_);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(soundtest::midiFile());
  }
  void TearDown() override { FluidSynthLibrary::substituteForTesting(nullptr); }

  QStringList leftovers() const { return QDir(dir_.path()).entryList({QStringLiteral("SSMIDI-*")}, QDir::Files); }

  const FluidSynthLibrary missing_{QString::fromLatin1(kMissing)};
  QTemporaryDir dir_;
  // Built from dir_, so it must stay declared after it.
  const QString midi_ = dir_.filePath(QStringLiteral("tune.mid"));
};

TEST_F(WithoutFluidSynth, NothingIsRenderedAndNothingLeftBehind) {
  if (MidiRenderer::soundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  EXPECT_TRUE(MidiRenderer::renderToTemporaryWav(midi_, dir_.path() + "/").isEmpty());
  EXPECT_EQ(leftovers(), QStringList());
}

// The player still runs on libmpv; the MIDI file it cannot render ends as failed.
TEST_F(WithoutFluidSynth, AMidiMelodyEndsAsFailed) {
  if (MidiRenderer::soundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  qputenv("SAVER_AUDIO_OUTPUT", "null");
  // Declared before the player, so the reference held by the handler outlives it.
  std::vector<sound::PlayResult> ends;
  sound::MpvPlayer player;
  player.setEndHandler([&ends](sound::PlayResult result) { ends.push_back(result); });
  // The start is accepted; the failure comes later, through the end handler.
  ASSERT_TRUE(player.play(midi_));
  QElapsedTimer timer;
  timer.start();
  while (ends.empty() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(ends, std::vector<sound::PlayResult>{sound::PlayResult::Failed});
  EXPECT_TRUE(player.renderedFile().isEmpty());
}

}  // namespace
