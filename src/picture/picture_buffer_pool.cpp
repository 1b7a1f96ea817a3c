#include "picture_buffer_pool.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace slideshow {
namespace {

struct Buffer {
  size_t capacity;
  void* memory;
};

// Lock-free freeBuffers: a buffer is taken or given back with one atomic exchange.
constexpr int kSlots = 2;
std::atomic<Buffer*> freeBuffers[kSlots];

// A buffer larger than this many times the request goes back to the system.
constexpr size_t kOversize = 4;

std::atomic<qint64> reuses{0};

void destroy(Buffer* buffer) {
  if (!buffer) return;
  std::free(buffer->memory);
  delete buffer;
}

void giveBack(void* info) {
  auto* buffer = static_cast<Buffer*>(info);
  for (auto& slot : freeBuffers) {
    Buffer* expected = nullptr;
    if (slot.compare_exchange_strong(expected, buffer)) return;
  }
  destroy(buffer);
}

// A free buffer that fits the request, else fresh memory with some headroom
// (pages that are never touched cost nothing). A free buffer that does not fit
// is freed: the pool only keeps memory that the next pictures can use.
Buffer* take(size_t bytes) {
  for (auto& slot : freeBuffers) {
    Buffer* buffer = slot.exchange(nullptr);
    if (!buffer) continue;
    if (buffer->capacity >= bytes && buffer->capacity / kOversize <= bytes) {
      reuses.fetch_add(1, std::memory_order_relaxed);
      return buffer;
    }
    destroy(buffer);
  }
  const size_t capacity = bytes + bytes / 4;
  auto* buffer = new (std::nothrow) Buffer{capacity, std::malloc(capacity)};
  if (buffer && !buffer->memory) {
    delete buffer;
    return nullptr;
  }
  return buffer;
}

}  // namespace

QImage pooledImage(QSize size, QImage::Format format) {
  if (size.isEmpty()) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
  const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
  Buffer* buffer = take(bytes);
  if (!buffer) return {};
  QImage image(static_cast<uchar*>(buffer->memory), size.width(), size.height(), bytesPerLine, format, giveBack,
               buffer);
  if (image.isNull()) giveBack(buffer);
  return image;
}

void releasePooledBuffers() {
  for (auto& slot : freeBuffers) destroy(slot.exchange(nullptr));
}

qint64 pooledBufferReuses() { return reuses.load(std::memory_order_relaxed); }

}  // namespace slideshow
