#include "gif_writer.h"

#include <QFile>

#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
constexpr int kCubeSize = kRedLevels * kGreenLevels * kBlueLevels;  // 252
constexpr int kGreys[] = {0x33, 0x66, 0x99, 0xcc};  // off the cube's grid
constexpr int kMinCodeSize = 8;
constexpr int kMaxCode = 4095;

int level(int value, int levels) { return (value * (levels - 1) + 127) / 255; }
int levelValue(int index, int levels) { return (index * 255 + (levels - 1) / 2) / (levels - 1); }
// The level whose value is nearest: the rounded guess can be one step off
// because the level values are themselves rounded.
int nearestLevel(int value, int levels) {
  int best = level(value, levels);
  for (int candidate : {best - 1, best + 1}) {
    if (candidate >= 0 && candidate < levels &&
        std::abs(levelValue(candidate, levels) - value) < std::abs(levelValue(best, levels) - value))
      best = candidate;
  }
  return best;
}

void putU16(QByteArray& out, int value) {
  out.append(char(value & 0xff));
  out.append(char((value >> 8) & 0xff));
}

// Packs codes least significant bit first, as GIF wants.
class BitPacker {
 public:
  void put(int code, int width) {
    buffer_ |= uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.append(char(buffer_ & 0xff));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  QByteArray finish() {
    if (bits_ > 0) out_.append(char(buffer_ & 0xff));
    buffer_ = 0;
    bits_ = 0;
    return std::move(out_);
  }

 private:
  QByteArray out_;
  uint32_t buffer_ = 0;
  int bits_ = 0;
};

}  // namespace

GifWriter::GifWriter(QSize size, int loopCount) : size_(size), loopCount_(loopCount) {}

QRgb GifWriter::paletteColor(int index) {
  if (index < 0 || index >= kPaletteSize) return qRgb(0, 0, 0);
  if (index >= kCubeSize) {
    const int grey = kGreys[index - kCubeSize];
    return qRgb(grey, grey, grey);
  }
  const int r = index / (kGreenLevels * kBlueLevels);
  const int g = (index / kBlueLevels) % kGreenLevels;
  const int b = index % kBlueLevels;
  return qRgb(levelValue(r, kRedLevels), levelValue(g, kGreenLevels), levelValue(b, kBlueLevels));
}

uint8_t GifWriter::paletteIndex(QRgb color) {
  const int r = qRed(color), g = qGreen(color), b = qBlue(color);
  // The cube is separable, so the nearest level per channel is its nearest entry.
  int best = (nearestLevel(r, kRedLevels) * kGreenLevels + nearestLevel(g, kGreenLevels)) * kBlueLevels +
             nearestLevel(b, kBlueLevels);
  auto distance = [&](int index) {
    const QRgb c = paletteColor(index);
    const int dr = qRed(c) - r, dg = qGreen(c) - g, db = qBlue(c) - b;
    return dr * dr + dg * dg + db * db;
  };
  // The greys sit between the cube's grey levels; take one when it is closer.
  int bestDistance = distance(best);
  for (int i = kCubeSize; i < kPaletteSize; ++i) {
    const int d = distance(i);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint8_t(best);
}

QByteArray GifWriter::lzwEncode(const uint8_t* indices, qsizetype count) {
  const int clearCode = 1 << kMinCodeSize;
  const int endCode = clearCode + 1;
  BitPacker packer;
  int codeSize = kMinCodeSize + 1;
  packer.put(clearCode, codeSize);
  if (count == 0) {
    packer.put(endCode, codeSize);
    return packer.finish();
  }

  std::unordered_map<uint32_t, int> dictionary;  // (prefix code << 8 | index) -> code
  dictionary.reserve(kMaxCode + 1);
  int lastCode = endCode;  // the highest code in use
  int current = indices[0];
  for (qsizetype i = 1; i < count; ++i) {
    const int next = indices[i];
    const uint32_t key = uint32_t(current) << 8 | uint32_t(next);
    if (auto found = dictionary.find(key); found != dictionary.end()) {
      current = found->second;
      continue;
    }
    packer.put(current, codeSize);
    dictionary.emplace(key, ++lastCode);
    if (lastCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
    if (lastCode == kMaxCode) {
      // The table is full: start a fresh one rather than go on without new entries.
      packer.put(clearCode, codeSize);
      dictionary.clear();
      codeSize = kMinCodeSize + 1;
      lastCode = endCode;
    }
    current = next;
  }
  packer.put(current, codeSize);
  // The reader adds one more entry on that last code; the end code is read at its width.
  if (lastCode != endCode && lastCode + 1 >= (1 << codeSize) && codeSize < 12) ++codeSize;
  packer.put(endCode, codeSize);
  return packer.finish();
}

void GifWriter::writeHeader() {
  out_.append("GIF89a");
  putU16(out_, size_.width());
  putU16(out_, size_.height());
  out_.append(char(0xf7));  // global colour table of 256 entries, 8 bits per channel
  out_.append(char(0));     // background colour index
  out_.append(char(0));     // no aspect ratio
  for (int i = 0; i < kPaletteSize; ++i) {
    const QRgb c = paletteColor(i);
    out_.append(char(qRed(c)));
    out_.append(char(qGreen(c)));
    out_.append(char(qBlue(c)));
  }
  // Application extension asking viewers to repeat the animation.
  out_.append("\x21\xff\x0b", 3);
  out_.append("NETSCAPE2.0");
  out_.append("\x03\x01", 2);
  putU16(out_, loopCount_);
  out_.append(char(0));
}

void GifWriter::addFrame(const QImage& frame, int delayCentiseconds) {
  if (frames_ == 0) writeHeader();
  const QImage image = frame.convertToFormat(QImage::Format_RGB32).copy(0, 0, size_.width(), size_.height());

  std::vector<uint8_t> indices;
  indices.reserve(size_t(size_.width()) * size_t(size_.height()));
  std::unordered_map<QRgb, uint8_t> cache;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb color = line[x] | 0xff000000u;
      auto [it, inserted] = cache.try_emplace(color, 0);
      if (inserted) it->second = paletteIndex(color);
      indices.push_back(it->second);
    }
  }

  // Graphic control: the delay, and "leave the frame in place" disposal.
  out_.append("\x21\xf9\x04", 3);
  out_.append(char(0x04));
  putU16(out_, qBound(0, delayCentiseconds, 0xffff));
  out_.append(char(0));
  out_.append(char(0));

  out_.append(char(0x2c));  // image descriptor: the whole canvas, global colours
  putU16(out_, 0);
  putU16(out_, 0);
  putU16(out_, size_.width());
  putU16(out_, size_.height());
  out_.append(char(0));

  out_.append(char(kMinCodeSize));
  const QByteArray data = lzwEncode(indices.data(), qsizetype(indices.size()));
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const qsizetype length = qMin<qsizetype>(255, data.size() - at);
    out_.append(char(length));
    out_.append(data.constData() + at, length);
  }
  out_.append(char(0));
  ++frames_;
}

QByteArray GifWriter::finish() {
  if (frames_ == 0) writeHeader();
  out_.append(char(0x3b));
  frames_ = 0;
  return std::exchange(out_, QByteArray());
}

bool GifWriter::save(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = finish();
  return file.write(bytes) == bytes.size() && file.flush();
}
