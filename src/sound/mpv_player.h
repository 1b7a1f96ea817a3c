#pragma once

#include "media_player.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

struct mpv_handle;
struct mpv_event;

namespace sound {

// A MediaPlayer on libmpv that plays sound only (no video output, no cover
// art). The audio output is SAVER_AUDIO_OUTPUT's when that is set; a machine
// without a sound device plays into libmpv's null output instead of failing.
// MIDI files, which libmpv cannot decode, are rendered to a temporary WAV
// first (MidiRenderer, on a thread of its own so the show does not stall)
// and that file is played; it is deleted when the player closes or plays
// something else. A MIDI file that does not render ends as failed.
// Loads and stops are queued on libmpv's own thread and never waited for;
// libmpv's events (the replies among them) are read on the user-interface
// thread (woken through the Qt event loop), so the end handler runs there.
class MpvPlayer : public MediaPlayer {
 public:
  MpvPlayer();
  ~MpvPlayer() override;
  MpvPlayer(const MpvPlayer&) = delete;
  MpvPlayer& operator=(const MpvPlayer&) = delete;

  bool play(const QString& file) override;
  void close() override;

  // The WAV rendered for the current MIDI file, empty otherwise.
  const QString& renderedFile() const { return renderedFile_; }

 private:
  bool ensureHandle();
  bool load(const QString& source);
  void loadReplied(const mpv_event& event);
  void drainEvents();
  void removeRenderedFile();
  void startRendering(const QString& midiFile, const QString& dir);
  void renderingDone(const QString& wav, uint64_t generation);
  void stopRendering();

  mpv_handle* handle_ = nullptr;
  std::unique_ptr<QObject> wakeTarget_;  // queued calls die with it
  uint64_t lastRequest_ = 0;             // numbers the loads sent to libmpv
  uint64_t pendingLoad_ = 0;             // the load of the current file until libmpv replies, else 0
  bool awaitingStart_ = false;           // a file was loaded; its start has not been seen yet
  int64_t currentEntry_ = -1;            // libmpv's playlist entry of the file playing now
  QString renderedFile_;
  std::thread renderer_;           // the MIDI file being rendered, if any
  std::atomic<bool> abortRender_{false};
  QString renderResult_;           // written by the rendering thread, read after joining it
  uint64_t generation_ = 0;        // counts plays and closes: a late rendering is dropped
};

}  // namespace sound
