#include "picture_folder.h"

#include "package_checks.h"
#include "picture_decoder.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace package;
using slideshow::PictureKind;

namespace {

// Enough for most pictures' size to be read; a JPEG whose Exif block (up to
// 64 KiB) pushes its frame header further is read again whole.
constexpr qint64 kHeadSize = 16 * 1024;

bool at(const QByteArray& bytes, int offset, QByteArrayView what) {
  return bytes.size() >= offset + what.size() && QByteArrayView(bytes).sliced(offset, what.size()) == what;
}

// The video containers the runtime's player takes, by their first bytes.
QByteArray videoType(const QByteArray& head) {
  if (at(head, 4, "ftyp")) {
    const QByteArray brand = head.mid(8, 4);
    // HEIF and AVIF stills share the box: they are pictures, not videos.
    static const QList<QByteArray> stills = {"heic", "heix", "hevc", "mif1", "msf1", "avif", "avis"};
    if (stills.contains(brand)) return {};
    return brand == "qt  " ? ".mov" : ".mp4";
  }
  if (at(head, 0, "\x1A\x45\xDF\xA3")) return head.left(64).contains("webm") ? ".webm" : ".mkv";
  if (at(head, 0, "RIFF") && at(head, 8, "AVI ")) return ".avi";
  if (at(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11")) return ".wmv";
  if (at(head, 0, QByteArrayView("\x00\x00\x01\xBA", 4))) return ".mpg";
  return {};
}

QByteArray pictureExtension(const QByteArray& head) {
  switch (slideshow::pictureKindForBytes(head).value_or(PictureKind::Other)) {
    case PictureKind::Jpeg: return ".jpg";
    case PictureKind::Png: return ".png";
    case PictureKind::Gif: return ".gif";
    case PictureKind::Bmp: return ".bmp";
    case PictureKind::Heif: return ".heic";
    case PictureKind::Avif: return ".avif";
    case PictureKind::JpegXl: return ".jxl";
    case PictureKind::Other: break;
  }
  return at(head, 0, "RIFF") ? ".webp" : ".tif";
}

// Names without case, runs of digits by their value: 2.jpg before 10.jpg, the
// same in every locale.
int compareNames(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype endA = i, endB = j;
      while (endA < a.size() && a[endA] == u'0') ++endA;
      while (endB < b.size() && b[endB] == u'0') ++endB;
      qsizetype startA = endA, startB = endB;
      while (endA < a.size() && a[endA].isDigit()) ++endA;
      while (endB < b.size() && b[endB].isDigit()) ++endB;
      if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
      if (const int byDigits = QStringView(a).sliced(startA, endA - startA).compare(QStringView(b).sliced(startB, endB - startB))) {
        return byDigits;
      }
      i = endA;
      j = endB;
      continue;
    }
    const char16_t x = a[i].toCaseFolded().unicode(), y = b[j].toCaseFolded().unicode();
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return a.compare(b);
}

void collect(const QString& folder, std::vector<QString>& files) {
  QDir dir(folder);
  QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
  std::sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
    return compareNames(a.fileName(), b.fileName()) < 0;
  });
  for (const QFileInfo& entry : entries) {
    // A link back up the tree would never end.
    if (entry.isSymLink() && entry.isDir()) continue;
    if (entry.isDir()) {
      collect(entry.filePath(), files);
    } else {
      files.push_back(entry.filePath());
    }
  }
}

}  // namespace

QByteArray PictureFolder::showableType(const QByteArray& head, const std::function<QByteArray()>& wholeFile) {
  if (const QByteArray video = videoType(head); !video.isEmpty()) return video;
  const auto kind = slideshow::pictureKindForBytes(head);
  if (!kind) return {};
  const QByteArray ext = pictureExtension(head);
  // A bitmap is judged with all its rows; the other formats by their header.
  if (*kind != PictureKind::Bmp && PackageChecks::isShowablePicture(head, ext)) return ext;
  return PackageChecks::isShowablePicture(wholeFile(), ext) ? ext : QByteArray();
}

std::vector<PictureFolder::Media> PictureFolder::scan(const QStringList& folders, int* skipped, QString* error) {
  std::vector<QString> files;
  for (const QString& folder : folders) {
    if (!QFileInfo(folder).isDir()) {
      *error = QStringLiteral("%1 is not a folder").arg(folder);
      return {};
    }
    collect(folder, files);
  }
  std::vector<Media> media;
  *skipped = 0;
  for (const QString& path : files) {
    QFile file(path);
    QByteArray type;
    if (file.open(QIODevice::ReadOnly)) {
      type = showableType(file.read(kHeadSize), [&] {
        file.seek(0);
        return file.readAll();
      });
    }
    if (type.isEmpty()) {
      ++*skipped;
      continue;
    }
    media.push_back({path, type});
  }
  return media;
}

QByteArray PictureFolder::gentleEffects() {
  // Crossfade, fade to black and the four soft-edged wipes.
  return QByteArray("\x73\x74\x75\x76\x77\x78");
}

PackageBuilder PictureFolder::build(const std::vector<Media>& media, const Options& options) {
  PackageBuilder builder;
  PackageHeader& h = builder.header;
  h.DefaultSeconds = options.seconds;
  h.DefaultDisplayOrder = 1;  // random
  h.DefaultStretch = 0;       // fit to the screen, centred
  h.DefaultEffectSpeed = 4;
  h.DefaultLoop = true;
  h.DefaultExitMouseMove = true;
  h.DefaultExitMouseButton = true;
  h.DefaultExitKeyboard = true;
  h.DefaultExitESC = true;
  h.AllowStandAlone = true;
  h.WallpaperKey = true;
  h.LogoPosition = 4;
  h.RssBoxPosition = 6;
  h.RssFontColor = 0xFFFFFF;
  h.RssFontSize = 12;
  builder.texts[0] = toWindows1252(options.name);
  builder.texts[17] = gentleEffects();
  for (const Media& file : media) {
    PackageBuilder::Item item;
    item.record.Ext = file.ext;
    // A caption added later shows white with a shadow at the bottom left, not
    // black on a black box.
    item.record.LabelPosition = 3;
    item.record.LabelX = 20;
    item.record.LabelY = 20;
    item.record.FontColor = 0xFFFFFF;
    item.record.LabelTransparent = 1;
    item.record.LabelAntialiased = 1;
    item.record.LabelShadow = 1;
    item.data.file = file.path;  // stored as is: photos and videos are compressed already
    builder.items.push_back(item);
  }
  return builder;
}
