#include "library_encoders.h"
#include "picture_decoder.h"
#include "rgb_planes.h"

#include <libheif/heif.h>

#include <QColorSpace>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace slideshow;
using fixtures::encodeWithTool;

namespace {

struct ImageFree {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Image = std::unique_ptr<heif_image, ImageFree>;

// The primary picture of `bytes` as libheif decodes it to 8-bit RGB as
// `chroma`; null when it cannot.
Image libheifDecode(const QByteArray& bytes, heif_chroma chroma) {
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
          .code != heif_error_Ok)
    return {};
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) return {};
  std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                   heif_decoding_options_free);
  options->convert_hdr_to_8bit = 1;
  heif_image* image = nullptr;
  const heif_error error = heif_decode_image(handle, &image, heif_colorspace_RGB, chroma, options.get());
  heif_image_handle_release(handle);
  Image owned(image);
  if (error.code != heif_error_Ok) return {};
  return owned;
}

// Every pixel a colour of its own, saturated ones among them, so that each
// chroma sample differs from its neighbours and the upsampling shows.
QImage speckled(QSize size, bool grey) {
  QImage image(size, QImage::Format_RGB32);
  uint32_t seed = 11;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const QRgb colour = (seed >> 28) < 3 ? qRgb((seed >> 8) & 1 ? 255 : 0, (seed >> 9) & 1 ? 255 : 0,
                                                  (seed >> 10) & 1 ? 255 : 0)
                                           : QRgb(seed >> 8);
      image.setPixel(x, y, grey ? qRgb(qGray(colour), qGray(colour), qGray(colour)) : colour);
    }
  }
  return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

// The largest difference of a channel between `rows` and libheif's
// interleaved 8-bit RGB `expected` of the same size.
template <typename Row>
int worstDifference(QSize size, const heif_image* expected, const Row& rows) {
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(expected, heif_channel_interleaved, &stride);
  std::vector<uint32_t> row(size_t(size.width()));
  int worst = 0;
  for (int y = 0; y < size.height(); ++y) {
    rows(y, row.data());
    for (int x = 0; x < size.width(); ++x) {
      const uint8_t* p = plane + qsizetype(y) * stride + 3 * x;
      const QRgb got = row[size_t(x)];
      if (qAlpha(got) != 255) return 256;
      worst = std::max({worst, std::abs(qRed(got) - p[0]), std::abs(qGreen(got) - p[1]), std::abs(qBlue(got) - p[2])});
    }
  }
  return worst;
}

}  // namespace

// An opaque HEIF decodes to what libheif's own interleaved RGB holds, within
// two steps a channel, for each way its planes are coded; the planes the
// decoder takes are libheif's, handed on row by row.
TEST(RgbPlanes, AnOpaqueHeifDecodesAsTheLibrarysOwnRgb) {
  const struct {
    const char* what;
    QStringList args;
    QSize size;
    bool sixteenBits = false;
    bool grey = false;
  } cases[] = {
      {"4:2:0 at an odd size", {}, {37, 23}},
      {"4:2:0 at an even size", {}, {36, 20}},
      {"4:2:2", {"-p", "chroma=422"}, {35, 21}},
      {"4:4:4", {"-p", "chroma=444"}, {33, 19}},
      {"10 bits", {"-b", "10"}, {37, 23}, true},
      {"12 bits at 4:4:4", {"-b", "12", "-p", "chroma=444"}, {31, 17}, true},
      {"grey", {}, {29, 15}, false, true},
      {"one pixel", {}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes =
        encodeWithTool("heif-enc", speckled(c.size, c.grey), QStringList{"-q", "90"} + c.args, "heic", c.sixteenBits);
    ASSERT_FALSE(bytes.isEmpty()) << "heif-enc made nothing";
    const Image expected = libheifDecode(bytes, heif_chroma_interleaved_RGB);
    const Image planar = libheifDecode(bytes, heif_chroma_444);
    ASSERT_TRUE(expected && planar);
    const std::optional<RgbPlanes> planes = RgbPlanes::fromHeif(planar.get());
    ASSERT_TRUE(planes);
    ASSERT_EQ(planes->size(), c.size);
    EXPECT_LE(worstDifference(c.size, expected.get(), [&](int y, uint32_t* row) { planes->row(y, row); }), 2);

    const auto picture = decodePicture(bytes, ".bin", {}, 0);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->image.size(), c.size);
    EXPECT_LE(worstDifference(c.size, expected.get(),
                              [&](int y, uint32_t* row) {
                                const auto* line = reinterpret_cast<const uint32_t*>(picture->image.constScanLine(y));
                                std::copy(line, line + c.size.width(), row);
                              }),
              2);
  }
}

// A photo larger than its cover comes reduced from those planes as Qt's
// smooth scaling reduces libheif's own RGB.
TEST(RgbPlanes, ALargerPhotoReducesAsTheLibrarysRgbWould) {
  const QSize size(301, 203), cover(100, 67);
  const QByteArray bytes = encodeWithTool("heif-enc", speckled(size, false), {"-q", "90"}, "heic");
  ASSERT_FALSE(bytes.isEmpty());
  const Image expected = libheifDecode(bytes, heif_chroma_interleaved_RGB);
  ASSERT_TRUE(expected);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(expected.get(), heif_channel_interleaved, &stride);
  const QImage library = QImage(plane, size.width(), size.height(), stride, QImage::Format_RGB888)
                             .convertToFormat(QImage::Format_RGB32)
                             .scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const auto picture = decodePicture(bytes, ".bin", cover, 0);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->image.size(), cover);
  int worst = 0;
  for (int y = 0; y < cover.height(); ++y) {
    for (int x = 0; x < cover.width(); ++x) {
      const QRgb a = picture->image.pixel(x, y), b = library.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  }
  EXPECT_LE(worst, 1);
}

// What is not opaque 8-bit planar RGB is refused, so that the decoder takes
// it another way.
TEST(RgbPlanes, RefusesOtherLayouts) {
  const QByteArray opaque = encodeWithTool("heif-enc", speckled({16, 8}, false), {"-q", "90"}, "heic");
  const QByteArray translucent = encodeWithTool("heif-enc", fixtures::quadrants({16, 8}, true), {"-q", "90"}, "heic");
  ASSERT_FALSE(opaque.isEmpty() || translucent.isEmpty());
  EXPECT_FALSE(RgbPlanes::fromHeif(libheifDecode(opaque, heif_chroma_interleaved_RGB).get()));
  const Image withAlpha = libheifDecode(translucent, heif_chroma_444);
  ASSERT_TRUE(withAlpha);
  EXPECT_FALSE(RgbPlanes::fromHeif(withAlpha.get()));
  EXPECT_FALSE(RgbPlanes::fromHeif(nullptr));
}
