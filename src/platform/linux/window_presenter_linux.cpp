#include "window_presenter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// A put the server has not answered within this long is given up: the
// window is gone or the server stalls, and the caller paints as usual.
constexpr std::chrono::milliseconds kLongestPutWait{1000};
// Parts of a frame that are not whole rows of it are gathered into bands of
// at most this many bytes before they go: a small buffer, never a frame.
constexpr size_t kLargestCopiedBand = size_t{1} << 20;

// One SysV segment the server has attached.
struct Segment {
  xcb_shm_seg_t seg = 0;
  int shmid = -1;
  int width = 0;
  int height = 0;
};

// A window frames go to: its depth and a graphics context of our connection.
struct Target {
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
};

// The MIT-SHM presenter. It has a connection of its own: its completion
// events are its own (Qt reads its connection's events on another thread),
// and one mutex makes it safe for the worker and the user-interface thread.
class XcbShmPresenter : public WindowPresenter {
 public:
  explicit XcbShmPresenter(xcb_connection_t* connection, uint8_t completionEvent)
      : connection_(connection), completionEvent_(completionEvent) {}

  ~XcbShmPresenter() override {
    for (auto& [bits, segment] : segments_) {
      xcb_shm_detach(connection_, segment.seg);
      shmdt(bits);
    }
    dropSpare();
    for (auto& [window, target] : targets_) xcb_free_gc(connection_, target.gc);
    xcb_disconnect(connection_);
  }

  uchar* allocateFrame(int width, int height) override {
    if (width <= 0 || height <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const std::lock_guard<std::mutex> lock(mutex_);
    // The last transition's frame serves the next one of the same size: no
    // new segment to attach, no fresh pages to fault in.
    if (spareBits_ != nullptr && spare_.width == width && spare_.height == height) {
      uchar* bits = std::exchange(spareBits_, nullptr);
      segments_[bits] = spare_;
      return bits;
    }
    dropSpare();
    const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmid < 0) return nullptr;
    void* address = shmat(shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(shmid, IPC_RMID, nullptr);
      return nullptr;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, seg, static_cast<uint32_t>(shmid), 1));
    // Marked for removal now: it goes when both sides have detached.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error != nullptr) {
      std::free(error);
      shmdt(address);
      return nullptr;
    }
    auto* bits = static_cast<uchar*>(address);
    segments_[bits] = Segment{seg, shmid, width, height};
    return bits;
  }

  void releaseFrame(uchar* bits) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = segments_.find(bits);
    if (found == segments_.end()) return;
    // One frame is kept for the next transition; the server has read it
    // (every put waits for that), so it is free to be drawn into.
    dropSpare();
    spare_ = found->second;
    spareBits_ = bits;
    segments_.erase(found);
    // Its pages go back now: between transitions the next slide is composed,
    // and a 4K frame kept idle would make that the show's peak. The segment
    // stays attached; the next transition faults in zeroed pages as it draws.
    madvise(bits, static_cast<size_t>(spare_.width) * static_cast<size_t>(spare_.height) * 4, MADV_REMOVE);
  }

  bool put(quint64 window, const uchar* bits, const std::vector<PresentRect>& rects) override {
    if (window == 0 || window > 0xFFFFFFFFull) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = segments_.find(bits);
    if (found == segments_.end()) return false;
    const Segment& segment = found->second;
    const auto drawable = static_cast<xcb_window_t>(window);
    const Target* target = targetOf(drawable);
    if (target == nullptr) return false;
    // Only the last put asks for the completion: the server reads them in order.
    size_t lastValid = rects.size();
    for (size_t i = 0; i < rects.size(); ++i) {
      if (validRect(rects[i], segment)) lastValid = i;
    }
    if (lastValid == rects.size()) return true;  // nothing to show
    xcb_void_cookie_t last{};
    for (size_t i = 0; i <= lastValid; ++i) {
      const PresentRect& r = rects[i];
      if (!validRect(r, segment)) continue;
      last = xcb_shm_put_image(connection_, drawable, target->gc, static_cast<uint16_t>(segment.width),
                               static_cast<uint16_t>(segment.height), static_cast<uint16_t>(r.x),
                               static_cast<uint16_t>(r.y), static_cast<uint16_t>(r.width),
                               static_cast<uint16_t>(r.height), static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                               target->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, i == lastValid ? 1 : 0, segment.seg, 0);
    }
    xcb_flush(connection_);
    if (waitForCompletion(segment.seg, last.sequence)) return true;
    forgetTarget(drawable);
    return false;
  }

  bool putCopy(quint64 window, const uchar* bits, int width, int height, qsizetype bytesPerLine,
               const std::vector<PresentRect>& rects) override {
    if (window == 0 || window > 0xFFFFFFFFull || bits == nullptr || width <= 0 || height <= 0 ||
        bytesPerLine < static_cast<qsizetype>(width) * 4)
      return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto drawable = static_cast<xcb_window_t>(window);
    const Target* target = targetOf(drawable);
    if (target == nullptr) return false;
    const Segment frame{0, -1, width, height};
    // The request's own header takes a few of the bytes the server accepts.
    const size_t largestRequest = static_cast<size_t>(xcb_get_maximum_request_length(connection_)) * 4 - 64;
    const auto stride = static_cast<size_t>(bytesPerLine);
    std::vector<uint8_t> band;
    bool any = false;
    xcb_void_cookie_t last{};
    for (const PresentRect& r : rects) {
      if (!validRect(r, frame)) continue;
      const size_t rowBytes = static_cast<size_t>(r.width) * 4;
      // Whole rows lie in memory as the server takes them: they go as they are.
      const bool wholeRows = r.x == 0 && r.width == width && stride == rowBytes;
      const size_t rowsPerPut = std::max<size_t>(1, (wholeRows ? largestRequest : kLargestCopiedBand) / rowBytes);
      for (int y = r.y; y < r.y + r.height;) {
        const int rows = static_cast<int>(std::min<size_t>(rowsPerPut, static_cast<size_t>(r.y + r.height - y)));
        const uint8_t* data = bits + static_cast<size_t>(y) * stride;
        if (!wholeRows) {
          band.resize(rowBytes * static_cast<size_t>(rows));
          for (size_t row = 0; row < static_cast<size_t>(rows); ++row) {
            std::memcpy(band.data() + rowBytes * row, data + row * stride + static_cast<size_t>(r.x) * 4, rowBytes);
          }
          data = band.data();
        }
        last = xcb_put_image_checked(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, target->gc,
                                     static_cast<uint16_t>(r.width), static_cast<uint16_t>(rows),
                                     static_cast<int16_t>(r.x), static_cast<int16_t>(y), 0, target->depth,
                                     static_cast<uint32_t>(rowBytes * static_cast<size_t>(rows)), data);
        any = true;
        y += rows;
      }
    }
    if (!any) return true;
    // The server answers in order: the last put's answer covers them all.
    xcb_generic_error_t* error = xcb_request_check(connection_, last);
    if (error == nullptr) return true;
    std::free(error);
    forgetTarget(drawable);
    return false;
  }

 private:
  void dropSpare() {
    if (spareBits_ == nullptr) return;
    xcb_shm_detach(connection_, spare_.seg);
    xcb_flush(connection_);
    shmdt(spareBits_);
    spareBits_ = nullptr;
  }

  static bool validRect(const PresentRect& r, const Segment& segment) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= segment.width &&
           r.y + r.height <= segment.height;
  }

  const Target* targetOf(xcb_window_t window) {
    const auto found = targets_.find(window);
    if (found != targets_.end()) return &found->second;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (geometry == nullptr) return nullptr;
    const uint8_t depth = geometry->depth;
    std::free(geometry);
    // Frames are 32-bit pixels: the 24- and 32-bit visuals take them as they are.
    if (depth != 24 && depth != 32) return nullptr;
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return &(targets_[window] = Target{gc, depth});
  }

  void forgetTarget(xcb_window_t window) {
    const auto found = targets_.find(window);
    if (found == targets_.end()) return;
    xcb_free_gc(connection_, found->second.gc);
    xcb_flush(connection_);
    targets_.erase(found);
  }

  // True once the server says it has read the segment; false on an error
  // for the put or when no answer comes in time.
  bool waitForCompletion(xcb_shm_seg_t seg, unsigned int sequence) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestPutWait;
    while (true) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (event == nullptr) {
        if (xcb_connection_has_error(connection_) != 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        continue;
      }
      const uint8_t type = event->response_type & 0x7f;
      bool done = false;
      bool failed = false;
      if (type == 0) {
        // An error for the put asking for the completion: none will come.
        failed = reinterpret_cast<xcb_generic_error_t*>(event)->sequence == static_cast<uint16_t>(sequence);
      } else if (type == completionEvent_) {
        done = reinterpret_cast<xcb_shm_completion_event_t*>(event)->shmseg == seg;
      }
      std::free(event);
      if (done) return true;
      if (failed) return false;
    }
  }

  xcb_connection_t* connection_;
  uint8_t completionEvent_;
  std::mutex mutex_;
  std::unordered_map<const uchar*, Segment> segments_;
  uchar* spareBits_ = nullptr;  // a frame given back, kept for the next transition
  Segment spare_;
  std::unordered_map<xcb_window_t, Target> targets_;
};

// Whether the server takes 32-bit pixels in our byte order at depth 24.
bool takesOurPixels(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup);
  for (; format.rem > 0; xcb_format_next(&format)) {
    if (format.data->depth == 24) return format.data->bits_per_pixel == 32;
  }
  return false;
}

}  // namespace

std::shared_ptr<WindowPresenter> createSharedMemoryPresenter(QString& reason) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    reason = QStringLiteral("no X11 display");
    return nullptr;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
    if (connection != nullptr) xcb_disconnect(connection);
    reason = QStringLiteral("no X11 display");
    return nullptr;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  xcb_shm_query_version_reply_t* version =
      extension != nullptr && extension->present != 0
          ? xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr)
          : nullptr;
  if (version == nullptr) {
    xcb_disconnect(connection);
    reason = QStringLiteral("the X server has no MIT-SHM");
    return nullptr;
  }
  std::free(version);
  if (!takesOurPixels(connection)) {
    xcb_disconnect(connection);
    reason = QStringLiteral("the X server's pixel format differs");
    return nullptr;
  }
  auto presenter = std::make_shared<XcbShmPresenter>(connection, extension->first_event + XCB_SHM_COMPLETION);
  // A server on another machine cannot attach our segments: try one.
  uchar* probe = presenter->allocateFrame(16, 16);
  if (probe == nullptr) {
    reason = QStringLiteral("no shared memory segment could be made");
    return nullptr;
  }
  presenter->releaseFrame(probe);
  return presenter;
}

}  // namespace platform
