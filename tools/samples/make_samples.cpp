// make_samples: writes the demo's pictures and the manifest that packs them.
//
//   make_samples [--tiny] OUTDIR
//
// Six pictures of different sizes and formats (JPEG, PNG, BMP, an animated
// GIF), a preview and a banner BMP, a logo, a backdrop and OUTDIR/manifest.json.
// --tiny writes the same set at a few pixels each: seeds for the fuzzers.
// The output depends only on the arguments.

#include "gif_writer.h"
#include "sample_painter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

struct PictureSpec {
  const char* file;
  const char* title;
  QSize size;
  int hue;
  SamplePainter::Pattern pattern;
  bool roundCorners;
  bool compress;
};

const PictureSpec kPictures[] = {
    {"01-sunrise.jpg", "Sunrise", {1920, 1080}, 20, SamplePainter::Pattern::Bubbles, false, false},
    {"02-waves.png", "Waves", {1280, 960}, 180, SamplePainter::Pattern::Waves, false, true},
    {"03-tiles.bmp", "Tiles", {1024, 768}, 260, SamplePainter::Pattern::Tiles, false, true},
    {"04-large.jpg", "Large photo", {4000, 3000}, 100, SamplePainter::Pattern::Waves, false, false},
    {"05-portrait.png", "Portrait", {720, 1080}, 320, SamplePainter::Pattern::Bubbles, true, false},
};
constexpr int kAnimationNumber = 6;
const char* const kAnimationFile = "06-spinner.gif";
constexpr QSize kAnimationSize(480, 360);
constexpr int kAnimationFrames = 12;
constexpr int kAnimationDelay = 8;  // hundredths of a second

QString formatName(const QString& file) {
  const QString ext = file.section(QLatin1Char('.'), -1).toUpper();
  return ext == QLatin1String("JPG") ? QStringLiteral("JPEG") : ext;
}

bool writeImage(const QImage& image, const QString& path, QString* error) {
  QImageWriter writer(path);
  writer.setFormat(path.section(QLatin1Char('.'), -1).toLatin1());
  writer.setQuality(90);
  if (!writer.write(image)) {
    *error = path + QStringLiteral(": ") + writer.errorString();
    return false;
  }
  return true;
}

// The captions sit at the bottom right, away from the logo (top left) and
// from the size written into each picture (bottom left): smoothed white
// text with a shadow on a dark box. Colours are 0x00BBGGRR.
QJsonObject captionStyle() {
  return QJsonObject{{"LabelPosition", 4},     {"LabelX", 24},         {"LabelY", 24},
                     {"FontColor", 0xFFFFFF}, {"LabelBackColor", 0x402818}, {"FontSize", 16},
                     {"LabelAntialiased", 1}, {"LabelShadow", 1}};
}

QSize tinySize(QSize size, bool tiny) {
  if (!tiny) return size;
  return size.width() >= size.height() ? QSize(16, 12) : QSize(12, 16);
}

}  // namespace

int main(int argc, char** argv) {
  // Only images are drawn; no window is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QStringList args = app.arguments().mid(1);
  const bool tiny = args.removeAll(QStringLiteral("--tiny")) > 0;
  if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "usage: make_samples [--tiny] OUTDIR\n");
    return 2;
  }
  const QDir out(args.first());
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "make_samples: cannot create %s\n", qPrintable(out.path()));
    return 1;
  }

  SamplePainter painter;
  QString error;
  QJsonArray items;
  int number = 1;
  for (const PictureSpec& spec : kPictures) {
    const QString file = QString::fromLatin1(spec.file);
    const QSize size = tinySize(spec.size, tiny);
    const QString label = QStringLiteral("%1 x %2 %3").arg(size.width()).arg(size.height()).arg(formatName(file));
    const QImage image = painter.picture(size, number, spec.hue, spec.pattern, label, spec.roundCorners);
    if (!writeImage(image, out.filePath(file), &error)) {
      std::fprintf(stderr, "make_samples: %s\n", qPrintable(error));
      return 1;
    }
    QJsonObject item = captionStyle();
    item.insert("file", file);
    item.insert("compress", spec.compress);
    item.insert("Caption", QStringLiteral("%1 - %2").arg(QLatin1String(spec.title), label));
    items.append(item);
    ++number;
  }

  const QSize animationSize = tinySize(kAnimationSize, tiny);
  const int frames = tiny ? 2 : kAnimationFrames;
  GifWriter gif(animationSize);
  for (int frame = 0; frame < frames; ++frame)
    gif.addFrame(painter.animationFrame(animationSize, kAnimationNumber, frame, frames), kAnimationDelay);
  if (!gif.save(out.filePath(QLatin1String(kAnimationFile)))) {
    std::fprintf(stderr, "make_samples: cannot write %s\n", qPrintable(out.filePath(QLatin1String(kAnimationFile))));
    return 1;
  }
  QJsonObject animation = captionStyle();
  animation.insert("file", QLatin1String(kAnimationFile));
  animation.insert("compress", true);
  animation.insert("Caption", QStringLiteral("Spinner - %1 x %2 animated GIF")
                                  .arg(animationSize.width())
                                  .arg(animationSize.height()));
  items.append(animation);

  const QString title = QStringLiteral("Demo Saver");
  const struct {
    const char* file;
    QImage image;
  } extras[] = {
      {"preview.bmp", painter.preview(tiny ? QSize(8, 6) : QSize(152, 112), title)},
      {"banner.bmp", painter.banner(tiny ? QSize(16, 4) : QSize(400, 60), title)},
      {"logo.png", painter.logo(tiny ? QSize(8, 4) : QSize(220, 64), QStringLiteral("Saverkit"))},
      {"backdrop.jpg", painter.backdrop(tiny ? QSize(8, 8) : QSize(640, 360))},
  };
  for (const auto& extra : extras) {
    if (!writeImage(extra.image, out.filePath(QLatin1String(extra.file)), &error)) {
      std::fprintf(stderr, "make_samples: %s\n", qPrintable(error));
      return 1;
    }
  }

  const QJsonObject header{{"DefaultSeconds", 3},       {"AllowStandAlone", true},
                           {"BackColor", 0},            {"DefaultExitESC", true},
                           {"DefaultExitKeyboard", true}, {"DefaultExitMouseButton", true},
                           {"DefaultEffectSpeed", 8}};
  // The default effect set (one character per effect, its code the effect
  // number): a few slides and wipes, so the demo shows its transitions.
  QString effects;
  for (const int effect : {5, 9, 14, 23, 33, 43, 61, 65}) effects.append(QChar(effect));
  const QJsonObject texts{{"0", title},
                          {"1", QStringLiteral("A demonstration saver built from generated pictures.")},
                          {"2", QStringLiteral("https://example.org")},
                          {"17", effects}};
  const QJsonObject manifest{{"header", header},         {"texts", texts},
                             {"items", items},           {"preview", "preview.bmp"},
                             {"banner", "banner.bmp"},   {"logo", "logo.png"},
                             {"backImage", "backdrop.jpg"}};
  QFile file(out.filePath(QStringLiteral("manifest.json")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented)) < 0 || !file.flush()) {
    std::fprintf(stderr, "make_samples: cannot write %s\n", qPrintable(file.fileName()));
    return 1;
  }
  std::printf("make_samples: %d pictures and manifest.json in %s\n", int(items.size()),
              qPrintable(QDir::toNativeSeparators(out.absolutePath())));
  return 0;
}
