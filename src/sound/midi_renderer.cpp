/*
 * Turns a MIDI file into a temporary WAV in three stages: the bytes are unwrapped and their chunk
 * structure is checked, a soundfont is looked up, and FluidSynth renders block by block into a
 * file created beforehand. Everything that can be refused cheaply is refused before that file
 * exists. After that, a failed or aborted rendering deletes it, so a returned path always stands
 * for a finished rendering that the caller has to delete.
 */
#include "midi_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <fluidsynth.h>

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

// Renders `midi` into `wavPath`; true when at least one block of sound was written.
bool render(const QByteArray& midi, const QString& soundFont, const QString& wavPath, int longestSeconds,
            const std::atomic<bool>* abort) {
  quietFluidSynth();
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return false;
  const QByteArray target = QFile::encodeName(wavPath);
  fluid_settings_setstr(settings, "audio.file.name", target.constData());
  fluid_settings_setstr(settings, "audio.file.type", "wav");
  // Ties the player's clock to the samples produced and not to real time, so rendering can run
  // faster than playback and keep the right tempo.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
  fluid_settings_setint(settings, "audio.period-size", kPeriodSize);
  bool rendered = false;
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = synth != nullptr ? new_fluid_player(synth) : nullptr;
  if (player != nullptr && fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) != FLUID_FAILED &&
      fluid_player_add_mem(player, midi.constData(), static_cast<size_t>(midi.size())) == FLUID_OK &&
      fluid_player_play(player) == FLUID_OK) {
    if (fluid_file_renderer_t* renderer = new_fluid_file_renderer(synth)) {
      // Whole blocks, rounded down: 1800 seconds give 1800 * 44100 / 1024 = 77519 blocks. A limit
      // of zero gives no blocks and thus no result.
      const long longestBlocks = long(longestSeconds) * kSampleRate / kPeriodSize;
      for (long block = 0; block < longestBlocks && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++block) {
        if (abort != nullptr && abort->load()) {
          // Earlier blocks have already set this to true; resetting it makes an aborted rendering
          // count as failed, so its partial file is deleted.
          rendered = false;
          break;
        }
        if (fluid_file_renderer_process_block(renderer) != FLUID_OK) break;
        rendered = true;
      }
      delete_fluid_file_renderer(renderer);  // finishes the WAV header
    }
    fluid_player_stop(player);
  }
  // The player uses the synth and the synth uses the settings, so they are released in the reverse
  // order of their making.
  if (player != nullptr) delete_fluid_player(player);
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return rendered;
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
