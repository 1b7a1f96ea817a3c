/*
 * Turns text settings into one item record and appends it to a package held in memory. The small
 * converters map keywords, colours and numbers to the integers the record stores, and each answers
 * unusable text with a fixed fallback, so AddExternalItem has no failure path. The finished record
 * goes to package.items and its file path to package.extraItems, and the header count grows in the
 * same call.
 */
#include "external_item.h"

#include "windows1252.h"

#include <algorithm>
#include <optional>

namespace package {
namespace {

constexpr qsizetype kShortStringCapacity = 250;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kDefaultLabelDistance = 50;

int hexDigit(QChar ch) {
  const char16_t u = ch.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The whole trimmed text must be a number: " 12 " gives 12, while "12px", an empty text or a value
// beyond int gives nullopt. Each caller picks its own fallback.
std::optional<int32_t> decimal(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

int32_t labelPositionFromKeyword(const QString& keyword) {
  const QString k = keyword.trimmed().toLower();
  if (k == QLatin1String("top-left")) return 0;
  if (k == QLatin1String("top-right")) return 1;
  if (k == QLatin1String("top-center")) return 2;
  if (k == QLatin1String("bottom-left")) return 3;
  if (k == QLatin1String("bottom-right")) return 4;
  if (k == QLatin1String("bottom-center")) return 5;
  if (k == QLatin1String("center")) return 6;
  return 3;
}

int32_t colorFromText(const QString& text) {
  // The last digit read below is at index 6, so seven characters are the minimum; anything after
  // them is ignored.
  if (text.size() < 7) return kWhite;
  int32_t color = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const int high = hexDigit(text.at(1 + 2 * channel));
    const int low = hexDigit(text.at(2 + 2 * channel));
    if (high < 0 || low < 0) return kWhite;
    // "#FF8000" adds 0xFF, then 0x80 << 8, then 0, which gives 0x0080FF.
    color |= (high * 16 + low) << (8 * channel);  // red lowest: 0x00BBGGRR
  }
  return color;
}

int32_t labelDistanceFromText(const QString& text) {
  const int32_t value = decimal(text).value_or(kDefaultLabelDistance);
  // A number out of range is replaced, not clamped: "1000" stays 1000, but "1001" and "-1" both
  // become 50.
  return value < 0 || value > 1000 ? kDefaultLabelDistance : value;
}

// The keywords are not trimmed here, unlike label positions, so " fit" gives -1.
int32_t sizeModeFromKeywords(const QString& sizeKeyword, const QString& positionKeyword) {
  const QString size = sizeKeyword.toLower();
  const bool random = positionKeyword.toLower() == QLatin1String("random");
  if (size == QLatin1String("fit")) return 0;
  if (size == QLatin1String("stretch")) return 1;
  if (size == QLatin1String("none")) return random ? 3 : 2;
  if (size == QLatin1String("fitbig")) return random ? 5 : 4;
  return -1;
}

QString externalFileExtension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  // A dot before the last separator belongs to a directory name: in "a.b/c" the dot is at 1 and
  // the separator at 3, so the result is empty.
  if (dot < 0 || dot < separator) return {};
  return path.mid(dot);
}

void AddExternalItem(SaverPackage& package, const QString& fullPath, const QString& extension,
                     const QString& positionKeyword, const QString& sizeKeyword, bool bold, bool italic,
                     const QString& fontSizeText, const QString& fontName, bool shadow, bool antialiased,
                     bool transparent, const QString& backColorText, const QString& labelYText,
                     const QString& labelXText, const QString& fontColorText,
                     const QString& labelPositionKeyword, const QString& caption) {
  TSaverItem item;
  // The item's bytes stay in the file named by fullPath, so the record describes no block of the
  // package.
  item.DataOffset = 0;
  item.DataSize = 0;
  item.PackedSize = 0;
  item.Ext = toWindows1252(extension.left(5));
  item.LabelPosition = labelPositionFromKeyword(labelPositionKeyword);
  item.FontColor = colorFromText(fontColorText);
  item.LabelX = labelDistanceFromText(labelXText);
  item.LabelY = labelDistanceFromText(labelYText);
  item.LabelBackColor = colorFromText(backColorText);
  // The cut comes before the conversion, so the limit counts QString characters.
  item.FontName = toWindows1252(fontName.left(kShortStringCapacity));
  item.FontSize = decimal(fontSizeText).value_or(-1);
  // The styles are separate bits: bold alone gives 2, italic alone 4, both 6.
  item.FontStyle = (italic ? 4 : 0) + (bold ? 2 : 0);
  item.Caption = toWindows1252(caption.left(kShortStringCapacity));
  item.LabelTransparent = transparent ? 1 : 0;
  item.LabelAntialiased = antialiased ? 1 : 0;
  item.LabelShadow = shadow ? 1 : 0;
  item.SizeMode = sizeModeFromKeywords(sizeKeyword, positionKeyword);
  item.Duration = -1;
  item.MaskIndex = -1;
  item.EnterSoundIndex = -1;
  item.EffectSpeed = -1;
  item.ImageFlags = 0;
  item.Effects.clear();

  package.items.push_back(std::move(item));
  package.extraItems.push_back(TExtraIMGData{fullPath});
  // Raised together with package.items, so a count that matched the list before the call still
  // matches it afterwards.
  ++package.header.ItemCount;
}

}  // namespace package
