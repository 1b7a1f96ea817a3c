#include "picture_decoder.h"
#include "picture_fixtures.h"
#include "placement.h"
#include "random.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace slideshow;
using fixtures::encode;
using fixtures::meanAbsDifference;

namespace {

std::optional<DecodedPicture> decodeJpegBytes(const QByteArray& bytes, QSize cover = {}) {
  return decodePicture(bytes, ".jpg", cover, 0);
}

}  // namespace

// The frame for a screen in mode 0, the decoder's way against the obvious
// way (full decode with Qt's reader, then a smooth scale): visually equal.
TEST(JpegDecoder, FrameEqualsTheObviousWay) {
  const QByteArray jpeg = encode(fixtures::photoLike({1500, 1000}), "jpeg", 90);
  platform::Random random(1);
  for (QSize screen : {QSize(480, 270), QSize(960, 540)}) {
    const auto size = peekPictureSize(jpeg, ".JPG");
    ASSERT_TRUE(size);
    const QRect rect = placePicture(kSizeFit, screen, *size, random);
    const auto picture = decodeJpegBytes(jpeg, rect.size());
    ASSERT_TRUE(picture);
    const QImage ours = picture->image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QByteArray copy = jpeg;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QImage obvious =
        QImageReader(&buffer).read().scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(meanAbsDifference(ours, obvious), 2.0) << "screen " << screen.width();
  }
}
