/*
 * Tests how MIDI files are recognised, unwrapped and rendered to WAV. Raw bytes are first searched
 * for a complete standard MIDI file, either bare or inside a RIFF wrapper. Rendering then goes
 * from a file on disk to a temporary WAV, and needs an installed soundfont. Bad input yields no
 * value or an empty path.
 */
#include "midi_renderer.h"

#include "sound_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using sound::MidiRenderer;

TEST(MidiRenderer, FindsTheStandardMidiFileInsideRmiWrappers) {
  const QByteArray midi = soundtest::midiFile();
  const QByteArray rmi = soundtest::rmiFile(midi);
  QByteArray withListChunk = rmi;
  // Goes in after the 12-byte RIFF header. The chunk states 3 bytes but takes 4, as RIFF pads odd
  // chunks to an even length; a search that ignores the padding would miss the data chunk by one
  // byte.
  withListChunk.insert(12, QByteArray("LIST") + QByteArray::fromHex("03000000") + "abc" + '\0');
  QByteArray runsPastTheEnd = rmi;
  // Offset 16 holds the data chunk's size: 12 bytes of RIFF header, then the 4-byte chunk name. It
  // now claims far more than the file has.
  qToLittleEndian<quint32>(100000, runsPastTheEnd.data() + 16);
  const struct {
    const char* what;
    QByteArray bytes;
    bool found;
  } cases[] = {
      {"plain", midi, true},
      {"rmi", rmi, true},
      {"rmi with an odd chunk before the data", withListChunk, true},
      {"data chunk past the end", runsPastTheEnd, false},
      {"riff of another kind", QByteArray("RIFF\x04\0\0\0WAVE", 12), false},
      {"no header", QByteArray("hello"), false},
      {"header without a track", midi.left(14), false},
      {"track cut short", midi.left(midi.size() - 2), false},
      {"empty", QByteArray(), false},
  };
  for (const auto& c : cases) {
    const auto found = MidiRenderer::standardMidi(c.bytes);
    EXPECT_EQ(found.has_value(), c.found) << c.what;
    // Wrapped input must give back exactly the bare file, without wrapper bytes or padding.
    if (found) EXPECT_EQ(*found, midi) << c.what;
  }
}

TEST(MidiRenderer, KnowsMidiFilesByExtension) {
  EXPECT_TRUE(MidiRenderer::isMidiFile("/a/b.MID"));
  EXPECT_TRUE(MidiRenderer::isMidiFile("b.midi"));
  EXPECT_TRUE(MidiRenderer::isMidiFile("b.Rmi"));
  EXPECT_FALSE(MidiRenderer::isMidiFile("b.mp3"));
  // Without a dot, mid is the file's name and not its extension.
  EXPECT_FALSE(MidiRenderer::isMidiFile("mid"));
}

TEST(MidiRenderer, RendersATinyMidiFileToAWavAndLeavesNothingOnFailure) {
  if (MidiRenderer::soundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  for (const auto& [name, bytes] : {std::pair{QStringLiteral("tune.mid"), soundtest::midiFile()},
                                    std::pair{QStringLiteral("tune.rmi"), soundtest::rmiFile(soundtest::midiFile())}}) {
    QFile in(folder + name);
    in.open(QIODevice::WriteOnly);
    in.write(bytes);
    in.close();
    const QString wav = MidiRenderer::renderToTemporaryWav(folder + name, folder);
    ASSERT_FALSE(wav.isEmpty()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(wav).fileName().startsWith("SSMIDI-"));
    QFile out(wav);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray rendered = out.readAll();
    EXPECT_TRUE(rendered.startsWith("RIFF"));
    // Half a second of stereo 16-bit sound at 44.1 kHz, and not far beyond it.
    EXPECT_GT(rendered.size(), 44100 * 4 / 2);
    // One second takes 44100 x 4 = 176400 bytes, so the bounds are 88200 and 882000 bytes, or half
    // a second and five seconds.
    EXPECT_LT(rendered.size(), 44100 * 4 * 5);
    // Removed here so that the last check finds only what a failed rendering left behind.
    QFile::remove(wav);
  }
  QFile bad(folder + "bad.mid");
  bad.open(QIODevice::WriteOnly);
  bad.write("MThd but nothing else");
  bad.close();
  EXPECT_TRUE(MidiRenderer::renderToTemporaryWav(folder + "bad.mid", folder).isEmpty());
  EXPECT_TRUE(MidiRenderer::renderToTemporaryWav(folder + "absent.mid", folder).isEmpty());
  EXPECT_EQ(QDir(folder).entryList({"SSMIDI-*"}, QDir::Files), QStringList());
}
