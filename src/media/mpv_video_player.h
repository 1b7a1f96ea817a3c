#pragma once

#include "video_player.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

struct mpv_handle;
struct mpv_render_context;

namespace media {

// VideoPlayer on libmpv. Pictures come from libmpv's software renderer into
// a 64-byte aligned buffer (no GPU is needed, Xvfb does), rendered on this
// object's thread whenever libmpv has a new one; the audio output is the
// runtime's (SAVER_AUDIO_OUTPUT). libmpv starts on a thread of its own at the
// first video, after the event that asked for it; its commands and questions
// are queued, never waited for.
// libmpv calls back from its own threads; the work is posted to this
// object's thread.
class MpvVideoPlayer : public QObject, public VideoPlayer {
  Q_OBJECT
 public:
  MpvVideoPlayer();
  ~MpvVideoPlayer() override;

  // False once starting libmpv (at the first video) has failed.
  bool valid() const { return !started_ || starting_ || render_ != nullptr; }

  void setEvents(Events events) override { events_ = std::move(events); }
  void play(const QString& file, bool mute) override;
  void setOutputSize(QSize size) override;
  void setKeepAspect(bool keep) override;
  void close() override;

 private:
  void beginStart();
  void startStarter();
  void joinStarter();
  void finishStart();
  void load();
  void applyKeepAspect();
  static void onWakeup(void* self);
  static void onUpdate(void* self);
  void handleEvents();
  void renderFrame();
  void reportEnd(sound::PlayResult result);

  bool started_ = false;
  bool starting_ = false;  // libmpv is being started on starter_
  std::thread starter_;
  std::pair<mpv_handle*, mpv_render_context*> startResult_{nullptr, nullptr};  // the starter's, read after joining
  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  std::atomic<bool> wakeupPosted_{false};
  std::atomic<bool> updatePosted_{false};
  Events events_;
  // Each loaded file ends with exactly one end event, in order: only the end
  // whose count reaches the loads belongs to the file now playing.
  int64_t loads_ = 0;
  int64_t ends_ = 0;
  bool active_ = false;  // a file is open and its end not yet reported
  QString file_;         // the file to play, kept while libmpv starts
  bool mute_ = false;
  bool keepAspect_ = true;
  QSize natural_;        // the size libmpv reported for the file playing, as it comes in
  QSize output_;
  bool redrawDue_ = false;
  QImage buffer_;  // over aligned memory, shared with the panel that shows it
};

}  // namespace media
