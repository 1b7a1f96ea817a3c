#include "exit_banner.h"

#include "extraction.h"
#include "picture_budget.h"
#include "stderr_capture.h"

#include <QFile>
#include <QImageReader>

namespace media {

namespace {

// Only a dot and letters or digits: a damaged header never names another folder.
QString safeExtension(const QByteArray& ext) {
  // A dot and at least one more character are needed: ".jpg" passes, while "jpg", "." and ".a/b"
  // all become ".dat".
  if (ext.size() < 2 || ext[0] != '.') return QStringLiteral(".dat");
  for (qsizetype i = 1; i < ext.size(); ++i) {
    const char c = ext[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return QStringLiteral(".dat");
  }
  return QString::fromLatin1(ext);
}

}  // namespace

ExitBanner::ExitBanner(const package::SaverPackage& package, Environment environment)
    : package_(package), environment_(std::move(environment)) {}

void ExitBanner::closeStep(show::CloseMoment moment) {
  if (moment == show::CloseMoment::DisplayExitBanner) DisplayExitBanner();
}

std::optional<QImage> ExitBanner::loadBanner() const {
  const package::DataBlock block = package_.exitBannerBlock();
  if (package_.header.ExitBannerPackedSize <= 0 || environment_.tempDir.isEmpty()) return std::nullopt;
  if (!package_.blockInsidePackage(block)) return std::nullopt;
  const QString file = environment_.tempDir + QStringLiteral("SSEB") + safeExtension(package_.header.ExitBannerExt);
  if (!package::ExtractToFile(package_.filePath, file, true, block.size, block.packedSize, block.position)) {
    return std::nullopt;
  }
  // A damaged banner's library warnings go to the trace, and a header that
  // claims a huge picture is refused before anything is allocated.
  const platform::StderrCapture libraryNoise;
  slideshow::limitImageReaderAllocations();
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && !slideshow::withinPictureBudget(size)) return std::nullopt;
  QImage picture = reader.read();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return std::nullopt;
  return picture;
}

void ExitBanner::DisplayExitBanner() {
  if (shown_) return;  // at most once per run
  // Set before loading, so a failed banner is not retried and a call made while the modal window
  // is open returns at once.
  shown_ = true;
  if (package_.header.ExitBannerPackedSize <= 0) return;
  const std::optional<QImage> picture = loadBanner();
  if (!picture) return;  // skipped silently: no window at all
  TExitWindow window(*picture, package_.text(package::kExitBannerLinkText), environment_.openUrl);
  // The window lives on the stack, so Qt must not delete it on close.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  if (environment_.screen) window.placeOn(environment_.screen());
  if (environment_.present) {
    environment_.present(window);
  } else {
    window.exec();
  }
}

}  // namespace media
