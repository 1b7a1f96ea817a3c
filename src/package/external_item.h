#pragma once

#include "saver_package.h"

#include <QString>

#include <cstdint>

namespace package {

// Appends one item built from text settings (keywords, "#RRGGBB" colours,
// decimal numbers) to package.items and package.extraItems, and grows
// package.header.ItemCount. Used for downloaded media.
void AddExternalItem(SaverPackage& package, const QString& fullPath, const QString& extension,
                     const QString& positionKeyword, const QString& sizeKeyword, bool bold, bool italic,
                     const QString& fontSizeText, const QString& fontName, bool shadow, bool antialiased,
                     bool transparent, const QString& backColorText, const QString& labelYText,
                     const QString& labelXText, const QString& fontColorText,
                     const QString& labelPositionKeyword, const QString& caption);

// The rules AddExternalItem applies, one per field.
// "top-left" 0 ... "center" 6 (trimmed, any case); anything else 3 (bottom-left).
int32_t labelPositionFromKeyword(const QString& keyword);
// Characters 2-3, 4-5, 6-7 as red, green, blue (the first is skipped) ->
// 0x00BBGGRR; white (0xFFFFFF) when they are missing or not hexadecimal.
int32_t colorFromText(const QString& text);
// A decimal distance within 0..1000; 50 otherwise.
int32_t labelDistanceFromText(const QString& text);
// "fit" 0, "stretch" 1, "none" 2/3, "fitbig" 4/5 (3 and 5 with the position
// keyword "random"), any case; anything else -1 (the setting decides).
int32_t sizeModeFromKeywords(const QString& sizeKeyword, const QString& positionKeyword);

// The extension of a file path with its dot (".jpg"), taken after the last
// path separator; empty when there is none.
QString externalFileExtension(const QString& path);

}  // namespace package
