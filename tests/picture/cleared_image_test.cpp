/*
 * Checks that clearedImage() returns an all-zero image of the requested size and format that can
 * be written in place, and a null image when the size is empty.
 */
#include "cleared_image.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace slideshow;

TEST(ClearedImage, EveryByteIsZeroAndTheImageCanBeDrawnOn) {
  struct Case {
    QSize size;
    QImage::Format format;
  };
  for (const Case& c : {Case{{3, 2}, QImage::Format_ARGB32}, Case{{1921, 7}, QImage::Format_RGB32},
                        Case{{1024, 512}, QImage::Format_ARGB32}}) {  // a block of 2 MB, mapped on its own
    SCOPED_TRACE(c.size.width());
    QImage image = clearedImage(c.size, c.format);
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(image.format(), c.format);
    // constBits() does not detach, so this pointer can be compared after setPixel(), which would
    // move shared pixel data.
    const uchar* bytes = image.constBits();
    EXPECT_TRUE(std::all_of(bytes, bytes + image.sizeInBytes(), [](uchar b) { return b == 0; }));
    image.setPixel(c.size.width() - 1, c.size.height() - 1, 0xFF123456);
    EXPECT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), 0xFF123456u);
    EXPECT_EQ(image.constBits(), bytes);  // written where it is, not copied
  }
  EXPECT_TRUE(clearedImage(QSize(0, 5), QImage::Format_RGB32).isNull());
}
