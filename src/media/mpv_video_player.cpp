#include "mpv_video_player.h"

#include <QFile>

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>

namespace media {

namespace {

constexpr size_t kAlignment = 64;  // libmpv's fast paths want 64-byte rows and pointer

// A black picture of `size` over memory libmpv can render into at speed;
// the memory goes when the last QImage sharing it does.
QImage alignedPicture(QSize size) {
  const size_t stride = (static_cast<size_t>(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
  const size_t bytes = stride * static_cast<size_t>(size.height());
  // Aligned operator new rather than aligned_alloc, which Windows' C library lacks.
  void* memory = ::operator new(bytes, std::align_val_t{kAlignment}, std::nothrow);
  if (memory == nullptr) return {};
  std::memset(memory, 0, bytes);
  return QImage(
      static_cast<uchar*>(memory), size.width(), size.height(), static_cast<qsizetype>(stride), QImage::Format_RGB32,
      [](void* data) { ::operator delete(data, std::align_val_t{kAlignment}); }, memory);
}

// The kinds of asynchronous request, in the low bits of their reply
// number; the rest is the count of loads when the request was made.
enum Request : uint64_t { kLoad = 1, kWidth = 2, kHeight = 3 };
constexpr uint64_t requestNumber(int64_t loads, Request kind) { return uint64_t(loads) << 2 | kind; }

// libmpv started with every option the videos need, and its software
// renderer; {null, null} when either fails. Runs on the starting thread.
std::pair<mpv_handle*, mpv_render_context*> startLibmpv(const QByteArray& audioOutput) {
  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) return {nullptr, nullptr};
  const std::pair<const char*, const char*> options[] = {
      {"vo", "libmpv"},          {"hwdec", "no"},        {"idle", "yes"},
      {"keep-open", "no"},       {"terminal", "no"},     {"config", "no"},
      {"load-scripts", "no"},    {"osc", "no"},          {"ytdl", "no"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"audio-display", "no"},
      {"sub-auto", "no"},        {"audio-file-auto", "no"}, {"resume-playback", "no"},
      // Pictures are rendered when they are due, never waited for on this thread.
      {"video-timing-offset", "0"},
  };
  for (const auto& [name, value] : options) mpv_set_option_string(mpv, name, value);
  if (!audioOutput.isEmpty()) mpv_set_option_string(mpv, "ao", audioOutput.constData());
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return {nullptr, nullptr};
  }
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context* render = nullptr;
  if (mpv_render_context_create(&render, mpv, params) < 0) {
    mpv_terminate_destroy(mpv);
    return {nullptr, nullptr};
  }
  return {mpv, render};
}

}  // namespace

MpvVideoPlayer::MpvVideoPlayer() = default;

// libmpv, its threads and its decoders start with the first video: a show
// without videos never pays for them. Loading the library and starting it
// take a good part of a second, so that happens on a thread of its own; the
// video waits for it, the window does not.
//
// The thread starts once the event that asked for the video is over. While
// the library is mapped, the C library holds the lock every new thread needs
// for its thread-local storage: a thread the window starts then (the slide
// change that shows the video starts the next slide's preparation right
// after) would wait the 70 ms and more of the loading.
void MpvVideoPlayer::beginStart() {
  started_ = true;
  starting_ = true;
  QMetaObject::invokeMethod(this, [this] { startStarter(); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::startStarter() {
  // libmpv refuses to start under a locale whose numbers are not C's.
  std::setlocale(LC_NUMERIC, "C");
  const QByteArray audioOutput = sound::audioOutputFromEnvironment().toUtf8();
  starter_ = std::thread([this, audioOutput] {
    startResult_ = startLibmpv(audioOutput);  // read after this thread is joined
    QMetaObject::invokeMethod(this, [this] { finishStart(); }, Qt::QueuedConnection);
  });
}

void MpvVideoPlayer::joinStarter() {
  if (!starter_.joinable()) return;
  starter_.join();
  starting_ = false;
  std::tie(mpv_, render_) = std::exchange(startResult_, {nullptr, nullptr});
  if (render_ == nullptr) return;
  mpv_render_context_set_update_callback(render_, &MpvVideoPlayer::onUpdate, this);
  mpv_set_wakeup_callback(mpv_, &MpvVideoPlayer::onWakeup, this);
  if (!keepAspect_) applyKeepAspect();
}

// The video asked for while libmpv started plays now.
void MpvVideoPlayer::finishStart() {
  joinStarter();
  if (!active_) return;
  if (render_ == nullptr) {
    reportEnd(sound::PlayResult::Failed);
    return;
  }
  load();
}

MpvVideoPlayer::~MpvVideoPlayer() {
  joinStarter();
  // No callback may come once the objects are gone; posted work dies with this QObject.
  if (render_ != nullptr) {
    mpv_render_context_set_update_callback(render_, nullptr, nullptr);
    mpv_render_context_free(render_);
  }
  if (mpv_ != nullptr) {
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    mpv_terminate_destroy(mpv_);
  }
}

void MpvVideoPlayer::onWakeup(void* self) {
  auto* player = static_cast<MpvVideoPlayer*>(self);
  if (player->wakeupPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(player, [player] { player->handleEvents(); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::onUpdate(void* self) {
  auto* player = static_cast<MpvVideoPlayer*>(self);
  if (player->updatePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(player, [player] { player->renderFrame(); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::play(const QString& file, bool mute) {
  active_ = true;
  file_ = file;
  mute_ = mute;
  if (!started_) beginStart();
  if (starting_) return;  // it plays once libmpv has started
  if (render_ == nullptr) {
    const int64_t at = loads_;
    QMetaObject::invokeMethod(
        this, [this, at] { if (loads_ == at) reportEnd(sound::PlayResult::Failed); }, Qt::QueuedConnection);
    return;
  }
  load();
}

// Every command is queued on libmpv's thread and never waited for: the
// thread may be busy with the end of the last file, or opening this one.
void MpvVideoPlayer::load() {
  int mute = mute_ ? 1 : 0;
  mpv_set_property_async(mpv_, 0, "mute", MPV_FORMAT_FLAG, &mute);
  const QByteArray path = QFile::encodeName(file_);
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  ++loads_;
  if (mpv_command_async(mpv_, requestNumber(loads_, kLoad), command) < 0) {
    ++ends_;  // no end event follows a load that was never queued
    const int64_t at = loads_;
    QMetaObject::invokeMethod(
        this, [this, at] { if (loads_ == at) reportEnd(sound::PlayResult::Failed); }, Qt::QueuedConnection);
  }
}

void MpvVideoPlayer::close() {
  active_ = false;
  file_.clear();
  if (mpv_ == nullptr) return;
  const char* command[] = {"stop", nullptr};
  mpv_command_async(mpv_, 0, command);
}

void MpvVideoPlayer::setKeepAspect(bool keep) {
  if (keep == keepAspect_) return;
  keepAspect_ = keep;
  applyKeepAspect();
  redrawDue_ = true;
}

void MpvVideoPlayer::applyKeepAspect() {
  if (mpv_ == nullptr) return;
  int flag = keepAspect_ ? 1 : 0;
  mpv_set_property_async(mpv_, 0, "keepaspect", MPV_FORMAT_FLAG, &flag);
}

void MpvVideoPlayer::setOutputSize(QSize size) {
  if (size == output_) return;
  output_ = size;
  buffer_ = size.isEmpty() ? QImage() : alignedPicture(size);
  redrawDue_ = true;
  // The picture on screen comes again at the new size.
  if (!updatePosted_.exchange(true)) {
    QMetaObject::invokeMethod(this, [this] { renderFrame(); }, Qt::QueuedConnection);
  }
}

void MpvVideoPlayer::reportEnd(sound::PlayResult result) {
  if (!active_) return;
  active_ = false;
  if (events_.ended) events_.ended(result);
}

void MpvVideoPlayer::handleEvents() {
  // Cleared first: a wake-up while the queue drains posts another round.
  wakeupPosted_ = false;
  while (mpv_ != nullptr) {
    const mpv_event* event = mpv_wait_event(mpv_, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_END_FILE: {
        ++ends_;
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        if (ends_ == loads_) reportEnd(sound::playResultFromMpvEndReason(end->reason));
        break;
      }
      case MPV_EVENT_COMMAND_REPLY:
        // A load that failed as a command has no end event of its own.
        if ((event->reply_userdata & 3) == kLoad && event->error < 0) {
          ++ends_;
          if (event->reply_userdata >> 2 == uint64_t(loads_) && ends_ == loads_) {
            reportEnd(sound::PlayResult::Failed);
          }
        }
        break;
      case MPV_EVENT_VIDEO_RECONFIG:
        if (!active_) break;
        // Asked for, not waited for; the replies come as events.
        natural_ = QSize();
        mpv_get_property_async(mpv_, requestNumber(loads_, kWidth), "dwidth", MPV_FORMAT_INT64);
        mpv_get_property_async(mpv_, requestNumber(loads_, kHeight), "dheight", MPV_FORMAT_INT64);
        break;
      case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        if (!active_ || event->reply_userdata >> 2 != uint64_t(loads_) || event->error < 0 || property == nullptr ||
            property->format != MPV_FORMAT_INT64 || property->data == nullptr) {
          break;
        }
        const int value = int(*static_cast<const int64_t*>(property->data));
        if ((event->reply_userdata & 3) == kWidth) natural_.setWidth(value);
        if ((event->reply_userdata & 3) == kHeight) natural_.setHeight(value);
        if (natural_.width() > 0 && natural_.height() > 0 && events_.sized) events_.sized(natural_);
        break;
      }
      default:
        break;
    }
  }
}

void MpvVideoPlayer::renderFrame() {
  updatePosted_ = false;
  if (render_ == nullptr) return;
  const uint64_t flags = mpv_render_context_update(render_);
  if (buffer_.isNull() || !active_) return;
  // A new size needs the current picture again even when libmpv has none new.
  if ((flags & MPV_RENDER_UPDATE_FRAME) == 0 && !redrawDue_) return;
  redrawDue_ = false;
  int size[2] = {buffer_.width(), buffer_.height()};
  size_t stride = static_cast<size_t>(buffer_.bytesPerLine());
  int block = 0;
  char format[] = "bgr0";
  // The pixels are written behind the QImage's back: bits() would copy a
  // picture the panel still shares, and both live on this thread.
  void* pixels = const_cast<uchar*>(buffer_.constBits());
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_SW_SIZE, size},
      {MPV_RENDER_PARAM_SW_FORMAT, format},
      {MPV_RENDER_PARAM_SW_STRIDE, &stride},
      {MPV_RENDER_PARAM_SW_POINTER, pixels},
      {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_render(render_, params) < 0) return;
  if (events_.frame) events_.frame(buffer_);
}

}  // namespace media
