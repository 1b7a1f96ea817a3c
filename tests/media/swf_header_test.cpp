#include "swf_header.h"

#include "swf_fixture.h"

#include <gtest/gtest.h>

namespace media {
namespace {

using test::compressedSwf;
using test::swfMovie;

TEST(SwfHeaderTest, TheStageSizeComesFromStoredAndCompressedHeaders) {
  const QByteArray stored = swfMovie("FWS", 15, 11000, 8000);
  struct Case {
    const char* name;
    QByteArray movie;
    QSize size;
  };
  QByteArray zws = stored;
  zws.replace(0, 3, "ZWS");  // any other signature is read as stored
  const Case cases[] = {
      {"FWS", stored, {550, 400}},
      {"CWS", compressedSwf(stored), {550, 400}},
      {"ZWS", zws, {550, 400}},
      {"twips cut down", swfMovie("FWS", 16, 20019, 39), {1000, 1}},
      {"Nbits 30", swfMovie("FWS", 30, 20 * 640, 20 * 480), {640, 480}},
      {"Nbits 0", swfMovie("FWS", 0, 0, 0), {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(SwfHeader::naturalSize(c.movie), c.size) << c.name;
}

// Damaged headers give no size, and nothing is read past the movie's end
// (the sanitizers watch the reads).
TEST(SwfHeaderTest, DamagedHeadersGiveZeroByZero) {
  const QByteArray stored = swfMovie("FWS", 15, 11000, 8000);
  QByteArray garbage = QByteArray("CWS") + stored.mid(3, 5) + QByteArray(40, '\x5a');
  const QByteArray cases[] = {
      {},
      QByteArray("FWS"),
      stored.left(8),
      stored.left(12),  // the RECT needs 9 bytes after byte 8
      swfMovie("FWS", 31, 11000, 8000),
      garbage,
      compressedSwf(stored).left(10),
  };
  int index = 0;
  for (const QByteArray& movie : cases) EXPECT_EQ(SwfHeader::naturalSize(movie), QSize(0, 0)) << "case " << index++;
}

TEST(SwfHeaderTest, OnlyTheRectIsInflated) {
  // Megabytes of body compress to a few kilobytes; only 17 bytes come out.
  const QByteArray movie = compressedSwf(swfMovie("FWS", 15, 11000, 8000), QByteArray(8 << 20, '\0'));
  EXPECT_EQ(SwfHeader::rectBytes(movie).size(), SwfHeader::kRectBytes);
  EXPECT_EQ(SwfHeader::naturalSize(movie), QSize(550, 400));
}

TEST(SwfHeaderTest, SizesLargerThanTheScreenAreFittedToIt) {
  const QSize screen(1024, 768);
  EXPECT_EQ(SwfHeader::clampedToScreen({550, 400}, screen), QSize(550, 400));
  EXPECT_EQ(SwfHeader::clampedToScreen({1024, 768}, screen), QSize(1024, 768));
  EXPECT_EQ(SwfHeader::clampedToScreen({3072, 1024}, screen), QSize(1024, 341));
  EXPECT_EQ(SwfHeader::clampedToScreen({53687091, 10}, screen), QSize(1024, 0));
}

}  // namespace
}  // namespace media
