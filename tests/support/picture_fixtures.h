#pragma once

// Small pictures built in the tests: encoded with Qt's writers where Qt
// writes the layout wanted, written byte by byte where it does not (PNG
// transparency chunks, GIF frames, Exif segments, damaged headers).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRgb>
#include <QSize>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fixtures {

inline QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.write(image);
  return bytes;
}

inline void putBig32(QByteArray& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.append(char((v >> shift) & 0xFF));
}
inline void putLittle16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

// ---- PNG ----

inline uint32_t crc32(const QByteArray& bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (char byte : bytes) c = table[(c ^ uchar(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray out;
  putBig32(out, uint32_t(data.size()));
  const QByteArray typed = QByteArray(type, 4) + data;
  out.append(typed);
  putBig32(out, crc32(typed));
  return out;
}

// A PNG from raw sample rows (each row without its filter byte). `palette`
// is written for colour type 3, `trns` as a tRNS chunk when not empty.
inline QByteArray pngFile(QSize size, int bitDepth, int colorType, const std::vector<QByteArray>& rows,
                          const QByteArray& trns = {}, const QByteArray& palette = {}) {
  QByteArray ihdr;
  putBig32(ihdr, uint32_t(size.width()));
  putBig32(ihdr, uint32_t(size.height()));
  ihdr.append(char(bitDepth));
  ihdr.append(char(colorType));
  ihdr.append(3, '\0');  // deflate, adaptive filtering, no interlace
  QByteArray raw;
  for (const QByteArray& row : rows) raw.append('\0').append(row);  // filter type 0
  const QByteArray zlib = qCompress(raw).mid(4);                       // qCompress prefixes the length
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  out.append(pngChunk("IHDR", ihdr));
  if (!palette.isEmpty()) out.append(pngChunk("PLTE", palette));
  if (!trns.isEmpty()) out.append(pngChunk("tRNS", trns));
  out.append(pngChunk("IDAT", zlib));
  out.append(pngChunk("IEND", {}));
  return out;
}

inline QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

// ---- GIF ----

// A GIF with a global palette (up to four colours) and one full-canvas frame
// per entry of `frames` (palette indices, row by row). `transparent` >= 0
// names the transparent index in every frame's graphic control block.
inline QByteArray gifFile(QSize canvas, const std::vector<QRgb>& palette, const std::vector<std::vector<int>>& frames,
                          int transparent = -1) {
  QByteArray out("GIF89a");
  putLittle16(out, canvas.width());
  putLittle16(out, canvas.height());
  out.append(char(0xF1));  // global table of 4 entries
  out.append(2, '\0');     // background index, aspect
  for (int i = 0; i < 4; ++i) {
    const QRgb c = i < int(palette.size()) ? palette[i] : 0;
    out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  }
  for (const auto& indices : frames) {
    out.append("\x21\xF9\x04", 3);
    out.append(char(transparent >= 0 ? 0x05 : 0x04));  // leave in place, transparency flag
    putLittle16(out, 10);
    out.append(char(transparent >= 0 ? transparent : 0)).append('\0');
    out.append(char(0x2C));
    putLittle16(out, 0);
    putLittle16(out, 0);
    putLittle16(out, canvas.width());
    putLittle16(out, canvas.height());
    out.append('\0');
    // LZW with 2-bit codes: a clear code before every literal keeps the code
    // width at 3 bits, so no table is needed.
    out.append(char(2));
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
      bits |= uint32_t(code) << count;
      count += 3;
      while (count >= 8) {
        data.append(char(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    for (int index : indices) {
      put(4);
      put(index);
    }
    put(5);
    if (count > 0) data.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const qsizetype length = qMin<qsizetype>(255, data.size() - at);
      out.append(char(length)).append(data.mid(at, length));
    }
    out.append('\0');
  }
  out.append(char(0x3B));
  return out;
}

// ---- JPEG ----

// An Exif APP1 segment holding only the orientation tag.
inline QByteArray exifSegment(int orientation, bool bigEndian) {
  auto u16 = [&](QByteArray& out, int v) {
    if (bigEndian) {
      out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    } else {
      putLittle16(out, v);
    }
  };
  auto u32 = [&](QByteArray& out, uint32_t v) {
    if (bigEndian) {
      putBig32(out, v);
    } else {
      u16(out, int(v & 0xFFFF));
      u16(out, int(v >> 16));
    }
  };
  QByteArray tiff(bigEndian ? "MM" : "II");
  u16(tiff, 42);
  u32(tiff, 8);  // IFD0 right after the header
  u16(tiff, 2);  // two entries: a resolution unit first, then the orientation
  u16(tiff, 0x0128);
  u16(tiff, 3);
  u32(tiff, 1);
  u16(tiff, 2);
  u16(tiff, 0);
  u16(tiff, 0x0112);
  u16(tiff, 3);
  u32(tiff, 1);
  u16(tiff, orientation);
  u16(tiff, 0);
  u32(tiff, 0);  // no next IFD
  const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char(((body.size() + 2) >> 8) & 0xFF)).append(char((body.size() + 2) & 0xFF));
  return segment + body;
}

// `segment` spliced in right after the JPEG's start-of-image marker.
inline QByteArray afterSoi(const QByteArray& jpeg, const QByteArray& segment) {
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// Something like a photo: smooth gradients, grain and soft shapes, so that
// scaling and compression behave as they do on real pictures.
inline QImage photoLike(QSize size, uint32_t seed = 7) {
  QImage image(size, QImage::Format_RGB32);
  const double w = size.width(), h = size.height();
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int((seed >> 24) & 15) - 8;
      const double fx = x / w, fy = y / h;
      const int r = int(128 + 100 * std::sin(fx * 7 + fy * 3)) + grain;
      const int g = int(128 + 90 * std::cos(fx * 4 - fy * 5)) + grain;
      const int b = int(128 + 80 * std::sin(fx * fy * 11 + 1)) + grain;
      line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 24; ++i) {
    painter.setBrush(QColor::fromHsv((i * 37) % 360, 170, 210));
    painter.drawEllipse(QPointF((i * 997) % size.width(), (i * 613) % size.height()),
                        w * (0.02 + (i % 5) * 0.015), h * (0.02 + (i % 4) * 0.02));
  }
  return image;
}

// The mean absolute difference of the colour channels (alpha ignored).
inline double meanAbsDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size() || x.isNull()) return 1e9;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
  }
  return sum / (3.0 * x.width() * x.height());
}

}  // namespace fixtures
