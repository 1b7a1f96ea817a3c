#include "mpv_video_player.h"

#include <QFile>

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace media {

namespace {

constexpr size_t kAlignment = 64;  // libmpv's fast paths want 64-byte rows and pointer

// A black picture of `size` over memory libmpv can render into at speed;
// the memory goes when the last QImage sharing it does.
QImage alignedPicture(QSize size) {
  const size_t stride = (static_cast<size_t>(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
  const size_t bytes = stride * static_cast<size_t>(size.height());
  void* memory = std::aligned_alloc(kAlignment, bytes);
  if (memory == nullptr) return {};
  std::memset(memory, 0, bytes);
  return QImage(static_cast<uchar*>(memory), size.width(), size.height(), static_cast<qsizetype>(stride),
                QImage::Format_RGB32, [](void* data) { std::free(data); }, memory);
}

}  // namespace

MpvVideoPlayer::MpvVideoPlayer() = default;

// libmpv, its threads and its decoders start with the first video: a show
// without videos never pays for them.
bool MpvVideoPlayer::ensureStarted() {
  if (started_) return render_ != nullptr;
  started_ = true;
  // libmpv refuses to start under a locale whose numbers are not C's.
  std::setlocale(LC_NUMERIC, "C");
  mpv_ = mpv_create();
  if (mpv_ == nullptr) return false;
  const std::pair<const char*, const char*> options[] = {
      {"vo", "libmpv"},          {"hwdec", "no"},        {"idle", "yes"},
      {"keep-open", "no"},       {"terminal", "no"},     {"config", "no"},
      {"load-scripts", "no"},    {"osc", "no"},          {"ytdl", "no"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"audio-display", "no"},
      {"sub-auto", "no"},        {"audio-file-auto", "no"}, {"resume-playback", "no"},
      // Pictures are rendered when they are due, never waited for on this thread.
      {"video-timing-offset", "0"},
  };
  for (const auto& [name, value] : options) mpv_set_option_string(mpv_, name, value);
  const QByteArray audioOutput = sound::audioOutputFromEnvironment().toUtf8();
  if (!audioOutput.isEmpty()) mpv_set_option_string(mpv_, "ao", audioOutput.constData());
  if (mpv_initialize(mpv_) < 0) {
    mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    return false;
  }
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_create(&render_, mpv_, params) < 0) {
    render_ = nullptr;
    mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    return false;
  }
  mpv_render_context_set_update_callback(render_, &MpvVideoPlayer::onUpdate, this);
  mpv_set_wakeup_callback(mpv_, &MpvVideoPlayer::onWakeup, this);
  return true;
}

MpvVideoPlayer::~MpvVideoPlayer() {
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
  if (!ensureStarted()) {
    const int64_t at = loads_;
    QMetaObject::invokeMethod(
        this, [this, at] { if (loads_ == at) reportEnd(sound::PlayResult::Failed); }, Qt::QueuedConnection);
    return;
  }
  mpv_set_property_string(mpv_, "mute", mute ? "yes" : "no");
  const QByteArray path = QFile::encodeName(file);
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  if (mpv_command(mpv_, command) < 0) {
    const int64_t at = loads_;
    QMetaObject::invokeMethod(
        this, [this, at] { if (loads_ == at) reportEnd(sound::PlayResult::Failed); }, Qt::QueuedConnection);
    return;
  }
  ++loads_;
}

void MpvVideoPlayer::close() {
  active_ = false;
  if (mpv_ == nullptr) return;
  const char* command[] = {"stop", nullptr};
  mpv_command(mpv_, command);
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
      case MPV_EVENT_VIDEO_RECONFIG: {
        if (!active_) break;
        int64_t width = 0;
        int64_t height = 0;
        mpv_get_property(mpv_, "dwidth", MPV_FORMAT_INT64, &width);
        mpv_get_property(mpv_, "dheight", MPV_FORMAT_INT64, &height);
        if (width > 0 && height > 0 && events_.sized) events_.sized(QSize(int(width), int(height)));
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
