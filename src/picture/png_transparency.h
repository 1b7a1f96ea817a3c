#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace slideshow {

// What the PNG's own chunks say about its size and transparency.
struct PngInfo {
  QSize size;
  int bitDepth = 0;
  int colorType = 0;             // 0 grey, 2 colour, 3 palette, 4 grey+alpha, 6 colour+alpha
  bool hasTransparency = false;  // a tRNS chunk before the image data
  qsizetype trnsOffset = -1;     // where that chunk starts in the file
  qsizetype trnsChunkSize = 0;   // the whole chunk: length, type, data, CRC
  QByteArray trns;               // its data: for grey and colour, the transparent sample values

  // Types 4 and 6 carry an alpha channel; with a tRNS chunk, type 0 and 2 name
  // one transparent colour and type 3 gives palette entries their alpha.
  bool hasAlpha() const;
};

// Reads the signature, IHDR and any tRNS chunk (up to the first IDAT), every
// length checked against the bytes. nullopt when the bytes are not a PNG or
// its header is damaged.
std::optional<PngInfo> readPngInfo(const QByteArray& bytes);

// Grey and colour PNGs with one transparent colour: the file without its tRNS
// chunk (so that a reader copies every pixel opaque), and the step after it,
// which gives alpha 0 to every pixel of exactly the transparent colour,
// compared at the file's own bit depth. `decoded` is the picture read from
// the file without the chunk; the result is straight Format_ARGB32, null
// when the chunk is malformed.
bool hasTransparentColor(const PngInfo& info);
QByteArray withoutTransparencyChunk(const QByteArray& bytes, const PngInfo& info);
QImage keyTransparentColor(const QImage& decoded, const PngInfo& info);

}  // namespace slideshow
