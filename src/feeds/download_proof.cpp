#include "download_proof.h"

#include "movie_kind.h"
#include "picture_decoder.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace feeds {

namespace {

std::optional<QString> notAPicture(const QString& why) { return QStringLiteral("not a picture: ") + why; }

}  // namespace

std::optional<QString> DownloadProof::refusal(const QString& path, const QString& fileName,
                                              const slideshow::PictureBudget& budget) {
  const QByteArray ext = QFileInfo(fileName).suffix().prepend(QLatin1Char('.')).toUtf8();
  if (slideshow::movieKindOf(ext) != slideshow::MovieKind::None) return std::nullopt;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the download is missing");
  const qint64 size = file.size();
  if (size <= 0) return QStringLiteral("empty download");
  if (size > kMaxBytes) return QStringLiteral("larger than %1 MiB").arg(kMaxBytes >> 20);
  // Mapped, not read: the decoders only look at the bytes, and a large
  // download is not held in memory a second time.
  QByteArray bytes;
  if (uchar* mapped = file.map(0, size)) {
    bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
  } else {
    bytes = file.readAll();
    if (bytes.size() != size) return QStringLiteral("the download cannot be read");
  }

  // The header's size is read without a pixel limit, so that a picture
  // over the budget is told apart from one without a readable size.
  slideshow::PictureBudget unlimited = budget;
  unlimited.pixels = std::numeric_limits<qint64>::max();
  const std::optional<QSize> pictureSize = slideshow::peekPictureSize(bytes, ext, unlimited);
  if (!pictureSize) return notAPicture(QStringLiteral("no picture size in its header"));
  if (!slideshow::withinPictureBudget(*pictureSize, budget)) {
    return notAPicture(QStringLiteral("%1 x %2 is over the picture budget")
                           .arg(pictureSize->width())
                           .arg(pictureSize->height()));
  }
  const auto decoded = slideshow::decodePicture(bytes, ext, kCoverSize, 0, budget);
  if (!decoded) return notAPicture(QStringLiteral("cannot be decoded"));
  if (decoded->frameCount > 1 && !slideshow::gifWithinBudget(bytes, decoded->frameCount, budget)) {
    return notAPicture(QStringLiteral("its %1 frames are over the picture budget").arg(decoded->frameCount));
  }
  return std::nullopt;
}

}  // namespace feeds
