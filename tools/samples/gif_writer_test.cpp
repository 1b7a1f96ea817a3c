#include "gif_writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

// Frames whose pixels are palette colours picked from `alphabet` palette
// entries: few symbols make long dictionary chains, many make short ones.
std::vector<QImage> paletteFrames(QSize size, int frames, int alphabet, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<QImage> result;
  for (int f = 0; f < frames; ++f) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixel(x, y, GifWriter::paletteColor(int(random() % uint32_t(alphabet)) * 7 % 256));
    result.push_back(image);
  }
  return result;
}

// Decodes with Qt's own GIF reader (the one the runtime uses) and expects
// every frame back pixel for pixel.
void expectRoundTrip(const std::vector<QImage>& frames, int delay) {
  const QSize size = frames.front().size();
  GifWriter writer(size);
  for (const QImage& frame : frames) writer.addFrame(frame, delay);
  QByteArray bytes = writer.finish();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  EXPECT_EQ(reader.imageCount(), int(frames.size()));
  for (size_t f = 0; f < frames.size(); ++f) {
    const QImage decoded = reader.read().convertToFormat(QImage::Format_RGB32);
    const int delayMs = reader.nextImageDelay();  // the delay after the frame just read
    ASSERT_FALSE(decoded.isNull()) << "frame " << f << ": " << reader.errorString().toStdString();
    ASSERT_EQ(decoded.size(), size);
    EXPECT_EQ(delayMs, delay * 10);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        ASSERT_EQ(decoded.pixel(x, y), frames[f].pixel(x, y))
            << "frame " << f << " pixel " << x << "," << y << " of " << size.width() << "x" << size.height();
  }
}

struct RoundTripCase {
  const char* name;
  QSize size;
  int frames;
  int alphabet;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class GifRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GifRoundTrip, QtReadsBackEveryPixel) {
  const RoundTripCase& c = GetParam();
  expectRoundTrip(paletteFrames(c.size, c.frames, c.alphabet, 42), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GifRoundTrip,
    ::testing::Values(RoundTripCase{"OnePixel", {1, 1}, 1, 256},
                      RoundTripCase{"FlatLongRuns", {640, 480}, 2, 1},
                      RoundTripCase{"TwoSymbols", {333, 71}, 3, 2},
                      // Noise fills the 4096-entry table many times over.
                      RoundTripCase{"NoiseFillsTable", {301, 203}, 2, 256},
                      RoundTripCase{"WideAlphabet", {97, 89}, 1, 40}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// A plain GIF LZW decoder as the format describes it: the reader widens its
// codes when its next free code reaches the current width's limit. Stricter
// than Qt's reader, which stops once the picture is full and never looks at
// the end code: here the end code must come, at the right width, in the last
// byte.
struct LzwResult {
  std::vector<uint8_t> indices;
  bool endCodeInLastByte = false;
  int widenedLastTo = 0;  // the width the last table entry widened the codes to, if it did
  qsizetype endBit = 0;  // the bit after the end code
  std::string error;
};

LzwResult lzwDecode(const QByteArray& data) {
  LzwResult result;
  const int clearCode = 256, endCode = 257;
  std::vector<int> prefix(4096, -1);
  std::vector<uint8_t> suffix(4096, 0);
  for (int i = 0; i < 256; ++i) suffix[size_t(i)] = uint8_t(i);
  auto expand = [&](int code) {
    std::vector<uint8_t> out;
    for (; code >= 0; code = prefix[size_t(code)]) out.push_back(suffix[size_t(code)]);
    return std::vector<uint8_t>(out.rbegin(), out.rend());
  };
  qsizetype bit = 0;
  int width = 9, next = 258, previous = -1;
  while (true) {
    if (bit + width > data.size() * 8) {
      result.error = "ran out of data before the end code";
      return result;
    }
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      code |= ((uint8_t(data[bit / 8]) >> (bit % 8)) & 1) << i;
    if (code == clearCode) {
      width = 9;
      next = 258;
      previous = -1;
      continue;
    }
    if (code == endCode) {
      result.endCodeInLastByte = (bit + 7) / 8 == data.size();
      result.endBit = bit;
      return result;
    }
    std::vector<uint8_t> entry;
    if (previous < 0) {
      if (code >= 256) {
        result.error = "first code after a clear is not a literal";
        return result;
      }
      entry = {uint8_t(code)};
    } else if (code < next) {
      entry = expand(code);
    } else if (code == next) {
      entry = expand(previous);
      entry.push_back(entry.front());
    } else {
      result.error = "code " + std::to_string(code) + " beyond the table (" + std::to_string(next) + ")";
      return result;
    }
    result.indices.insert(result.indices.end(), entry.begin(), entry.end());
    if (previous >= 0 && next < 4096) {
      prefix[size_t(next)] = previous;
      suffix[size_t(next)] = entry.front();
      ++next;
      result.widenedLastTo = 0;
      if (next == (1 << width) && width < 12) result.widenedLastTo = ++width;
    }
    previous = code;
  }
}

// Indices whose neighbouring pairs never repeat (runs of k*d for odd d), so
// the encoder writes exactly one code per index and the length alone sets
// where the last code falls.
std::vector<uint8_t> oneCodePerIndex(int length) {
  std::vector<uint8_t> indices;
  for (int d = 1; int(indices.size()) < length; d += 2)
    for (int k = 0; k < 256 && int(indices.size()) < length; ++k) indices.push_back(uint8_t(k * d));
  return indices;
}

// The reader widens its codes one entry after the writer would, so an end
// code right after a width step must be written at the new width. Only when
// it also ends on a byte boundary does a reader notice a narrow one (it would
// need a bit past the data): that happens after the first table is cleared.
// A narrow end code followed by zero padding otherwise reads the same.
TEST(GifWriter, LzwEndCodeHasTheReadersWidth) {
  const struct {
    int first, last;
    bool noise;
  } windows[] = {{0, 12, false},      {250, 260, false},   {762, 772, false},  {1786, 1796, false},
                 {3834, 3842, false}, {4088, 4098, false}, {5000, 5060, true}, {200, 1200, true}};
  std::set<std::pair<int, bool>> endings;
  for (const auto& window : windows) {
    for (int length = window.first; length <= window.last; length += window.noise ? 97 : 1) {
      std::vector<uint8_t> indices = oneCodePerIndex(length);
      if (window.noise) {
        std::mt19937 random{uint32_t(length)};
        for (uint8_t& index : indices) index = uint8_t(random() % 5);
      }
      const LzwResult decoded = lzwDecode(GifWriter::lzwEncode(indices.data(), length));
      ASSERT_EQ(decoded.error, "") << "length " << length;
      ASSERT_TRUE(decoded.endCodeInLastByte) << "length " << length;
      ASSERT_EQ(decoded.indices, indices) << "length " << length;
      // Whether an end code one bit narrower would have ended exactly on a byte.
      const bool narrowerFillsByte = (decoded.endBit - 1) % 8 == 0;
      if (decoded.widenedLastTo) endings.emplace(decoded.widenedLastTo, narrowerFillsByte);
    }
  }
  // The lengths above do reach every such ending, the telling one included.
  for (const std::pair<int, bool>& ending : {std::pair{10, false}, {11, false}, {12, false}, {10, true}})
    EXPECT_TRUE(endings.count(ending)) << "no case ends after widening to " << ending.first
                                       << (ending.second ? " where a narrower end code fills the byte" : "");
}

TEST(GifWriter, PaletteIndexIsNearestColour) {
  for (int i = 0; i < GifWriter::kPaletteSize; ++i)
    EXPECT_EQ(GifWriter::paletteColor(GifWriter::paletteIndex(GifWriter::paletteColor(i))),
              GifWriter::paletteColor(i));

  auto distance = [](QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
  };
  std::mt19937 random(7);
  for (int n = 0; n < 2000; ++n) {
    const QRgb color = qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
    const int chosen = distance(color, GifWriter::paletteColor(GifWriter::paletteIndex(color)));
    for (int i = 0; i < GifWriter::kPaletteSize; ++i)
      ASSERT_LE(chosen, distance(color, GifWriter::paletteColor(i)))
          << "colour " << std::hex << color << " entry " << std::dec << i;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
