/*
 * Steps through an AVIF image sequence with one libavif decoder that stays open between calls. A
 * successful open comes first: it parses the container and stores the frame count, sizes and loop
 * flag that later calls rely on. Each read then decodes one frame, converts it to 32-bit pixels
 * and turns it as the file says, while nextIndex_ tracks which frame the decoder would give next.
 * The brand and edit-list checks walk the raw bytes without a decoder.
 */
#include "avif_sequence.h"

#include "avif_decoder.h"
#include "picture_budget.h"

#include <avif/avif.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace slideshow {
namespace {

// The longest delay a GIF can state (65 535 hundredths).
constexpr int kLongestDelayMs = 655350;

// The box of `type` among the boxes in [at, end), as [content, end); nullopt
// when it is not there or the boxes are cut off.
std::optional<std::pair<qsizetype, qsizetype>> findBox(const QByteArray& bytes, qsizetype at, qsizetype end,
                                                        const char* type) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  // A box opens with a 32-bit size that counts its own header, then four type letters. Size 1
  // means a 64-bit size follows the type; size 0 means the box runs to `end`.
  while (at + 8 <= end) {
    quint64 size = qFromBigEndian<quint32>(p + at);
    qsizetype header = 8;
    if (size == 1) {
      if (at + 16 > end) return std::nullopt;
      size = qFromBigEndian<quint64>(p + at + 8);
      header = 16;
    } else if (size == 0) {
      size = quint64(end - at);
    }
    // A size below the header would stall the walk, and one past `end` would lead reads outside
    // the range. Comparing unsigned keeps a huge 64-bit size away from the signed casts below.
    if (size < quint64(header) || size > quint64(end - at)) return std::nullopt;
    if (bytes.mid(at + 4, 4) == type) return std::make_pair(at + header, at + qsizetype(size));
    at += qsizetype(size);
  }
  return std::nullopt;
}

bool hasSequenceBrand(const QByteArray& bytes) {
  if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp") return false;
  const qsizetype boxSize = qFromBigEndian<quint32>(bytes.constData());
  const qsizetype end = qMin(bytes.size(), qBound(qsizetype(16), boxSize, qsizetype(4096)));
  // The first step goes from 8 to 16, over the minor version at 12, which is not a brand.
  for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the major brand, then the compatible ones
    if (bytes.mid(at, 4) == "avis") return true;
  }
  return false;
}

}  // namespace

void AvifSequence::DecoderFree::operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }

AvifSequence::AvifSequence() = default;
AvifSequence::~AvifSequence() = default;

bool AvifSequence::isSequence(const QByteArray& bytes) {
  if (!hasSequenceBrand(bytes)) return false;
  AvifSequence sequence;
  return sequence.open(bytes) && sequence.frameCount() > 1;
}

bool AvifSequence::editListLoops(const QByteArray& bytes) {
  const auto moov = findBox(bytes, 0, bytes.size(), "moov");
  if (!moov) return true;
  const auto trak = findBox(bytes, moov->first, moov->second, "trak");
  if (!trak) return true;
  const auto edts = findBox(bytes, trak->first, trak->second, "edts");
  if (!edts) return true;
  const auto elst = findBox(bytes, edts->first, edts->second, "elst");
  // One version byte and three flag bytes open the content, so the lowest flag bits sit at offset
  // 3.
  if (!elst || elst->first + 4 > elst->second) return true;
  // The full box's flags: bit 0 asks for the edits to repeat.
  return (bytes[elst->first + 3] & 1) != 0;
}

bool AvifSequence::open(const QByteArray& bytes) {
  decoder_.reset(avifDecoderCreate());
  frameCount_ = 0;
  nextIndex_ = 0;
  if (!decoder_) return false;
  decoder_->maxThreads = 2;
  decoder_->ignoreExif = AVIF_TRUE;
  decoder_->ignoreXMP = AVIF_TRUE;
  decoder_->imageSizeLimit = uint32_t(kMaxPicturePixels);
  if (avifDecoderSetIOMemory(decoder_.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                             size_t(bytes.size())) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder_.get()) != AVIF_RESULT_OK || !decoder_->image || decoder_->imageCount < 1) {
    // With no decoder and a frame count of 0, the delay, plane size and frame calls return their
    // empty results.
    decoder_.reset();
    return false;
  }
  frameCount_ = decoder_->imageCount;
  // Kept unrotated beside the canvas: a stored 1920 x 1080 with a quarter turn has a 1080 x 1920
  // canvas.
  stored_ = QSize(int(decoder_->image->width), int(decoder_->image->height));
  canvas_ = AvifDecoder::shownSize(decoder_->image);
  loops_ = editListLoops(bytes);
  return true;
}

std::optional<int> AvifSequence::delayMs(int index) const {
  if (!decoder_ || index < 0 || index >= frameCount_) return std::nullopt;
  avifImageTiming timing;
  if (avifDecoderNthImageTiming(decoder_.get(), uint32_t(index), &timing) != AVIF_RESULT_OK) return std::nullopt;
  const double ms = timing.duration * 1000.0;
  if (!std::isfinite(ms) || ms <= 0) return 0;
  // Capped before rounding, so that a huge duration cannot overflow the int; 0.04 seconds gives
  // 40.
  return int(std::lround(std::min(ms, double(kLongestDelayMs))));
}

qint64 AvifSequence::planeBytes() const {
  if (!decoder_) return 0;
  return qint64(stored_.width()) * stored_.height() * 4 * (decoder_->image->depth > 8 ? 2 : 1);
}

QImage AvifSequence::read(int index, const std::atomic<bool>* stop) {
  if (!decoder_ || index < 0 || index >= frameCount_) return {};
  // Leaving here keeps nextIndex_ as it was, so a later read can still continue in order.
  if (stop && stop->load(std::memory_order_relaxed)) return {};
  // The next frame follows on from the one before; any other is reached
  // through its key frame.
  const avifResult result = index == nextIndex_ ? avifDecoderNextImage(decoder_.get())
                                                : avifDecoderNthImage(decoder_.get(), uint32_t(index));
  // After frame 4 this is 5: reading 5 continues, reading 4 again seeks. No valid index equals -1.
  nextIndex_ = result == AVIF_RESULT_OK ? index + 1 : -1;  // after a failure, seek
  if (result != AVIF_RESULT_OK) return {};
  avifImage* image = decoder_->image;
  frameHasAlpha_ = image->alphaPlane != nullptr;
  // The conversion writes as many pixels as the decoded image has, so a frame of another size
  // would not fit the buffer made from stored_.
  if (QSize(int(image->width), int(image->height)) != stored_ || !withinPictureBudget(stored_)) return {};
  QImage frame(stored_, QImage::Format_ARGB32);
  if (frame.isNull() || !AvifDecoder::toArgb(image, frame.bits(), frame.bytesPerLine())) return {};
  return AvifDecoder::orient(std::move(frame), image);
}

}  // namespace slideshow
