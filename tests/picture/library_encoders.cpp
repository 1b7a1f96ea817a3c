/*
 * Makes test pictures in formats that outside command-line encoders write. An image is saved as a
 * PNG in memory, passed to the tool through files in a temporary directory, and the tool's output
 * is read back as bytes. Each failure on the way gives an empty array, so callers must check for
 * that before decoding.
 */
#include "library_encoders.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace fixtures {

// The directory and both files go when this returns, so the output is read whole into memory
// first.
QByteArray encodeFileWithTool(const QString& tool, const QByteArray& bytes, const QString& inputSuffix,
                              const QStringList& args, const QString& suffix) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString input = dir.filePath(QStringLiteral("in.") + inputSuffix);
  const QString output = dir.filePath(QStringLiteral("out.") + suffix);
  QFile in(input);
  if (!in.open(QIODevice::WriteOnly) || in.write(bytes) != bytes.size()) return {};
  // Closing flushes the input to disk before the tool opens it.
  in.close();
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // heif-enc names its output with -o; the others take it after the input.
  const QStringList files = tool == QLatin1String("heif-enc") ? QStringList{"-o", output, input} : QStringList{input, output};
  process.start(tool, args + files);
  // A tool that is not installed, runs past 60 seconds, crashes or exits with an error ends here.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray encodeWithTool(const QString& tool, const QImage& image, const QStringList& args, const QString& suffix,
                          bool sixteenBits) {
  // The PNG takes its depth and alpha from this format, so the 64-bit ones give the tool 16 bits a
  // channel.
  const QImage source = image.convertToFormat(sixteenBits ? (image.hasAlphaChannel() ? QImage::Format_RGBA64
                                                                                     : QImage::Format_RGBX64)
                                                          : image.format());
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !source.save(&buffer, "PNG")) return {};
  return encodeFileWithTool(tool, png, QStringLiteral("png"), args, suffix);
}

// Four different colours make a turn or mirror visible. At odd sizes the right and bottom parts
// are larger: 37 x 23 splits at x = 18 and y = 11.
QImage quadrants(QSize size, bool translucent) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const bool right = x >= size.width() / 2;
      const bool bottom = y >= size.height() / 2;
      QRgb colour = bottom ? (right ? 0xFFFFFFFF : 0xFF0000FF) : (right ? 0xFF00FF00 : 0xFFFF0000);
      if (translucent && !right) colour = 0x00000000;
      image.setPixel(x, y, colour);
    }
  }
  return translucent ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace fixtures
