/*
 * Tests the media downloader in two layers: the byte count that limits the downloads folder, then
 * the worker thread that fetches a feed and its pictures from a loopback server. In the second
 * layer a test puts files into the served folder, calls run() with the addresses the feed should
 * name, and then looks at what was delivered, what was traced and what is left on disk. The lists
 * that record this belong to the fixture and keep growing over several runs within one test.
 */
#include "download_folder_cap.h"
#include "media_update_thread.h"

#include "loopback_server.h"
#include "picture_fixtures.h"
#include "test_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using feeds::DownloadFolderCap;
using feeds::TMediaUpdateThread;
using feeds::TUpdateCommand;

// The ASSERT leaves just this helper, not the calling test. The file is closed, and so written
// out, when it goes out of scope, before the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Hidden files count, subfolders do not: 200 + 100 = 300 bytes, without the 5000 in sub.
TEST(DownloadFolderCap, CountsTheFolderOnceAndCapsEachTransferByWhatIsLeft) {
  QTemporaryDir dir;
  writeFile(dir.filePath("a.png"), QByteArray(200, 'a'));
  writeFile(dir.filePath(".hidden"), QByteArray(100, 'h'));
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  writeFile(dir.filePath("sub/not-counted.png"), QByteArray(5000, 's'));
  DownloadFolderCap cap(dir.path(), 1000);
  EXPECT_EQ(cap.usedBytes(), 300);
  writeFile(dir.filePath("later.png"), QByteArray(400, 'l'));  // the folder is walked once
  // A file that appears later is not noticed. Whoever stores one has to report its size through
  // add(), or the limit is worked out from too low a figure.
  EXPECT_EQ(cap.usedBytes(), 300);
  const struct {
    int64_t added;
    int64_t perFile;
    int64_t transferCap;
    bool binds;
  } steps[] = {
      {0, int64_t(64) << 20, 700, true},
      {0, 700, 700, false},
      {0, 500, 500, false},
      {650, 500, 50, true},
      {50, 500, 0, true},
      {10, 500, 0, true},  // past the cap: nothing is left, never less
  };
  // The steps build on each other, so their order matters. From 300 used bytes of 1000, adding 650
  // leaves 50, adding 50 more leaves 0, and the last 10 bring the count to 1010 while the answer
  // stays 0. The folder limit binds when it is strictly lower than the limit per file: with 700
  // left and 700 allowed it does not.
  for (const auto& s : steps) {
    cap.add(s.added);
    EXPECT_EQ(cap.transferCap(s.perFile), s.transferCap) << s.added << " " << s.perFile;
    EXPECT_EQ(cap.bindsBelow(s.perFile), s.binds) << s.added << " " << s.perFile;
  }
  EXPECT_EQ(DownloadFolderCap(dir.path()).refusal(), QStringLiteral("the downloads folder would pass its 1024 MiB cap"));
  EXPECT_EQ(cap.refusal(), QStringLiteral("the downloads folder would pass its 1000 byte cap"));
}

// The worker on its own, with the loopback server: what reaches OnDownloaded
// and what the trace says.
class MediaUpdateThreadTest : public ::testing::Test {
 protected:
  // The served folder and the download folder lie in separate temporary directories, so a file
  // found in one can't have come from the other.
  void SetUp() override {
    server_ = std::make_unique<LoopbackServer>(root_.path());
    ASSERT_TRUE(server_->running());
    folder_ = work_.filePath("media");
    ASSERT_TRUE(QDir().mkpath(folder_));
  }
  QString media(const QString& name) const { return server_->url("/file/" + name); }
  void serve(const QString& name, const QByteArray& bytes) { writeFile(root_.filePath(name), bytes); }

  // Serves a feed of "add" commands and runs the worker on it to its end.
  void run(const QStringList& urls, int64_t folderCap = DownloadFolderCap::kDefaultCapBytes,
           const QString& feedPath = QString()) {
    // Addresses go into the XML unescaped, so a test must not pass one that contains "&" or "<".
    QByteArray xml = "<?xml version=\"1.0\"?><items>";
    for (const QString& url : urls) xml += "<item><command>add</command><url>" + url.toUtf8() + "</url></item>";
    // Replaces the feed of an earlier run in the same test.
    serve("feed.xml", xml + "</items>");
    // With a feedPath the worker asks the server for that path instead, and the feed just written
    // is not what it is pointed at.
    feedUrl_ = feedPath.isEmpty() ? media("feed.xml") : server_->url(feedPath);
    TMediaUpdateThread::Callbacks callbacks;
    callbacks.OnDownloaded = [this](const TUpdateCommand& command, const QString& partialPath) {
      downloaded_ << command.Url;
      // The size has to be read before the file is removed below.
      downloadedBytes_ << QFileInfo(partialPath).size();
      QFile::remove(partialPath);
    };
    callbacks.trace = [this](const QString& line) { trace_ << line; };
    TMediaUpdateThread worker(feedUrl_, {}, folder_, TMediaUpdateThread::feedHttpOptions(),
                              TMediaUpdateThread::mediaHttpOptions(), &receiver_, callbacks);
    // Set before start(), so the thread never runs with another limit.
    worker.setFolderCap(folderCap);
    worker.start();
    // This thread has to keep handling events while the worker runs, and the timer stops a hung
    // worker from keeping the loop going for ever.
    QElapsedTimer timer;
    timer.start();
    while (!worker.Done() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.wait();
    // One more round for whatever was still queued when the worker ended; without it the last
    // delivery or trace line could be missing from the lists.
    QCoreApplication::processEvents();
  }
  bool traced(const QString& line) const { return trace_.contains(line); }
  QString traceText() const { return trace_.join('\n'); }
  // Hidden files are listed too, so a leftover whose name starts with a dot can't go unnoticed.
  QStringList partialFiles() const { return QDir(folder_).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir root_;
  QTemporaryDir work_;
  std::unique_ptr<LoopbackServer> server_;
  QString folder_;
  QString feedUrl_;
  QObject receiver_;
  QStringList downloaded_;
  QList<qint64> downloadedBytes_;
  QStringList trace_;
};

TEST_F(MediaUpdateThreadTest, OnlyProvedPicturesReachTheShowAndRefusalsSayWhy) {
  serve("ok.png", support::encodedPicture(support::noisePicture(QSize(20, 20), 1), "PNG"));
  // Begins with the two letters of a BMP file, which shows that the signature alone is not enough.
  serve("text.bmp", "BM but only text");
  // A real 1 × 1 PNG whose width and height fields are overwritten with 65535 each. The lengths
  // are given because the bytes contain zeros, which would otherwise end the strings.
  serve("claims.png", support::encodedPicture(support::solidPicture(QSize(1, 1), 0xFF000000), "PNG")
                          .replace(QByteArray("\0\0\0\1\0\0\0\1", 8), QByteArray("\0\0\xFF\xFF\0\0\xFF\xFF", 8)));
  serve("ok.jpg", support::encodedPicture(support::noisePicture(QSize(20, 20), 2), "JPG"));
  run({media("ok.png"), media("text.bmp"), media("claims.png"), media("ok.jpg")});
  // The good JPEG comes after both bad files, so this also proves that a refusal does not stop the
  // rest of the feed.
  EXPECT_EQ(downloaded_, QStringList({media("ok.png"), media("ok.jpg")})) << traceText().toStdString();
  EXPECT_TRUE(traced("Update add " + media("text.bmp") + " refused: not a picture: no picture size in its header"))
      << traceText().toStdString();
  EXPECT_TRUE(traced("Update add " + media("claims.png") + " refused: not a picture: 65535 x 65535 is over the picture budget"))
      << traceText().toStdString();
  EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join(' ').toStdString();
}

// The limit is a running count: the callback deletes first.png after delivery, yet its bytes stay
// counted, which is why the same picture no longer fits the second time.
TEST_F(MediaUpdateThreadTest, ADownloadThatWouldPassTheFolderCapIsCutOffAndLeavesNoFile) {
  const QByteArray first = support::encodedPicture(support::noisePicture(QSize(16, 16), 3), "PNG");
  const QByteArray large = support::encodedPicture(support::noisePicture(QSize(64, 64), 4), "PNG");
  const QByteArray tiny = fixtures::gifFile(QSize(1, 1), {0xFF0000}, {{0}});
  serve("first.png", first);
  serve("large.png", large);
  serve("tiny.gif", tiny);
  writeFile(folder_ + "/old.png", QByteArray(1000, 'o'));  // already in the folder
  // Room for the old file, the first picture and the tiny one, not the large one.
  const int64_t cap = 1000 + first.size() + tiny.size() + 10;
  // Once the old file and first.png are counted, tiny.size() + 10 bytes are left. The large
  // picture has to exceed that, or the test would prove nothing; after the tiny one just 10
  // remain.
  ASSERT_GT(large.size(), tiny.size() + 10);
  run({media("first.png"), media("large.png"), media("tiny.gif"), media("first.png")}, cap);
  EXPECT_EQ(downloaded_, QStringList({media("first.png"), media("tiny.gif")})) << traceText().toStdString();
  const QString refusal = QStringLiteral("the downloads folder would pass its %1 byte cap").arg(cap);
  EXPECT_TRUE(traced("Update add " + media("large.png") + " refused: " + refusal)) << traceText().toStdString();
  // The folder is full now: the last one is refused before it is fetched.
  EXPECT_EQ(trace_.count("Update add " + media("first.png") + " refused: " + refusal), 1) << traceText().toStdString();
  EXPECT_EQ(partialFiles(), QStringList({"old.png"}));
}

// The failing feed is reported with its status and the reason in brackets, the good one with the
// status alone. An empty list of items is a valid feed.
TEST_F(MediaUpdateThreadTest, AFeedThatFailsToArriveSaysWhy) {
  run({}, DownloadFolderCap::kDefaultCapBytes, "/loop/0");
  EXPECT_TRUE(traced("Update feed " + feedUrl_ + ": status 302 (more than 5 redirects)")) << traceText().toStdString();
  run({});
  EXPECT_TRUE(traced("Update feed " + feedUrl_ + ": status 200")) << traceText().toStdString();
}

}  // namespace
