#include "mpv_player.h"

#include "midi_renderer.h"
#include "saver_temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <mpv/client.h>

#include <clocale>

namespace sound {
namespace {

void setOption(mpv_handle* handle, const char* name, const QByteArray& value) {
  mpv_set_option_string(handle, name, value.constData());
}

}  // namespace

MpvPlayer::MpvPlayer() : wakeTarget_(std::make_unique<QObject>()) {}

MpvPlayer::~MpvPlayer() {
  stopRendering();
  if (handle_ != nullptr) {
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    mpv_terminate_destroy(handle_);
  }
  removeRenderedFile();
}

// The handle is made on the first play: most shows never play a sound on
// some of their players.
bool MpvPlayer::ensureHandle() {
  if (handle_ != nullptr) return true;
  // libmpv refuses to start under a locale whose numbers are not written
  // the C way; Qt set the user's locale at start-up.
  std::setlocale(LC_NUMERIC, "C");
  handle_ = mpv_create();
  if (handle_ == nullptr) return false;
  setOption(handle_, "config", "no");
  setOption(handle_, "terminal", "no");
  setOption(handle_, "load-scripts", "no");
  setOption(handle_, "ytdl", "no");
  setOption(handle_, "input-default-bindings", "no");
  setOption(handle_, "vid", "no");
  setOption(handle_, "vo", "null");
  setOption(handle_, "audio-display", "no");
  setOption(handle_, "idle", "yes");
  setOption(handle_, "audio-fallback-to-null", "yes");
  setOption(handle_, "cache", "no");
  const QString output = audioOutputFromEnvironment();
  if (!output.isEmpty()) setOption(handle_, "ao", output.toUtf8());
  if (mpv_initialize(handle_) < 0) {
    mpv_terminate_destroy(handle_);
    handle_ = nullptr;
    return false;
  }
  mpv_set_wakeup_callback(
      handle_,
      [](void* context) {
        auto* self = static_cast<MpvPlayer*>(context);
        QMetaObject::invokeMethod(self->wakeTarget_.get(), [self] { self->drainEvents(); }, Qt::QueuedConnection);
      },
      this);
  return true;
}

bool MpvPlayer::play(const QString& file) {
  close();
  setFileName(file);
  if (!QFileInfo(file).isFile() || !ensureHandle()) return false;
  if (MidiRenderer::isMidiFile(file)) {
    const QString dir = platform::GetSaverTempDir();
    if (dir.isEmpty()) return false;
    startRendering(file, dir);
    return true;
  }
  return load(file);
}

void MpvPlayer::startRendering(const QString& midiFile, const QString& dir) {
  abortRender_ = false;
  renderResult_.clear();
  const uint64_t generation = generation_;
  renderer_ = std::thread([this, midiFile, dir, generation] {
    const QString wav = MidiRenderer::renderToTemporaryWav(midiFile, dir, 30 * 60, &abortRender_);
    renderResult_ = wav;  // read only after this thread has been joined
    // Delivered unless the player has been destroyed, which waits for this thread first.
    QMetaObject::invokeMethod(
        wakeTarget_.get(), [this, wav, generation] { renderingDone(wav, generation); }, Qt::QueuedConnection);
  });
}

void MpvPlayer::renderingDone(const QString& wav, uint64_t generation) {
  if (generation != generation_) {
    if (!wav.isEmpty()) QFile::remove(wav);
    return;
  }
  if (renderer_.joinable()) renderer_.join();
  renderResult_.clear();  // the player owns the file now
  if (wav.isEmpty() || !(renderedFile_ = wav, load(wav))) {
    removeRenderedFile();
    deliverEnd(PlayResult::Failed);
  }
}

// Ends a rendering that is still running; a file it finished all the same
// is deleted (its notice, if still queued, finds it gone).
void MpvPlayer::stopRendering() {
  if (!renderer_.joinable()) return;
  abortRender_ = true;
  renderer_.join();
  if (!renderResult_.isEmpty()) QFile::remove(renderResult_);
  renderResult_.clear();
}

// Queued on libmpv's thread, never waited for: a file that has just ended
// keeps that thread busy for a good while (the output drains and closes),
// and a command that waited would hold up the show as long.
bool MpvPlayer::load(const QString& source) {
  const QByteArray path = QFile::encodeName(source);
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  const uint64_t request = ++lastRequest_;
  if (mpv_command_async(handle_, request, command) < 0) return false;
  pendingLoad_ = request;
  awaitingStart_ = false;
  currentEntry_ = -1;
  return true;
}

// The reply to the load of the file playing now: libmpv names the entry it
// made for the file, by which the events of earlier files are told apart.
// Older libmpv does not say; the next start is taken then.
void MpvPlayer::loadReplied(const mpv_event& event) {
  pendingLoad_ = 0;
  if (event.error < 0) {
    deliverEnd(PlayResult::Failed);
    return;
  }
  const auto* reply = static_cast<const mpv_event_command*>(event.data);
  if (reply != nullptr && reply->result.format == MPV_FORMAT_NODE_MAP && reply->result.u.list != nullptr) {
    const mpv_node_list& map = *reply->result.u.list;
    for (int i = 0; i < map.num; ++i) {
      if (qstrcmp(map.keys[i], "playlist_entry_id") == 0 && map.values[i].format == MPV_FORMAT_INT64) {
        currentEntry_ = map.values[i].u.int64;
      }
    }
  }
  awaitingStart_ = currentEntry_ < 0;
}

void MpvPlayer::close() {
  ++generation_;
  stopRendering();
  awaitingStart_ = false;
  pendingLoad_ = 0;
  currentEntry_ = -1;
  if (handle_ != nullptr) {
    // Not waited for either; the next load is queued behind it.
    const char* command[] = {"stop", nullptr};
    mpv_command_async(handle_, 0, command);
  }
  removeRenderedFile();
  setFileName(QString());
}

void MpvPlayer::removeRenderedFile() {
  if (renderedFile_.isEmpty()) return;
  QFile::remove(renderedFile_);
  renderedFile_.clear();
}

// Ends of files that were closed or replaced belong to no one: only the end
// of the file started last is reported.
void MpvPlayer::drainEvents() {
  while (handle_ != nullptr) {
    mpv_event* event = mpv_wait_event(handle_, 0);
    if (event == nullptr || event->event_id == MPV_EVENT_NONE) return;
    if (event->event_id == MPV_EVENT_COMMAND_REPLY) {
      if (pendingLoad_ != 0 && event->reply_userdata == pendingLoad_) loadReplied(*event);
    } else if (event->event_id == MPV_EVENT_START_FILE && awaitingStart_) {
      const auto* start = static_cast<const mpv_event_start_file*>(event->data);
      awaitingStart_ = false;
      currentEntry_ = start != nullptr ? start->playlist_entry_id : -1;
    } else if (event->event_id == MPV_EVENT_END_FILE && pendingLoad_ == 0 && !awaitingStart_ &&
               currentEntry_ >= 0) {
      const auto* end = static_cast<const mpv_event_end_file*>(event->data);
      if (end == nullptr || end->playlist_entry_id != currentEntry_) continue;
      currentEntry_ = -1;
      // The handler may start the next file, which reads later events itself.
      deliverEnd(playResultFromMpvEndReason(end->reason));
    }
  }
}

}  // namespace sound
