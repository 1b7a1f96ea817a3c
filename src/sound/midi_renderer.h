#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace sound {

// Renders MIDI files (".mid", ".midi", ".rmi") to WAV with FluidSynth and a
// General MIDI soundfont, so that the one media player plays them.
class MidiRenderer {
 public:
  // By extension, as the playlist editor's filter offers them.
  static bool isMidiFile(const QString& path);

  // The Standard MIDI File inside `bytes`: the bytes themselves when they
  // start with "MThd", the "data" chunk of a RIFF "RMID" file; nullopt for
  // anything else (or a chunk that runs past the end).
  static std::optional<QByteArray> standardMidi(const QByteArray& bytes);

  // The first soundfont found of `candidates` (by default the Debian
  // packages' General MIDI soundfonts, TimGM6mb first); empty if none.
  static QString soundFont(const QStringList& candidates = defaultSoundFonts());
  static QStringList defaultSoundFonts();

  // Renders `midiFile` to a new WAV named "SSMIDI-XXXXXX.WAV" in `dir` and
  // returns its path; empty (and nothing left behind) when the file is not
  // MIDI, no soundfont exists, or nothing could be rendered. At most
  // `longestSeconds` of sound are rendered. Safe on any thread; `abort`,
  // when set, ends the rendering early with no result.
  static QString renderToTemporaryWav(const QString& midiFile, const QString& dir, int longestSeconds = 30 * 60,
                                      const std::atomic<bool>* abort = nullptr);
};

}  // namespace sound
