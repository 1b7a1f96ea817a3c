#include "package_checks.h"

#include "bmp_header.h"
#include "movie_kind.h"
#include "picture_decoder.h"
#include "windows1252.h"

#include <QFile>
#include <QFileInfo>

using namespace package;

namespace {

// The highest effect number; 0 is a change without a transition.
constexpr int kLastEffect = 120;

struct Range {
  int low;
  int high;
  int alsoAllowed;  // a value with a meaning of its own outside the range (-1 "use the setting")
  bool hasAlso;
};

// Judges the fields a manifest gave (all of them without a list).
class Judge {
 public:
  explicit Judge(const QSet<QString>* given) : given_(given) {}

  std::optional<QString> range(const QString& field, int value, Range range) const {
    if (!judged(field) || (value >= range.low && value <= range.high)) return std::nullopt;
    if (range.hasAlso && value == range.alsoAllowed) return std::nullopt;
    QString allowed = QStringLiteral("%1 to %2").arg(range.low).arg(range.high);
    if (range.hasAlso) allowed = QStringLiteral("%1, or %2").arg(allowed).arg(range.alsoAllowed);
    return QStringLiteral("%1 is %2; it must be %3").arg(field).arg(value).arg(allowed);
  }

  std::optional<QString> effectSet(const QString& field, const QByteArray& effects) const {
    if (!judged(field)) return std::nullopt;
    for (char c : effects) {
      const int code = static_cast<unsigned char>(c);
      if (code > kLastEffect) {
        return QStringLiteral("%1 holds effect %2; effect numbers run from 0 to %3").arg(field).arg(code).arg(kLastEffect);
      }
    }
    return std::nullopt;
  }

 private:
  bool judged(const QString& field) const { return !given_ || given_->contains(field); }
  const QSet<QString>* given_;
};

constexpr Range kSeconds{1, 1000, 0, false};
constexpr Range kSpeed{1, 10, 0, false};
constexpr Range kSizeMode{0, 6, 0, false};
constexpr Range kPosition{0, 6, 0, false};
constexpr Range kDisplayOrder{0, 2, 0, false};
// Item fields: -1 hands the choice to the user's setting.
constexpr Range kItemSpeed{1, 10, -1, true};
constexpr Range kItemSizeMode{0, 6, -1, true};
// An item's own duration: -1 the setting, -2 (videos) not watching for the end.
constexpr Range kItemDuration{-2, 1000, 0, false};

std::optional<QString> itemError(const Judge& judge, const PackageBuilder::Item& item, int index) {
  const QString at = QStringLiteral("items[%1].").arg(index);
  const TSaverItem& r = item.record;
  if (auto e = judge.range(at + "LabelPosition", r.LabelPosition, kPosition)) return e;
  if (auto e = judge.range(at + "SizeMode", r.SizeMode, kItemSizeMode)) return e;
  if (auto e = judge.range(at + "EffectSpeed", r.EffectSpeed, kItemSpeed)) return e;
  if (auto e = judge.range(at + "Duration", r.Duration, kItemDuration)) return e;
  return judge.effectSet(at + "Effects", r.Effects);
}

// The source's first `limit` bytes; all of them when `limit` is negative.
QByteArray sourceBytes(const BlockSource& source, qint64 limit) {
  if (source.file.isEmpty()) return limit < 0 ? source.bytes : source.bytes.left(limit);
  QFile file(source.file);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return limit < 0 ? file.readAll() : file.read(limit);
}

bool isBitmap(const BlockSource& source) {
  return slideshow::checkedBmpSize(sourceBytes(source, -1)).has_value();
}

bool isEmpty(const BlockSource& source) { return source.file.isEmpty() && source.bytes.isEmpty(); }

// Enough of a picture for its size to be read: a JPEG's Exif block comes
// before its frame header and may take 64 KiB.
constexpr qint64 kPictureHead = 256 * 1024;

}  // namespace

std::optional<QString> PackageChecks::rangeError(const PackageBuilder& builder, const QSet<QString>* given) {
  const Judge judge(given);
  const PackageHeader& h = builder.header;
  if (auto e = judge.range("header.DefaultSeconds", h.DefaultSeconds, kSeconds)) return e;
  if (auto e = judge.range("header.DefaultEffectSpeed", h.DefaultEffectSpeed, kSpeed)) return e;
  if (auto e = judge.range("header.DefaultStretch", h.DefaultStretch, kSizeMode)) return e;
  if (auto e = judge.range("header.DefaultDisplayOrder", h.DefaultDisplayOrder, kDisplayOrder)) return e;
  if (auto e = judge.range("header.LogoPosition", h.LogoPosition, kPosition)) return e;
  if (auto e = judge.range("header.RssBoxPosition", h.RssBoxPosition, kPosition)) return e;
  if (auto e = judge.effectSet("texts.17", builder.texts[17])) return e;
  for (size_t i = 0; i < builder.items.size(); ++i) {
    if (auto e = itemError(judge, builder.items[i], int(i))) return e;
  }
  return std::nullopt;
}

std::optional<QString> PackageChecks::bitmapError(const PackageBuilder& builder) {
  if (!isEmpty(builder.preview) && !isBitmap(builder.preview)) return QStringLiteral("the preview is not a BMP picture");
  if (!isEmpty(builder.banner) && !isBitmap(builder.banner)) return QStringLiteral("the banner is not a BMP picture");
  return std::nullopt;
}

bool PackageChecks::isShowablePicture(const QByteArray& bytes, const QByteArray& ext) {
  return slideshow::peekPictureSize(bytes, ext).has_value();
}

QStringList PackageChecks::undecodableItems(const PackageBuilder& builder) {
  QStringList lines;
  for (size_t i = 0; i < builder.items.size(); ++i) {
    const PackageBuilder::Item& item = builder.items[i];
    // Videos and Flash movies go to their own players, which judge them when they play.
    if (slideshow::movieKindOf(item.record.Ext) != slideshow::MovieKind::None) continue;
    QByteArray bytes = sourceBytes(item.data, kPictureHead);
    if (slideshow::pictureKindOf(bytes, item.record.Ext) == slideshow::PictureKind::Bmp) {
      bytes = sourceBytes(item.data, -1);
    }
    if (isShowablePicture(bytes, item.record.Ext)) continue;
    const QString name = item.data.file.isEmpty() ? QString() : QFileInfo(item.data.file).fileName();
    lines << QStringLiteral("item %1%2 is not a picture the runtime can show")
                 .arg(i)
                 .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
  }
  return lines;
}
