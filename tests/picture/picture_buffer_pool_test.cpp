#include "picture_buffer_pool.h"

#include <gtest/gtest.h>

using namespace slideshow;

namespace {

// Whether the second picture was served from the first one's buffer. The
// pool's own count says so: the system's allocator may hand out the address
// of freed memory again (the release build's does), so an equal address
// alone proves nothing; a reused buffer must also be the same memory.
bool reusedFor(QSize first, QSize second, bool keepFirst) {
  QImage a = pooledImage(first, QImage::Format_RGB32);
  const uchar* used = a.constBits();
  if (!keepFirst) a = QImage();
  const qint64 before = pooledBufferReuses();
  QImage b = pooledImage(second, QImage::Format_RGB32);
  const bool reused = pooledBufferReuses() == before + 1;
  EXPECT_TRUE(!reused || b.constBits() == used);
  return reused;
}

}  // namespace

// Memory a released picture used is handed out again when it fits; a picture
// still alive keeps its own, and a buffer far too large is not kept for a small one.
TEST(PictureBufferPool, ReusesReleasedMemoryThatFits) {
  const struct {
    const char* what;
    QSize first, second;
    bool keepFirst, reused;
  } cases[] = {
      {"same size, released", {640, 480}, {640, 480}, false, true},
      {"a little smaller, released", {640, 480}, {600, 480}, false, true},
      {"a little larger, within the headroom", {640, 480}, {640, 500}, false, true},
      {"same size, still alive", {640, 480}, {640, 480}, true, false},
      {"far smaller", {640, 480}, {64, 48}, false, false},
      {"far larger", {64, 48}, {640, 480}, false, false},
  };
  for (const auto& c : cases) {
    releasePooledBuffers();
    EXPECT_EQ(reusedFor(c.first, c.second, c.keepFirst), c.reused) << c.what;
  }
  releasePooledBuffers();
}

TEST(PictureBufferPool, ImagesAreWritableAndSized) {
  QImage image = pooledImage({33, 7}, QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(33, 7));
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  image.fill(qRgba(1, 2, 3, 4));
  EXPECT_EQ(image.pixel(32, 6), qRgba(1, 2, 3, 4));
  EXPECT_TRUE(pooledImage({0, 5}, QImage::Format_RGB32).isNull());
}
