/*
 * Checks where the exit banner is placed, that it comes up once, and what a click on it does. Each
 * fixture test first calls load(), which writes a package and reads it back into package_, and
 * then banner(), which builds an ExitBanner over that package. Lambdas take the place of the
 * screen, the showing of the window and the opening of links, recording into shownAt and opened. A
 * test that sets clickOn plays the user from inside the showing.
 */
#include "exit_banner.h"

#include "../package/package_fixture.h"
#include "package_reader.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using namespace media;
using package::PackageBuilder;

namespace {

TEST(ExitBannerPlacementTest, BannerIsCentredWithTheClosePictureInItsTopRightCorner) {
  // (1280 - 600) / 2 = 340 and (1024 - 400) / 2 = 312 place the window on the screen. The close
  // rectangle is relative to the banner instead: it starts at 600 - 30 = 570, which leaves 9
  // pixels to the right of its 21.
  const BannerPlacement placement = placeBanner(QRect(0, 0, 1280, 1024), QSize(600, 400));
  EXPECT_EQ(placement.window, QRect(340, 312, 600, 400));
  EXPECT_EQ(placement.close, QRect(570, 8, 21, 21));
  // On a second monitor the banner centres on that monitor.
  EXPECT_EQ(placeBanner(QRect(1280, 0, 800, 600), QSize(342, 292)).window.topLeft(), QPoint(1509, 154));
}

class ExitBannerTest : public ::testing::Test {
 protected:
  // The builder comes in by value, so the changes below stay within one call. An empty banner or
  // link leaves that part of the builder as it was. The returned reference points into package_,
  // which the next load() overwrites.
  const package::SaverPackage& load(PackageBuilder builder, const QByteArray& banner, const QByteArray& link = {}) {
    if (!banner.isEmpty()) {
      builder.exitBanner.bytes = banner;
      builder.exitBanner.compress = true;
      builder.header.ExitBannerExt = ".png";
    }
    if (!link.isEmpty()) builder.texts[package::kExitBannerLinkText] = link;
    const QString path = fixture_.write(QStringLiteral("saver.scr"), builder);
    QString error;
    package_ = package::PackageReader::read(path, package::ReadScope::Everything, &error);
    EXPECT_TRUE(package_.has_value()) << error.toStdString();
    return *package_;
  }

  // Call load() first: package_ is dereferenced here.
  ExitBanner banner() {
    ExitBanner::Environment environment;
    environment.tempDir = temp_.path() + QLatin1Char('/');
    environment.screen = [] { return QRect(0, 0, 1280, 1024); };
    // The geometry is recorded before clickOn runs, because the click may close the window.
    // Nothing here shows the window, so a clickOn that checks visibility has to call show()
    // itself.
    environment.present = [this](TExitWindow& window) {
      shownAt.push_back(window.geometry());
      if (clickOn) clickOn(window);
    };
    environment.openUrl = [this](const QString& url) {
      opened.push_back(url);
      return true;
    };
    return ExitBanner(*package_, environment);
  }

  // sendEvent delivers each event before it returns, so the events can live on the stack and the
  // caller can check the result right after the click.
  static void click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &release);
  }

  QByteArray picture600x400() const {
    return support::encodedPicture(support::solidPicture(QSize(600, 400), 0xFF2040C0), "PNG");
  }

  PackageFixture fixture_;
  QTemporaryDir temp_;
  std::optional<package::SaverPackage> package_;
  std::vector<QRect> shownAt;
  std::vector<QString> opened;
  std::function<void(TExitWindow&)> clickOn;
};

TEST_F(ExitBannerTest, PackageWithoutABannerOrWithABrokenOneShowsNoWindow) {
  load(PackageBuilder{}, {});
  ExitBanner none = banner();
  none.DisplayExitBanner();
  EXPECT_TRUE(shownAt.empty());

  // These bytes are stored as a .png banner and load() still expects a readable package, so it is
  // the display step that has to give up without a window.
  load(PackageBuilder{}, QByteArray("this is no picture"));
  ExitBanner broken = banner();
  broken.DisplayExitBanner();
  EXPECT_TRUE(shownAt.empty());
}

TEST_F(ExitBannerTest, BannerIsInflatedIntoTheTemporaryFolderAndShownCentred) {
  load(PackageBuilder{}, picture600x400());
  ExitBanner exitBanner = banner();
  exitBanner.closeStep(show::CloseMoment::DisplayExitBanner);
  ASSERT_EQ(shownAt.size(), 1u);
  EXPECT_EQ(shownAt[0], QRect(340, 312, 600, 400));
  EXPECT_TRUE(QFile::exists(temp_.filePath(QStringLiteral("SSEB.png"))));
}

// The transition's end and the closing both ask for it: it comes once.
TEST_F(ExitBannerTest, BannerIsShownOnceWhenBothMomentsAskForIt) {
  load(PackageBuilder{}, picture600x400());
  ExitBanner exitBanner = banner();
  // Another closing moment passes through the same closeStep() and must neither show the banner
  // nor use up its one showing.
  exitBanner.closeStep(show::CloseMoment::FreeOverlays);
  EXPECT_TRUE(shownAt.empty());
  exitBanner.closeStep(show::CloseMoment::DisplayExitBanner);  // from the end of the transition
  exitBanner.closeStep(show::CloseMoment::DisplayExitBanner);  // from the window's closing
  exitBanner.DisplayExitBanner();
  EXPECT_EQ(shownAt.size(), 1u);
}

TEST_F(ExitBannerTest, ClicksOpenTheLinkOnlyFromTheBanner) {
  struct Case {
    const char* name;
    QByteArray link;
    bool onClose;
    std::vector<QString> opened;
  };
  const std::vector<Case> cases = {
      {"banner without a link only closes", {}, false, {}},
      {"banner with a link opens it", "https://example.org/offer", false, {"https://example.org/offer"}},
      {"close picture never opens", "https://example.org/offer", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    load(PackageBuilder{}, picture600x400(), c.link);
    // Stays false if the window is never presented, so the check after DisplayExitBanner() also
    // catches a banner that did not come up.
    bool closed = false;
    clickOn = [&](TExitWindow& window) {
      window.show();
      EXPECT_EQ(window.cursor().shape(), c.link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
      EXPECT_EQ(window.closePicture()->toolTip(), QStringLiteral("Close"));
      if (c.onClose) {
        click(window.closePicture(), QPoint(10, 10));
      } else {
        // (100, 100) is on the banner, well left of the close picture at x = 570; (10, 10) above
        // is inside that picture's 21 by 21 pixels.
        click(&window, QPoint(100, 100));
      }
      closed = !window.isVisible();
    };
    ExitBanner exitBanner = banner();
    exitBanner.DisplayExitBanner();
    EXPECT_TRUE(closed);
    EXPECT_EQ(opened, c.opened);
  }
}

}  // namespace
