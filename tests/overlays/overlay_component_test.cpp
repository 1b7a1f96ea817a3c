// The overlays of a real package file: created on the first screen in their
// order, honouring the user's hide settings, read through the saver's provider.
#include "../package/package_fixture.h"
#include "overlay_component.h"
#include "package_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>

namespace {

QByteArray pngOf(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Tests add resources to builder_ first and then call read(), which writes the package to disk and
// parses it back, so overlays see what the real reader delivers. Resources added after read() do
// not reach the package already returned.
class OverlayPackageTest : public ::testing::Test {
 protected:
  package::SaverPackage read() {
    // EXPECT does not stop the test, so a failed read reports its error text and goes on with an
    // empty package instead of dereferencing nothing.
    QString error;
    auto package =
        package::PackageReader::read(fixture_.write("overlays.scr", builder_), package::ReadScope::Everything, &error);
    EXPECT_TRUE(package) << error.toStdString();
    return package ? std::move(*package) : package::SaverPackage();
  }

  PackageFixture fixture_;
  package::PackageBuilder builder_;
  package::UserSettings settings_;
  // A fixed seed keeps runs repeatable.
  platform::Random random_{5};
  QStringList log_;
};

}  // namespace

TEST_F(OverlayPackageTest, HideSettingsLeaveTheirEntryEmpty) {
  builder_.resources.push_back({"o:clock:face", pngOf({30, 30}, 0xFF00FFFF)});
  builder_.resources.push_back({"o:cld:bg", pngOf({50, 40}, 0xFF202020)});
  const package::SaverPackage package = read();
  // Entry 0 of the first list belongs to the clock and entry 1 to the calendar. The row {true,
  // false, false, true} hides the clock, so entry 0 is null while the calendar stays at entry 1.
  struct Case {
    bool hideClock, hideCalendar, clock, calendar;
  } cases[] = {{false, false, true, true}, {true, false, false, true}, {false, true, true, false}};
  for (const Case& c : cases) {
    settings_.HideClock = c.hideClock;
    settings_.HideCalendar = c.hideCalendar;
    overlays::OverlayComponent component(package.resources, settings_, {}, random_, {});
    component.startUp(show::StartUpMoment::CreateOverlays);
    const overlays::OverlayLists::List& first = component.lists().list(0);
    // ASSERT rather than EXPECT, because the next lines index both entries. The size stays 2 even
    // when one overlay is hidden.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0] != nullptr, c.clock);
    EXPECT_EQ(first[1] != nullptr, c.calendar);
    for (int screen = 1; screen < overlays::OverlayLists::kScreens; ++screen) EXPECT_FALSE(component.drawsOn(screen));
  }
}

TEST_F(OverlayPackageTest, AWrongSizedSettingReadsAsZeroWithALogLine) {
  builder_.resources.push_back({"o:clock:face", pngOf({30, 30}, 0xFF00FFFF)});
  // The explicit length keeps the second byte, which is NUL; without it the array would stop after
  // one byte. Two bytes are not the four an integer needs.
  builder_.resources.push_back({"o:clock:spacing", QByteArray("\x05\x00", 2)});
  const package::SaverPackage package = read();
  overlays::OverlayComponent component(package.resources, settings_, {}, random_,
                                       [this](const QString& line) { log_ << line; });
  component.startUp(show::StartUpMoment::CreateOverlays);
  // Comparing the whole list also shows that settings the package lacks altogether add no line of
  // their own.
  EXPECT_EQ(log_, QStringList{"Corrupted data while reading o:clock:spacing"});
  QImage frame(100, 100, QImage::Format_RGB32);
  frame.fill(0xFF000000);
  component.drawPass(frame, show::DrawPass{0, show::ScreenKind::Current, false, 0});
  // A 30 pixel face centred in a 100 pixel frame starts at (100 - 30) / 2 = 35. The calendar has
  // no artwork here, so it adds nothing to the region.
  EXPECT_EQ(component.drawnRegion(0), QRegion(35, 35, 30, 30));  // position 0: centred, no spacing
  EXPECT_EQ(frame.pixel(50, 50), 0xFF00FFFFu);
}
