#include "midi_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sound {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kPeriodSize = 1024;

// FluidSynth writes its messages to the console by default; the show has none.
void quietFluidSynth() {
  // A static local is initialised once even when several threads arrive together, so renderings on
  // different threads can all call this.
  static const bool done = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
    return true;
  }();
  (void)done;
}

// A sample this quiet or quieter is silence (about -72 dB).
constexpr int kSilence = 8;
constexpr int kChannels = 2;
constexpr int kWavHeaderSize = 44;

// The header of a 16-bit stereo PCM WAV holding `frames` frames.
QByteArray wavHeader(qint64 frames) {
  const quint32 data = quint32(frames * kChannels * 2);
  QByteArray header(kWavHeaderSize, '\0');
  char* at = header.data();
  auto put32 = [&at](const char* tag, quint32 value) {
    if (tag != nullptr) std::memcpy(at, tag, 4), at += 4;
    qToLittleEndian(value, at);
    at += 4;
  };
  auto put16 = [&at](quint16 value) {
    qToLittleEndian(value, at);
    at += 2;
  };
  put32("RIFF", 36 + data);
  std::memcpy(at, "WAVE", 4), at += 4;
  put32("fmt ", 16);
  put16(1);  // PCM
  put16(kChannels);
  put32(nullptr, kSampleRate);
  put32(nullptr, kSampleRate * kChannels * 2);
  put16(kChannels * 2);
  put16(16);
  put32("data", data);
  return header;
}

// Renders `midi` into `wavPath`; true when at least one block of sound was
// written. FluidSynth's player goes on for seconds after the last note has
// died away; the file ends where the sound does.
bool render(const QByteArray& midi, const QString& soundFont, const QString& wavPath, int longestSeconds,
            const std::atomic<bool>* abort) {
  quietFluidSynth();
  QFile wav(wavPath);
  if (!wav.open(QIODevice::WriteOnly | QIODevice::Truncate) || wav.write(wavHeader(0)) != kWavHeaderSize) return false;
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return false;
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
  qint64 frames = 0;   // rendered
  qint64 audible = 0;  // frames up to the last one that is not silence
  bool failed = false;
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = synth != nullptr ? new_fluid_player(synth) : nullptr;
  if (player != nullptr && fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) != FLUID_FAILED &&
      fluid_player_add_mem(player, midi.constData(), static_cast<size_t>(midi.size())) == FLUID_OK &&
      fluid_player_play(player) == FLUID_OK) {
    std::vector<int16_t> block(size_t(kPeriodSize) * kChannels);
    const long longestBlocks = long(longestSeconds) * kSampleRate / kPeriodSize;
    for (long n = 0; n < longestBlocks && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++n) {
      if ((abort != nullptr && abort->load()) ||
          fluid_synth_write_s16(synth, kPeriodSize, block.data(), 0, kChannels, block.data(), 1, kChannels) !=
              FLUID_OK) {
        failed = abort != nullptr && abort->load();
        break;
      }
      for (int i = int(block.size()) - 1; i >= 0; --i) {
        if (std::abs(int(block[size_t(i)])) > kSilence) {
          audible = frames + i / kChannels + 1;
          break;
        }
      }
      for (int16_t& sample : block) sample = qToLittleEndian(sample);
      const qint64 bytes = qint64(block.size() * sizeof(int16_t));
      if (wav.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes) {
        failed = true;
        break;
      }
      frames += kPeriodSize;
    }
    fluid_player_stop(player);
  }
  if (player != nullptr) delete_fluid_player(player);
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  if (failed || frames == 0) return false;
  // A melody of silence keeps one block, so that it still plays and ends.
  const qint64 kept = audible > 0 ? audible : std::min<qint64>(frames, kPeriodSize);
  return wav.resize(kWavHeaderSize + kept * kChannels * 2) && wav.seek(0) && wav.write(wavHeader(kept)) == kWavHeaderSize;
}

// A header chunk of at least six bytes and at least one whole track chunk:
// FluidSynth starts playing before it parses, so a broken file would
// otherwise render as a moment of silence.
bool wellFormedMidi(const QByteArray& bytes) {
  // Fourteen bytes are the eight of a chunk's id and size plus the six of the smallest header, so
  // the size read below is within bounds.
  if (!bytes.startsWith("MThd") || bytes.size() < 14) return false;
  if (qFromBigEndian<quint32>(bytes.constData() + 4) < 6) return false;
  qint64 at = 0;
  while (at + 8 <= bytes.size()) {
    const qint64 size = qFromBigEndian<quint32>(bytes.constData() + at + 4);
    // Compared by subtraction in 64 bits, so that even the largest 32-bit size cannot overflow.
    if (size > bytes.size() - at - 8) return false;
    // The walk starts at the header chunk itself. With a header of size 6 the next chunk is at 14;
    // chunks with other ids are skipped, and the first complete track ends the search.
    if (at > 0 && bytes.mid(at, 4) == "MTrk") return true;
    at += 8 + size;
  }
  return false;
}

}  // namespace

bool MidiRenderer::isMidiFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") || suffix == QLatin1String("rmi");
}

std::optional<QByteArray> MidiRenderer::standardMidi(const QByteArray& bytes) {
  if (bytes.startsWith("MThd")) return wellFormedMidi(bytes) ? std::optional<QByteArray>(bytes) : std::nullopt;
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "RMID") return std::nullopt;
  // RIFF chunks: a four-letter id, a 32-bit little-endian size, the data
  // padded to an even length.
  qint64 at = 12;
  while (at + 8 <= bytes.size()) {
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    const qint64 start = at + 8;
    if (qint64(size) > bytes.size() - start) return std::nullopt;
    if (bytes.mid(at, 4) == "data") {
      const QByteArray inner = bytes.mid(start, size);
      if (!wellFormedMidi(inner)) return std::nullopt;
      return inner;
    }
    // An odd size is followed by one padding byte that the size does not count: a chunk of 5 bytes
    // moves on by 8 + 5 + 1 = 14.
    at = start + size + (size & 1);
  }
  return std::nullopt;
}

QStringList MidiRenderer::defaultSoundFonts() {
  return {QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"), QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
          QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")};
}

QString MidiRenderer::soundFont(const QStringList& candidates) {
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return QString();
}

QString MidiRenderer::renderToTemporaryWav(const QString& midiFile, const QString& dir, int longestSeconds,
                                           const std::atomic<bool>* abort) {
  if (!isMidiFile(midiFile)) return QString();
  QFile in(midiFile);
  if (!in.open(QIODevice::ReadOnly)) return QString();
  const std::optional<QByteArray> midi = standardMidi(in.readAll());
  const QString font = soundFont();
  if (!midi || font.isEmpty()) return QString();
  // The folder and the name are joined as they stand, so `dir` must end with a separator.
  QTemporaryFile wav(dir + QStringLiteral("SSMIDI-XXXXXX.WAV"));
  // The file has to outlive this object, because the caller plays it later.
  wav.setAutoRemove(false);
  if (!wav.open()) return QString();
  const QString path = wav.fileName();
  // Only the reserved name is needed; FluidSynth opens the file itself and writes over it.
  wav.close();
  if (!render(*midi, font, path, longestSeconds, abort)) {
    QFile::remove(path);
    return QString();
  }
  return path;
}

}  // namespace sound
