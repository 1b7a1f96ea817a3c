/*
 * Holds decodePictureReduced to the whole decode followed by Qt's smooth scaling, which serves as
 * the reference. Generated pictures are compressed in memory with TurboJPEG, then both routes take
 * the same bytes to the same target and must agree in every pixel. A second test gives inputs for
 * which the reduced route must return nothing, and ends with one it must accept.
 */
#include "exif_orientation.h"
#include "jpeg_decoder.h"
#include "jpeg_reduced_decoder.h"
#include "picture_decoder.h"
#include "picture_fixtures.h"

#include <turbojpeg.h>

#include <gtest/gtest.h>

using namespace slideshow;
using fixtures::afterSoi;
using fixtures::exifSegment;
using fixtures::photoLike;

namespace {

// TurboJPEG allocates the output itself, given a null pointer and size 0, so the bytes are copied
// into the QByteArray before tjFree. A failed compression gives an empty array.
QByteArray compressed(const QImage& picture, int subsampling, int flags = 0) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  // On a little-endian machine Format_RGB32 lies in memory as blue, green, red, unused, which is
  // TJPF_BGRX.
  const int status = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                                 TJPF_BGRX, &out, &outSize, subsampling, 90, flags);
  QByteArray bytes = status == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize)) : QByteArray();
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

// What the show did before: the whole decode at the cover, then Qt's scaling.
QImage decodedThenScaled(const QByteArray& bytes, QSize target) {
  const auto whole = decodePicture(bytes, ".jpg", target, 0);
  if (!whole) return QImage();
  // QImage equality needs equal formats as well as equal pixels, hence the conversion after
  // scaling.
  return whole->image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

TEST(JpegReducedDecoder, GivesTheWholeDecodeScaledPixelForPixel) {
  // Chroma subsampling and progressive coding change how the decoder makes its
  // rows; the targets need DCT scales of 8/8, 4/8 and 3/8 before the reduction.
  const struct {
    int subsampling;
    int flags;
    QSize from, to;
  } cases[] = {
      {TJSAMP_420, 0, {1203, 801}, {1000, 666}},
      {TJSAMP_420, 0, {1600, 1200}, {590, 443}},
      {TJSAMP_444, 0, {1600, 1200}, {798, 599}},
      {TJSAMP_422, TJFLAG_PROGRESSIVE, {1203, 801}, {431, 287}},
      {TJSAMP_GRAY, 0, {640, 480}, {239, 179}},
  };
  // For 1600 x 1200 to 590 x 443, 3/8 gives 600 x 450, which still covers the target, while 2/8
  // gives only 400 x 300.
  for (const auto& c : cases) {
    const QByteArray bytes = compressed(photoLike(c.from), c.subsampling, c.flags);
    ASSERT_FALSE(bytes.isEmpty());
    const auto reduced = decodePictureReduced(bytes, c.to);
    ASSERT_TRUE(reduced) << c.from.width() << " to " << c.to.width();
    EXPECT_EQ(reduced->fullSize, c.from);
    EXPECT_FALSE(reduced->hasAlpha);
    EXPECT_EQ(reduced->image.format(), QImage::Format_RGB32);
    EXPECT_EQ(reduced->image, decodedThenScaled(bytes, c.to)) << c.from.width() << " to " << c.to.width();
  }
}

TEST(JpegReducedDecoder, LeavesToTheWholeDecodeWhatItDoesNotTake) {
  const QByteArray photo = compressed(photoLike({800, 600}), TJSAMP_420);
  EXPECT_FALSE(decodePictureReduced(photo, {800, 600})) << "no reduction";
  EXPECT_FALSE(decodePictureReduced(photo, {400, 300})) << "the DCT scale alone makes the size";
  EXPECT_FALSE(decodePictureReduced(photo, {900, 300})) << "wider than the picture";
  EXPECT_FALSE(decodePictureReduced(afterSoi(photo, exifSegment(6, false)), {200, 300})) << "turned";
  EXPECT_FALSE(decodePictureReduced(fixtures::encode(photoLike({80, 60}), "PNG"), {40, 30})) << "not a JPEG";
  EXPECT_FALSE(decodePictureReduced(photo.left(photo.size() / 2), {390, 290})) << "cut off";
  EXPECT_FALSE(decodePictureReduced(photo, {390, 290}, PictureBudget{1000, kMaxPictureBytes})) << "over budget";
  // The control: the same photo and target as the cut-off and over-budget cases, so those refusals
  // come from the missing bytes and the 1000-pixel limit, not from the size asked for.
  EXPECT_TRUE(decodePictureReduced(photo, {390, 290}));
}

}  // namespace
