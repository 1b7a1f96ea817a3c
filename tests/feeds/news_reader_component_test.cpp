/*
 * Runs NewsReaderComponent against a loopback HTTP server that serves files from a temporary
 * folder. A test names its feeds, start() writes them into the package text and starts the
 * component, and waitUntilDone pumps the event loop until the worker has finished. The headlines
 * and the trace lines then show what was read and what was skipped. Other tests cover closing
 * during a stalled request and the cases in which no reader starts.
 */
#include "news_reader_component.h"

#include "loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using feeds::NewsReaderComponent;

QByteArray rss(const char* prefix, int count) {
  QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>";
  for (int i = 0; i < count; ++i) {
    xml += "<item><title>" + QByteArray(prefix) + QByteArray::number(i) + "</title><description>news</description></item>";
  }
  return xml + "</channel></rss>";
}

// The folder and the server are shared by the whole suite, while the package, the settings and the
// trace are fresh for each test.
class NewsReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<QTemporaryDir>();
    write("a.xml", rss("A", 3));
    write("b.xml", rss("B", 3));
    // This feed is well formed, but its single item holds nothing but blanks and must yield no
    // headline.
    write("empty.xml", "<rss><channel><item><title> </title><description></description></item></channel></rss>");
    write("laughs.xml",
          "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
          "<rss><channel><item><title>&b;</title></item></channel></rss>");
    server_ = std::make_unique<LoopbackServer>(root_->path());
  }
  static void TearDownTestSuite() {
    // The server goes first because it serves from the folder.
    server_.reset();
    root_.reset();
  }
  // The file closes when the function returns, so its bytes are on disk before a request can ask
  // for it.
  static void write(const char* name, const QByteArray& bytes) {
    QFile file(root_->filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void SetUp() override { ASSERT_TRUE(server_->running()); }

  std::unique_ptr<NewsReaderComponent> start(const QStringList& paths, bool positionMode = true) {
    QStringList urls;
    for (const QString& path : paths) urls << (path.contains(QLatin1Char(':')) ? path : server_->url(path));
    // The package holds the feed addresses as one text, one address a line.
    package_.texts[package::kNewsFeedsText] = urls.join(QStringLiteral("\r\n")).toLatin1();
    package_.header.RssOrder = positionMode ? 1 : 0;
    // The callback refers to this fixture, which outlives the component the test receives.
    auto component = std::make_unique<NewsReaderComponent>(package_, settings_,
                                                           [this](const QString& line) { trace_ << line; });
    component->startUp(show::StartUpMoment::StartNewsReader);
    return component;
  }
  // The worker's batches reach the component through this thread's event loop, so sleeping here
  // instead would leave the list empty. The 20 second limit keeps a stuck worker from hanging the
  // run; the test's own checks then fail.
  static void waitUntilDone(const NewsReaderComponent& component) {
    QElapsedTimer timer;
    timer.start();
    while (component.reader() && !component.reader()->Done() && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();  // the last batch
  }
  static QStringList titles(const NewsReaderComponent& component) {
    QStringList out;
    for (const feeds::TRssItem& item : component.headlines().Items()) out << item.Title;
    return out;
  }

  static inline std::unique_ptr<QTemporaryDir> root_;
  static inline std::unique_ptr<LoopbackServer> server_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  QStringList trace_;
};

TEST_F(NewsReaderTest, TwoFeedsInPositionModeInterleave) {
  auto component = start({QStringLiteral("/file/a.xml"), QStringLiteral("/file/b.xml")});
  ASSERT_TRUE(component->readerStarted());
  waitUntilDone(*component);
  EXPECT_EQ(titles(*component), QStringList({"A0", "B0", "A1", "B1", "A2", "B2"}));
  // There is one trace line for each feed.
  ASSERT_EQ(trace_.size(), 2);
  EXPECT_EQ(trace_[0], QStringLiteral("News feed %1: status 200, 3 items").arg(server_->url(QStringLiteral("/file/a.xml"))));

  // Each composed picture takes the next headline into the band.
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  show::StaticLayers layers{background, text};
  component->prepareStaticLayers(0, QSize(640, 480), layers);
  EXPECT_FALSE(background.isEmpty());
  EXPECT_FALSE(text.isEmpty());
  // One call marks one headline as shown, so a second picture would move on to B0.
  EXPECT_TRUE(component->headlines().Items()[0].Shown);
  EXPECT_FALSE(component->headlines().Items()[1].Shown);
}

// The good feed comes last, so its three headlines prove that the six before it neither stop the
// reader nor add anything. All seven addresses leave a trace line.
TEST_F(NewsReaderTest, HostileFeedsAreSkippedAndTheRestIsRead) {
  auto component = start({QStringLiteral("file:///etc/passwd"), QStringLiteral("/loop/0"),
                          QStringLiteral("/big?n=5000000"), QStringLiteral("/file/laughs.xml"),
                          QStringLiteral("/file/empty.xml"), QStringLiteral("/status/500"),
                          QStringLiteral("/file/a.xml")});
  waitUntilDone(*component);
  EXPECT_EQ(titles(*component), QStringList({"A0", "A1", "A2"}));
  EXPECT_EQ(trace_.size(), 7);
}

TEST_F(NewsReaderTest, ClosingWhileAServerStallsEndsWithinASecond) {
  auto component = start({QStringLiteral("/stall"), QStringLiteral("/file/a.xml")});
  QThread::msleep(300);  // the worker is inside the stalled request by now
  // The clock covers both the stop step and the destruction, so a wait for the worker in either
  // would count.
  QElapsedTimer timer;
  timer.start();
  component->closeStep(show::CloseMoment::StopWorkers);
  component.reset();
  EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(NewsReaderTest, NoReaderWithoutFeedsOrWhenTurnedOff) {
  EXPECT_FALSE(start({})->readerStarted());
  // The component gets a usable feed here, so the setting alone must prevent the start.
  settings_.DisableRSS = true;
  EXPECT_FALSE(start({QStringLiteral("/file/a.xml")})->readerStarted());
}

// startUp is never called, so there is no headline to draw and the layer must stay empty.
TEST_F(NewsReaderTest, NoBandBeforeTheFirstFeedArrives) {
  package_.texts[package::kNewsFeedsText].clear();
  NewsReaderComponent component(package_, settings_);
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  show::StaticLayers layers{background, text};
  component.prepareStaticLayers(0, QSize(640, 480), layers);
  EXPECT_TRUE(background.isEmpty());
}

}  // namespace
