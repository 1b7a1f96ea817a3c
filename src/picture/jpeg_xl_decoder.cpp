#include "jpeg_xl_decoder.h"

#include "library_picture.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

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

constexpr JxlPixelFormat kRgba8{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

Decoder start(const QByteArray& bytes, int events) {
  Decoder decoder(JxlDecoderCreate(nullptr));
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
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
  const Decoder decoder = start(bytes, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
  if (!decoder) return std::nullopt;
  const auto info = basicInfo(decoder.get());
  if (!info) return std::nullopt;
  const QSize size = shownSize(*info);
  if (!withinPictureBudget(size, budget)) return std::nullopt;
  // The decoder's own planes (floats for a lossy picture), the 8-bit output
  // and the 32-bit picture made from it.
  const qint64 pixels = qint64(size.width()) * size.height();
  const qint64 cost = pixels * 12 + pixels * 4 + pictureBytes(size, QImage::Format_ARGB32);
  if (!withinByteBudget(cost, QStringLiteral("a JPEG XL of %1 x %2").arg(size.width()).arg(size.height()), budget,
                        reason)) {
    return std::nullopt;
  }
  const bool alpha = info->alpha_bits > 0;
  Runner runner(JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
  if (runner) JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get());

  std::vector<uint8_t> output;
  QByteArray icc;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_COLOR_ENCODING) {
      icc = colourProfile(decoder.get());
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      size_t needed = 0;
      if (JxlDecoderImageOutBufferSize(decoder.get(), &kRgba8, &needed) != JXL_DEC_SUCCESS ||
          needed != size_t(pixels) * 4) {
        return std::nullopt;
      }
      output.resize(needed);
      if (JxlDecoderSetImageOutBuffer(decoder.get(), &kRgba8, output.data(), needed) != JXL_DEC_SUCCESS)
        return std::nullopt;
    } else if (status == JXL_DEC_FULL_IMAGE) {
      break;  // the first frame is the picture
    } else {
      return std::nullopt;  // an error, or input that ends too soon
    }
  }
  const uint8_t* rgba = output.data();
  QImage picture = LibraryPicture::fromRows(size, alpha, cover, [&](int y, uint32_t* row) {
    const uint8_t* p = rgba + qsizetype(y) * size.width() * 4;
    for (int x = 0; x < size.width(); ++x, p += 4)
      row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  });
  std::vector<uint8_t>().swap(output);
  if (picture.isNull()) return std::nullopt;
  picture = LibraryPicture::toSrgb(std::move(picture), icc);
  return DecodedPicture{std::move(picture), size, alpha, 1};
}

}  // namespace slideshow
