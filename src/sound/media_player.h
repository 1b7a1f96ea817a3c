#pragma once

#include "play_result.h"

#include <QString>

#include <functional>

namespace sound {

// One media player of the show (music, enter sounds, the editor's preview).
// A file is played from its start; when notices are on, the end of that
// file is reported once, on the user-interface thread. Closing ends the
// file without a notice.
class MediaPlayer {
 public:
  using EndHandler = std::function<void(PlayResult)>;

  virtual ~MediaPlayer() = default;

  // Closes what was open and plays `file`. False when it cannot even be
  // started (a missing file, a MIDI file that does not render): no notice
  // follows then.
  virtual bool play(const QString& file) = 0;
  // Stops and forgets the current file; no notice follows for it.
  virtual void close() = 0;

  // The file of the last play, empty after close.
  const QString& fileName() const { return fileName_; }
  void setEndHandler(EndHandler handler) { endHandler_ = std::move(handler); }
  // Notices off: ends are dropped until they are switched on again.
  void setNotify(bool on) { notify_ = on; }
  bool notify() const { return notify_; }

 protected:
  void setFileName(const QString& file) { fileName_ = file; }
  // The end of the current file; the handler may play the next one.
  void deliverEnd(PlayResult result) {
    if (notify_ && endHandler_) endHandler_(result);
  }

 private:
  QString fileName_;
  EndHandler endHandler_;
  bool notify_ = true;
};

}  // namespace sound
