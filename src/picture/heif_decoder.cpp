#include "heif_decoder.h"

#include "library_picture.h"
#include "rgb_planes.h"

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace slideshow {
namespace {

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// The container read from memory (the bytes must outlive it) and its primary
// picture; null when either cannot be had.
struct Primary {
  Context context;
  Handle handle;
};

Primary readPrimary(const QByteArray& bytes) {
  Primary primary;
  primary.context.reset(heif_context_alloc());
  if (!primary.context) return {};
  // The library's own limit on a side; the pixel budget is checked after.
  heif_context_set_maximum_image_size_limit(primary.context.get(), 65535);
  if (heif_context_read_from_memory_without_copy(primary.context.get(), bytes.constData(), size_t(bytes.size()),
                                                 nullptr)
          .code != heif_error_Ok) {
    return {};
  }
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(primary.context.get(), &handle).code != heif_error_Ok || !handle) return {};
  primary.handle.reset(handle);
  return primary;
}

QSize handleSize(const heif_image_handle* handle) {
  return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

// The smallest stored thumbnail that still covers `cover` in both
// directions; null when none does (a blurry one is never taken).
Handle coveringThumbnail(const heif_image_handle* primary, QSize cover) {
  if (cover.isEmpty()) return {};
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0 || count > 64) return {};
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
  Handle best;
  for (const heif_item_id id : ids) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok || !thumbnail) continue;
    Handle candidate(thumbnail);
    const QSize size = handleSize(thumbnail);
    if (size.width() < cover.width() || size.height() < cover.height()) continue;
    if (!best || qint64(size.width()) * size.height() < qint64(handleSize(best.get()).width()) * handleSize(best.get()).height())
      best = std::move(candidate);
  }
  return best;
}

// The picture decoded to RGB as `chroma`: planar 4:4:4 (a deeper picture
// keeps its depth there) or interleaved at 8 bits; null when it cannot be.
Image decodeImage(const heif_image_handle* source, heif_chroma chroma) {
  std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                   heif_decoding_options_free);
  if (!options) return {};
  options->convert_hdr_to_8bit = 1;  // 10- and 12-bit pictures come as 8 bits when interleaved
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(source, &decoded, heif_colorspace_RGB, chroma, options.get());
  Image image(decoded);
  if (error.code != heif_error_Ok) return {};
  return image;
}

QByteArray colourProfile(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  if (size == 0 || size > 4 * 1024 * 1024) return {};
  QByteArray icc(qsizetype(size), Qt::Uninitialized);
  if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
  return icc;
}

}  // namespace

std::optional<QSize> HeifDecoder::peekSize(const QByteArray& bytes) {
  const Primary primary = readPrimary(bytes);
  if (!primary.handle) return std::nullopt;
  return handleSize(primary.handle.get());
}

std::optional<DecodedPicture> HeifDecoder::decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                                  QString* reason) {
  const Primary primary = readPrimary(bytes);
  if (!primary.handle) return std::nullopt;
  const QSize fullSize = handleSize(primary.handle.get());
  if (!withinPictureBudget(fullSize, budget)) return std::nullopt;
  Handle thumbnail = coveringThumbnail(primary.handle.get(), cover);
  const heif_image_handle* source = thumbnail ? thumbnail.get() : primary.handle.get();
  const QSize size = handleSize(source);
  if (!withinPictureBudget(size, budget)) return std::nullopt;
  const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
  // The library's decoded planes (up to 16 bits a sample) and its 8-bit RGB
  // ones, then the 32-bit picture beside them.
  const int depth = heif_image_handle_get_luma_bits_per_pixel(source);
  const qint64 pixels = qint64(size.width()) * size.height();
  const qint64 cost = pixels * (depth > 8 ? 8 : 4) + pixels * (alpha ? 4 : 3) + pictureBytes(size, QImage::Format_ARGB32);
  if (!withinByteBudget(cost, QStringLiteral("a HEIF of %1 x %2").arg(fullSize.width()).arg(fullSize.height()), budget,
                        reason)) {
    return std::nullopt;
  }

  QImage picture;
  if (!alpha) {
    // An opaque picture is taken in the planes that libheif's own RGB
    // conversion ends in, a row at a time into the reduction: its
    // interleaved copy, another full-size step, is never made.
    const Image planar = decodeImage(source, heif_chroma_444);
    if (!planar) return std::nullopt;
    const std::optional<RgbPlanes> planes = RgbPlanes::fromHeif(planar.get());
    if (planes && planes->size() == size)
      picture = LibraryPicture::fromRows(size, false, cover, [&](int y, uint32_t* row) { planes->row(y, row); });
    if (picture.isNull()) return std::nullopt;
  } else {
    const Image image = decodeImage(source, heif_chroma_interleaved_RGBA);
    if (!image) return std::nullopt;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize planeSize(heif_image_get_width(image.get(), heif_channel_interleaved),
                          heif_image_get_height(image.get(), heif_channel_interleaved));
    if (!plane || planeSize != size || stride <= 0) return std::nullopt;
    picture = LibraryPicture::fromRows(size, true, cover, [&](int y, uint32_t* row) {
      const uint8_t* p = plane + qsizetype(y) * stride;
      for (int x = 0; x < size.width(); ++x, p += 4)
        row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    });
  }
  if (picture.isNull()) return std::nullopt;
  picture = LibraryPicture::toSrgb(std::move(picture), colourProfile(source));
  return DecodedPicture{std::move(picture), fullSize, alpha, 1};
}

}  // namespace slideshow
