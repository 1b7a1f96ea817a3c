#include "jpeg_xl_decoder.h"

#include "area_reduction.h"
#include "library_picture.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <cstring>
#include <memory>
#include <vector>

namespace slideshow {
namespace {

struct DecoderFree {
  void operator()(::JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerFree {
  void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};
using Decoder = std::unique_ptr<::JxlDecoder, DecoderFree>;
using Runner = std::unique_ptr<void, RunnerFree>;

// Each of the decoder's threads holds buffers of its own (about a megabyte
// each for a phone photo); past a dozen they add memory more than speed.
constexpr size_t kMaxThreads = 12;

// Rows padded to four bytes, as a QImage's are.
constexpr JxlPixelFormat kRgba8{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
constexpr JxlPixelFormat kRgb8{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};

// A Format_RGB888 picture reduced to `cover` a row at a time, the full-size
// one freed as soon as its last row is in; null when memory is short. The
// reduction averages each byte of a pixel alone, so the rows go in with red
// and blue in each other's places (the plainest widening of the bytes) and
// are put back on the far smaller reduced picture.
QImage reduceRgb(QImage picture, QSize cover) {
  AreaReduction reduction(picture.size(), cover);
  if (reduction.isNull()) return {};
  std::vector<uint32_t> row(size_t(picture.width()));
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* p = picture.constScanLine(y);
    const int last = picture.width() - 1;
    // Four bytes read for three, the fourth made opaque; the last pixel of a
    // row is read alone, as nothing may follow it.
    for (int x = 0; x < last; ++x, p += 3) {
      uint32_t pixel;
      std::memcpy(&pixel, p, 4);
      row[size_t(x)] = pixel | 0xFF000000u;
    }
    row[size_t(last)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    reduction.addRow(row.data());
  }
  picture = QImage();
  return reduction.take().rgbSwapped();
}

// The decoder over `bytes`; with `runner` it decodes on the runner's threads,
// which the library takes only before it has read anything.
Decoder start(const QByteArray& bytes, int events, void* runner = nullptr) {
  Decoder decoder(JxlDecoderCreate(nullptr));
  if (!decoder) return {};
  if (runner && JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner) != JXL_DEC_SUCCESS)
    return {};
  if (JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())) !=
          JXL_DEC_SUCCESS) {
    return {};
  }
  JxlDecoderCloseInput(decoder.get());
  return decoder;
}

// The size after the orientation, which the decoder applies to its output.
QSize shownSize(const JxlBasicInfo& info) {
  const QSize stored(int(qMin<uint32_t>(info.xsize, 1u << 30)), int(qMin<uint32_t>(info.ysize, 1u << 30)));
  return info.orientation > JXL_ORIENT_ROTATE_180 ? stored.transposed() : stored;
}

std::optional<JxlBasicInfo> basicInfo(::JxlDecoder* decoder) {
  if (JxlDecoderProcessInput(decoder) != JXL_DEC_BASIC_INFO) return std::nullopt;
  JxlBasicInfo info;
  if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS) return std::nullopt;
  return info;
}

// The profile of the decoded pixels; empty when they are sRGB already.
QByteArray colourProfile(::JxlDecoder* decoder) {
  JxlColorEncoding encoding;
  if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
          JXL_DEC_SUCCESS &&
      encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.white_point == JXL_WHITE_POINT_D65 &&
      encoding.primaries == JXL_PRIMARIES_SRGB && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB) {
    return {};
  }
  size_t size = 0;
  if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
      size == 0 || size > 4 * 1024 * 1024) {
    return {};
  }
  QByteArray icc(qsizetype(size), Qt::Uninitialized);
  if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                     reinterpret_cast<uint8_t*>(icc.data()), size) != JXL_DEC_SUCCESS) {
    return {};
  }
  return icc;
}

}  // namespace

std::optional<QSize> JpegXlDecoder::peekSize(const QByteArray& bytes) {
  const Decoder decoder = start(bytes, JXL_DEC_BASIC_INFO);
  if (!decoder) return std::nullopt;
  const auto info = basicInfo(decoder.get());
  if (!info) return std::nullopt;
  return shownSize(*info);
}

std::optional<DecodedPicture> JpegXlDecoder::decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                                 QString* reason) {
  // The runner goes after the decoder that uses it.
  Runner runner(
      JxlThreadParallelRunnerCreate(nullptr, qMin(kMaxThreads, JxlThreadParallelRunnerDefaultNumWorkerThreads())));
  const Decoder decoder =
      start(bytes, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE, runner.get());
  if (!decoder) return std::nullopt;
  const auto info = basicInfo(decoder.get());
  if (!info) return std::nullopt;
  const QSize size = shownSize(*info);
  if (!withinPictureBudget(size, budget)) return std::nullopt;
  // The decoder's own planes (floats for a lossy picture) and the picture it
  // writes, with room for a 32-bit conversion beside it.
  const qint64 pixels = qint64(size.width()) * size.height();
  const qint64 cost = pixels * 12 + pixels * 4 + pictureBytes(size, QImage::Format_ARGB32);
  if (!withinByteBudget(cost, QStringLiteral("a JPEG XL of %1 x %2").arg(size.width()).arg(size.height()), budget,
                        reason)) {
    return std::nullopt;
  }
  const bool alpha = info->alpha_bits > 0;

  // The decoder writes its 8-bit pixels straight into the picture, so that
  // no copy of the whole is made beside it. An opaque picture that will be
  // reduced comes as RGB, a quarter smaller, and is reduced from that.
  const bool reduces = !alpha && AreaReduction::reduces(size, cover);
  const JxlPixelFormat format = reduces ? kRgb8 : kRgba8;
  QImage picture;
  QByteArray icc;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_COLOR_ENCODING) {
      icc = colourProfile(decoder.get());
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      picture = QImage(size, reduces ? QImage::Format_RGB888
                                     : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
      if (picture.isNull()) return std::nullopt;
      size_t needed = 0;
      if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS ||
          needed > size_t(picture.sizeInBytes()) ||
          JxlDecoderSetImageOutBuffer(decoder.get(), &format, picture.bits(), size_t(picture.sizeInBytes())) !=
              JXL_DEC_SUCCESS) {
        return std::nullopt;
      }
    } else if (status == JXL_DEC_FULL_IMAGE) {
      break;  // the first frame is the picture
    } else {
      return std::nullopt;  // an error, or input that ends too soon
    }
  }
  if (picture.isNull()) return std::nullopt;
  if (reduces) {
    picture = reduceRgb(std::move(picture), cover);
    if (picture.isNull()) return std::nullopt;
  } else {
    picture = std::move(picture).convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
  picture = LibraryPicture::toSrgb(std::move(picture), icc);
  return DecodedPicture{std::move(picture), size, alpha, 1};
}

}  // namespace slideshow
