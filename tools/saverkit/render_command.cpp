/*
 * Renders one item of a package to an image file without running the show. The command line
 * becomes a RenderRequest; renderFrame reads the package, composes background, picture, logo and
 * caption, moves into the slide's animation if asked, and puts the clock and calendar on top;
 * writeFrame saves the result in the format its suffix names. One seeded Random passes through the
 * background, composition, animation and overlay steps in turn. Their order is therefore part of
 * the result: an added or moved draw can change the frame for the same seed.
 */
#include "render_command.h"

#include "command_line.h"

#include "background_builder.h"
#include "extraction.h"
#include "frame_composer.h"
#include "offline_slide.h"
#include "overlay_component.h"
#include "overlay_layers.h"
#include "package_reader.h"
#include "picture_decoder.h"
#include "random.h"
#include "slide_timing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>

#include <memory>

using namespace package;
using namespace slideshow;

namespace {

// Drawing text needs a QGuiApplication; a render needs no display, so the
// platform defaults to "offscreen". A process that already has an
// application keeps it.
class GuiApplicationScope {
 public:
  GuiApplicationScope() {
    if (QCoreApplication::instance()) return;
    // Set before the application is constructed, since Qt picks its platform plugin there. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }

 private:
  // QGuiApplication keeps referring to argc and argv for its whole life, so they are members,
  // declared before app_ and therefore destroyed after it.
  int argc_ = 1;
  char name_[9] = "saverkit";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// "800x600" gives 800 by 600; "800", "800x600x2", "0x600" and "800X600" give nothing.
std::optional<QSize> parseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2) return std::nullopt;
  bool widthOk = false, heightOk = false;
  const int width = parts[0].toInt(&widthOk);
  const int height = parts[1].toInt(&heightOk);
  if (!widthOk || !heightOk || width < 1 || height < 1 || width > kMaxRenderSide || height > kMaxRenderSide) {
    return std::nullopt;
  }
  return QSize(width, height);
}

// Returning nullopt_t lets a function with any optional result report and leave in one statement.
std::nullopt_t fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return std::nullopt;
}

// The package's background picture at full size; none when it has none or
// when it cannot be read or decoded (the gradient then shows alone).
QImage backgroundPicture(const SaverPackage& package, QRgb colour1) {
  if (package.header.BackImageSize <= 0) return {};
  const auto bytes = readBlock(package, package.backImageBlock());
  if (!bytes) return {};
  const auto decoded = decodePicture(*bytes, package.header.BackImageExt, QSize(), colour1);
  return decoded ? decoded->image : QImage();
}

// BackFromDesktop copies the desktop; a render has none and takes black.
QImage blackDesktop(int /*screen*/, QSize size) {
  QImage desktop(size, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  desktop.fill(Qt::black);
  return desktop;
}

// The clock and the calendar over the frame, as the first screen shows them
// at the request's moment (on a render, --at does not move the wall clock).
QImage withAnimatedOverlays(QImage frame, const SaverPackage& package, const RenderRequest& request,
                            platform::Random& random) {
  const UserSettings settings = settingsDefaults(package.header, QByteArray());
  // The moment is read once and the component's clock keeps returning it, so the clock and the
  // calendar agree. Without a given moment and locale the frame can differ from run to run, even
  // with the same seed.
  const QDateTime now = request.now.value_or(QDateTime::currentDateTime());
  const QLocale locale = request.locale.isEmpty() ? QLocale::system() : QLocale(request.locale);
  overlays::OverlayComponent component(package.resources, settings, [now] { return now; }, random, {}, locale);
  component.createOverlays();
  if (!component.drawsOn(0)) return frame;
  if (frame.format() != QImage::Format_RGB32) frame = std::move(frame).convertToFormat(QImage::Format_RGB32);
  component.drawPass(frame, show::DrawPass{0, show::ScreenKind::Current, false, 0});
  return frame;
}

}  // namespace

const char kRenderUsage[] =
    "usage: saverkit render SAVER --item N --size WxH --seed S [--at MS] [--now YYYY-MM-DDTHH:MM:SS]\n"
    "                       [--locale NAME] -o FRAME.png|FRAME.jpg|FRAME.bmp\n"
    "  The frame the runtime composes for item N on a WxH screen, its random choices seeded with S;\n"
    "  --at MS: MS ms into the slide; --now and --locale: the clock's and calendar's moment and language.\n";

QByteArray frameFormatFor(const QString& outputPath) {
  const QString suffix = outputPath.section(QLatin1Char('.'), -1).toLower();
  // For a name without a dot, section() returns the whole name, so a file called just "png" would
  // otherwise pass as a PNG.
  if (!outputPath.contains(QLatin1Char('.'))) return {};
  if (suffix == QLatin1String("png")) return "PNG";
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "JPEG";
  if (suffix == QLatin1String("bmp")) return "BMP";
  return {};
}

bool writeFrame(const QImage& frame, const QString& path, QString* error) {
  const QByteArray format = frameFormatFor(path);
  QSaveFile file(path);
  // The format is tested before the file is opened, so an unknown suffix touches nothing on disk.
  // If saving the image fails there is no commit, and an earlier frame at that path stays.
  if (format.isEmpty() || !file.open(QIODevice::WriteOnly) || !frame.save(&file, format.constData()) ||
      !file.commit()) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

namespace {

std::nullopt_t wrong(QString* error, const QString& what) {
  if (error) *error = what;
  return std::nullopt;
}

}  // namespace

// Works on its own copy of the list: options are taken out first, so that what remains must be the
// saver's path alone.
std::optional<RenderRequest> parseRenderArguments(QStringList arguments, QString* error) {
  QString item, size, seed, output, at;
  const bool hasAt = takeOption(arguments, {"--at"}, at);
  QString now, locale;
  const bool hasNow = takeOption(arguments, {"--now"}, now);
  const bool hasLocale = takeOption(arguments, {"--locale"}, locale);
  if (!takeRequiredOption(arguments, {"--item"}, item, error) ||
      !takeRequiredOption(arguments, {"--size"}, size, error) ||
      !takeRequiredOption(arguments, {"--seed"}, seed, error) ||
      !takeRequiredOption(arguments, {"-o", "--output"}, output, error)) {
    return std::nullopt;
  }
  // This check must come before arguments[0] is read.
  if (const QString leftover = leftoverError(arguments, 1, QStringLiteral("SAVER")); !leftover.isEmpty()) {
    return wrong(error, leftover);
  }
  RenderRequest request;
  request.saver = arguments[0];
  request.output = output;
  // Refused here so that a bad suffix is reported before any rendering is done.
  if (frameFormatFor(output).isEmpty()) {
    return wrong(error, QStringLiteral("-o %1: a frame is written as .png, .jpg (or .jpeg) or .bmp").arg(output));
  }
  bool itemOk = false, seedOk = false;
  // Only the number's form is checked here, as the item count is not known until the package is
  // read: "-1" passes and renderFrame refuses it.
  request.item = item.toInt(&itemOk);
  request.seed = seed.toUInt(&seedOk);
  if (!itemOk) return wrong(error, QStringLiteral("--item %1 is not a number").arg(item));
  if (!seedOk) return wrong(error, QStringLiteral("--seed %1 is not a number from 0 to 4294967295").arg(seed));
  const auto screen = parseSize(size);
  if (!screen) {
    return wrong(error, QStringLiteral("--size %1 is not WxH with sides from 1 to %2").arg(size).arg(kMaxRenderSide));
  }
  request.size = *screen;
  // An unset atMs differs from 0: unset gives the composed picture as it stands, 0 gives the
  // animation at its first moment.
  if (hasAt) {
    bool atOk = false;
    request.atMs = at.toLongLong(&atOk);
    if (!atOk || *request.atMs < 0 || *request.atMs > kMaxRenderAtMs) {
      return wrong(error, QStringLiteral("--at %1 is not a moment from 0 to %2 ms").arg(at).arg(kMaxRenderAtMs));
    }
  }
  if (hasNow) {
    // The text carries no zone, so it is taken as local time. An impossible day such as 30
    // February is invalid and refused.
    const QDateTime moment = QDateTime::fromString(now, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!moment.isValid()) return wrong(error, QStringLiteral("--now %1 is not YYYY-MM-DDTHH:MM:SS").arg(now));
    request.now = moment;
  }
  // An empty name is refused too, because an empty request.locale later means the system's own
  // locale.
  if (hasLocale) {
    // QLocale falls back to "C" for a name it does not know.
    if (locale.isEmpty() || (QLocale(locale) == QLocale::c() && locale != QLatin1String("C"))) {
      return wrong(error, QStringLiteral("--locale %1 names no locale").arg(locale));
    }
    request.locale = locale;
  }
  return request;
}

std::optional<QImage> renderFrame(const RenderRequest& request, QString* error) {
  // Declared first so that it outlives the objects below that draw with it.
  GuiApplicationScope application;
  QString reason;
  const auto package = PackageReader::read(request.saver, ReadScope::Everything, &reason);
  if (!package) return fail(error, QStringLiteral("%1: %2").arg(request.saver, reason));
  // Items count from 0, so a package with three items takes 0 to 2. The list is indexed directly
  // further down and relies on this check.
  if (request.item < 0 || request.item >= int(package->items.size())) {
    return fail(error, QStringLiteral("%1: there is no item %2").arg(request.saver).arg(request.item));
  }

  const BackgroundSettings settings = backgroundSettingsFromHeader(package->header);
  BackgroundBuilder backgrounds(settings, backgroundPicture(*package, settings.colour1));
  // The whole render draws from this one generator, which is what makes a seed repeatable.
  platform::Random random(request.seed);
  std::vector<QImage> screens = backgrounds.build({request.size}, random, blackDesktop);
  // The show renews the backgrounds before every item when the package asks.
  backgrounds.renew(screens, random);
  // Everything below uses screens[0], the one screen asked for.
  if (screens.empty()) return fail(error, QStringLiteral("%1: no background was built").arg(request.saver));

  const CompositionSettings composition{package->header.DefaultStretch, backgrounds.windowColour(),
                                        package->header.SlideZoomTilt};
  FrameComposer composer(*package, composition);
  // The logo and the item's caption over the picture, as the show draws them.
  OverlayLayers overlays;
  // The logo and caption have to be attached before compose runs, or the composed frame would lack
  // them.
  overlays.loadLogo(*package);
  overlays.attachTo(composer, *package);
  auto frame = composer.compose(request.item, request.size, screens[0], random, &reason);
  if (!frame) return fail(error, QStringLiteral("%1: %2").arg(request.saver, reason));
  if (!request.atMs) return withAnimatedOverlays(std::move(frame->screencopy), *package, request, random);
  // The slide's animation from its first frame, with the package's slide time.
  const PackageHeader& header = package->header;
  // Takes the composer's colour, so the moving slide and the composed frame agree. The slide's
  // length is worked out from the package's default seconds and the item's own Duration.
  const OfflineSlide::Settings motion{header.SlideZoomPan, header.SlideZoomTilt, composition.colour1,
                                      slideIntervalMs(header.DefaultSeconds, package->items[request.item].Duration)};
  // Continues with the generator in the state compose left it.
  OfflineSlide slide(*package, request.item, *frame, screens[0], motion, random);
  // The callback holds `overlays` by reference, which works because `overlays` is declared earlier
  // and outlives the slide.
  slide.setStaticOverlays([&overlays](QImage& target) { overlays.drawStaticOverlays(target); });
  // The clock and calendar are drawn after the animation, so they do not move with the picture.
  return withAnimatedOverlays(slide.frameAt(*request.atMs), *package, request, random);
}

// When rendering fails nothing is written; `error` then holds the reason from whichever step
// failed.
bool runRender(const RenderRequest& request, QString* error) {
  const auto frame = renderFrame(request, error);
  if (!frame) return false;
  return writeFrame(*frame, request.output, error);
}
