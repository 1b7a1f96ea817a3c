#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace fixtures {

// The picture encoded by one of the format libraries' own command-line
// encoders (heif-enc, avifenc, cjxl): saved as a PNG (16 bits a sample with
// `sixteenBits`), passed as `tool ARGS... INPUT OUTPUT` (`heif-enc ARGS... -o OUTPUT INPUT`)
// and read back. Empty
// when the tool is missing or fails.
QByteArray encodeWithTool(const QString& tool, const QImage& image, const QStringList& args, const QString& suffix,
                          bool sixteenBits = false);

// The same for a file given as bytes, such as a JPEG with its own Exif
// segment, saved as in.`inputSuffix`.
QByteArray encodeFileWithTool(const QString& tool, const QByteArray& input, const QString& inputSuffix,
                              const QStringList& args, const QString& suffix);

// Four quadrants: red top left, green top right, blue bottom left, white
// bottom right; with `translucent` the left half is fully transparent.
QImage quadrants(QSize size, bool translucent = false);

}  // namespace fixtures
