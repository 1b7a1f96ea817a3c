/*
 * Gives overlay subclasses their elapsed-time counter and their access to artwork and settings.
 * The readers treat a missing provider like missing data, so subclass constructors can call them
 * without a check of their own.
 */
#include "overlay_animation.h"

#include "picture_decoder.h"

namespace overlays {

void TOverlayAnimation::Draw(QImage&, bool, int, int elapsedMs) {
  // Added as unsigned so that a long run wraps around instead of overflowing a signed value, which
  // is undefined.
  ElapsedTotal = static_cast<int32_t>(static_cast<uint32_t>(ElapsedTotal) + static_cast<uint32_t>(elapsedMs));
}

void TOverlayAnimation::Notify(bool) {}

void TOverlayAnimation::LoadArtwork(slideshow::TBitmapOverlay& overlay, const QByteArray& resourceName) {
  overlay.clear();
  if (!Provider) return;
  QByteArray bytes;
  if (!Provider->ReadStream(bytes, resourceName) || bytes.isEmpty()) return;
  // Decoded like any picture: artwork beyond the pixel budget is refused.
  const auto decoded = slideshow::decodePicture(bytes, QByteArrayLiteral(".png"), QSize(), 0);
  if (!decoded || decoded->image.isNull()) return;
  overlay.assign(decoded->image, overlay.X, overlay.Y);
}

bool TOverlayAnimation::ReadString(const QByteArray& name, QByteArray& text) {
  return Provider && Provider->ReadString(text, name);
}

int32_t TOverlayAnimation::ReadInteger(const QByteArray& name) {
  int32_t value = 0;
  // A failed read gives 0 even if the provider changed value.
  if (!Provider || !Provider->ReadInteger(value, name)) return 0;
  return value;
}

bool TOverlayAnimation::HasData(const QByteArray& name) { return Provider && Provider->HasData(name); }

// Swaps red and blue: 0x00112233 becomes 0x00332211. A missing colour reads as 0, black.
uint32_t TOverlayAnimation::ReadColor(const QByteArray& name) {
  const auto stored = static_cast<uint32_t>(ReadInteger(name));
  const uint32_t red = stored & 0xFF;
  const uint32_t green = (stored >> 8) & 0xFF;
  const uint32_t blue = (stored >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace overlays
