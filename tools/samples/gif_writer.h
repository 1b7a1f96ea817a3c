#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QRgb>

#include <cstdint>

// A small animated-GIF encoder: Qt reads GIF but cannot write it. Every frame
// covers the whole canvas and is mapped to one fixed 256-colour palette (a
// 6x7x6 colour cube plus four greys), so pictures drawn with flat colours
// come out unchanged and the output is the same on every machine.
class GifWriter {
 public:
  explicit GifWriter(QSize size, int loopCount = 0);  // loopCount 0: loop forever

  // A frame of another size is cropped or padded with black to the canvas.
  void addFrame(const QImage& frame, int delayCentiseconds);
  QByteArray finish();  // the whole file; the writer starts over afterwards
  bool save(const QString& path);

  int frameCount() const { return frames_; }

  static constexpr int kPaletteSize = 256;
  static QRgb paletteColor(int index);
  static uint8_t paletteIndex(QRgb color);  // the nearest palette entry

  // Variable-width GIF LZW of 8-bit indices, clear code first, end code last,
  // without the sub-block framing.
  static QByteArray lzwEncode(const uint8_t* indices, qsizetype count);

 private:
  void writeHeader();

  QSize size_;
  int loopCount_;
  int frames_ = 0;
  QByteArray out_;
};
