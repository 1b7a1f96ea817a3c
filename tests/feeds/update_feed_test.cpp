/*
 * Follows an update feed from its XML text to the pictures that join the show. The first tests
 * check the parser and the file name rules alone; the others run the whole component against a
 * loopback server. There run() publishes a feed, starts the component and pumps the event loop
 * until the worker and the applier are done, after which the tests look at the settings, the media
 * folder, the added items and the trace. Settings and folder belong to the fixture object, so
 * several run() calls in one test behave like successive starts of the program.
 */
#include "update_feed_component.h"
#include "update_feed_parser.h"
#include "update_store.h"

#include "loopback_server.h"
#include "memory_settings_store.h"
#include "test_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using feeds::TUpdateCommand;
using feeds::UpdateFeedComponent;
using feeds::UpdateFeedParser;
using feeds::UpdateStore;
using package::MemorySettingsStore;
using package::SettingsValue;

TEST(UpdateFeedParser, ReadsCommandsAndTheFeedsBooleans) {
  // Three items that differ in letter case, attributes and command, beside an element that is not
  // an item and yields no command.
  const QByteArray doc =
      "<?xml version=\"1.0\"?><items><other/>"
      "<item><command>ADD</command><url>http://h/dir/pic.jpg</url><caption>plain</caption>"
      "<imagesize position=\"random\">fit</imagesize></item>"
      "<item><command>add</command><url>http://h/b.png</url>"
      "<caption labelposition=\"bottom-right\" fontcolor=\"#FFFF00\" bold=\"no\" italic=\"yes\" shadow=\"true\" "
      "fontsize=\"100000\">label</caption></item>"
      "<item><command>delete</command><url>http://h/c.png</url></item></items>";
  const feeds::UpdateFeedParseResult r = UpdateFeedParser::parse(doc);
  ASSERT_FALSE(r.Failed) << r.ErrorText.toStdString();
  ASSERT_EQ(r.commands.size(), 3u);
  const TUpdateCommand& a = r.commands[0];
  // The command is folded to lower case, so "ADD" and "add" are the same to later code.
  EXPECT_EQ(a.Command, QStringLiteral("add"));
  EXPECT_EQ(a.FileName, QStringLiteral("pic.jpg"));
  EXPECT_EQ(a.Caption, QStringLiteral("plain"));
  EXPECT_EQ(a.ImageSize, QStringLiteral("fit"));
  EXPECT_EQ(a.Position, QStringLiteral("random"));
  // No attributes: transparent, anti-aliased, shadowed, bold, italic.
  EXPECT_TRUE(a.Transparent && a.Antialiased && a.Shadow && a.Bold && a.Italic);
  const TUpdateCommand& b = r.commands[1];
  EXPECT_EQ(b.LabelPosition, QStringLiteral("bottom-right"));
  EXPECT_EQ(b.FontColor, QStringLiteral("#FFFF00"));
  EXPECT_TRUE(b.Bold);       // "no" reads as true
  EXPECT_FALSE(b.Italic);    // "yes" reads as false: upright
  // "true" reads as false as well, while an absent attribute reads as true, as the first item
  // shows.
  EXPECT_FALSE(b.Shadow);
  // The size stays the text of the feed; the parser sets no limit on it.
  EXPECT_EQ(b.FontSize, QStringLiteral("100000"));
  EXPECT_EQ(r.commands[2].Command, QStringLiteral("delete"));
}

TEST(UpdateFeedParser, OtherRootsGiveNothingAndHostileDocumentsFail) {
  // Well-formed XML under another root is not an error: it gives an empty list with Failed unset,
  // which callers must tell apart from a failure.
  const feeds::UpdateFeedParseResult other = UpdateFeedParser::parse("<rss><item><command>add</command></item></rss>");
  EXPECT_FALSE(other.Failed);
  EXPECT_TRUE(other.commands.empty());
  // An external entity, an undeclared entity, a document cut off inside an item, and an empty one.
  // Each has to fail as a whole, so no command read before the error gets through.
  for (const char* doc : {"<?xml version=\"1.0\"?><!DOCTYPE items [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<items><item><url>&x;</url></item></items>",
                          "<items><item><url>&undeclared;</url></item></items>", "<items><item>", ""}) {
    const feeds::UpdateFeedParseResult r = UpdateFeedParser::parse(QByteArray(doc));
    EXPECT_TRUE(r.Failed) << doc;
    EXPECT_TRUE(r.ErrorText.startsWith(QStringLiteral("Invalid XML file structure"))) << doc;
    EXPECT_TRUE(r.commands.empty()) << doc;
  }
}

TEST(UpdateStoreNames, OnlySafePictureNamesAreStored) {
  const struct {
    const char* url;
    const char* name;  // nullptr: refused
  } cases[] = {
      {"http://h/a/pic.jpg", "pic.jpg"},
      {"http://h/PIC.PNG", "PIC.PNG"},
      {"http://h/..", nullptr},
      {"http://h/.", nullptr},
      {"http://h/dir/", nullptr},
      {"http://h/CON.jpg", nullptr},
      {"http://h/con", nullptr},
      {"http://h/LPT9.png", nullptr},
      {"http://h/COM10.jpg", "COM10.jpg"},
      {"http://h/a.swf", nullptr},
      {"http://h/clip.avi", nullptr},
      {"file:///etc/passwd", nullptr},
      {"http://h/a\x01.jpg", nullptr},
      {"http://h/a%2F..%2Fb.jpg", "a%2F..%2Fb.jpg"},
      {"http://h/x:y*z?.gif", "x_y_z_.gif"},
  };
  // Names come from the last part of the address and need a picture extension, which is why swf
  // and avi are refused. CON and LPT9 are device names on Windows, in any letter case and with an
  // extension too, whereas COM10 is an ordinary name. "%2F" is not decoded and so never becomes a
  // separator, and characters such as ':' turn into '_'.
  for (const auto& c : cases) {
    const auto name = UpdateStore::mediaFileName(QString::fromLatin1(c.url));
    if (c.name) {
      ASSERT_TRUE(name.has_value()) << c.url;
      EXPECT_EQ(*name, QString::fromLatin1(c.name)) << c.url;
    } else {
      EXPECT_FALSE(name.has_value()) << c.url;
    }
  }
  // Each character that a file name cannot hold becomes one underscore: the six after "Saver" give
  // six.
  EXPECT_EQ(UpdateStore::safeName(QStringLiteral("My:Saver/\\|\"<>")), QStringLiteral("My_Saver______"));
  EXPECT_EQ(UpdateStore::safeName(QStringLiteral("..")), QStringLiteral("_"));
  // A slash in the saver's name must not add a folder level.
  EXPECT_TRUE(UpdateStore::userMediaFolder(QStringLiteral("A/B")).endsWith(QStringLiteral("/Vantorix/A_B")));
  // Content is judged by its leading bytes, independently of the file name.
  EXPECT_TRUE(UpdateStore::looksLikePicture(QByteArray("\xFF\xD8\xFF\xE0", 4)));
  // The length is passed because the zero bytes in the size field would otherwise end the string
  // early.
  EXPECT_TRUE(UpdateStore::looksLikePicture(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)));
  EXPECT_FALSE(UpdateStore::looksLikePicture("<html><body>"));
  EXPECT_FALSE(UpdateStore::looksLikePicture("FWS\x0A"));
}

// Hands the test's store to the component, which owns what it opens.
class ForwardingStore : public package::SettingsStore {
 public:
  // Holds only a reference, so the store must outlive the component. The fixture's store does, and
  // can be examined after the component is gone.
  explicit ForwardingStore(package::SettingsStore& to) : to_(to) {}
  bool keyExists(const QString& key) const override { return to_.keyExists(key); }
  std::optional<SettingsValue> value(const QString& key, const QString& name) const override {
    return to_.value(key, name);
  }
  void setInteger(const QString& key, const QString& name, int32_t v) override { to_.setInteger(key, name, v); }
  void setString(const QString& key, const QString& name, const QString& v) override { to_.setString(key, name, v); }
  void deleteValue(const QString& key, const QString& name) override { to_.deleteValue(key, name); }
  QStringList subkeys(const QString& key) const override { return to_.subkeys(key); }
  bool flush(QString* error) override { return to_.flush(error); }

 private:
  package::SettingsStore& to_;
};

// Contains the saver name that SetUp() puts into the package; change both together, or text() and
// flag() will look under a key that nobody writes.
const QString kUpdates = QStringLiteral("Software\\Vantorix\\My Saver\\Updates");

// The server and its folder are shared by the whole suite, while the store, the media folder and
// the collected results are new for each test, because googletest builds a fixture object per
// test.
class UpdateFeedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<QTemporaryDir>();
    write("pic1.png", support::encodedPicture(support::solidPicture(QSize(8, 8), 0xFFFF0000), "PNG"));
    write("pic2.jpg", support::encodedPicture(support::solidPicture(QSize(8, 8), 0xFF00FF00), "JPG"));
    // A web page under a picture's name: the name passes, so only the check of the content can
    // refuse it.
    write("fake.jpg", "<html><body>not a picture</body></html>");
    write("a.swf", "FWS\x0A\0\0\0\0");
    server_ = std::make_unique<LoopbackServer>(root_->path());
  }
  static void TearDownTestSuite() {
    // The server goes before the folder it serves files from.
    server_.reset();
    root_.reset();
  }
  // The file is closed on return, so the bytes are complete before the server is asked for them. A
  // failing ASSERT leaves only this function, not the calling test.
  static void write(const QString& name, const QByteArray& bytes) {
    QFile file(root_->filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running());
    // The folder is named but not created here; until it exists, folderFiles() gives an empty
    // list.
    folder_ = work_.filePath(QStringLiteral("media"));
    package_.header.AllowUpdates = true;
    package_.texts[package::kSaverNameText] = "My Saver";
  }

  static QString media(const QString& name) { return server_->url(QStringLiteral("/file/") + name); }

  // Addresses are escaped because a bare '&', as in "?n=100&x=.jpg", would make the XML invalid.
  // The caption is fixed to "c", which the addItem callback in run() checks.
  static QByteArray feedOf(const QList<std::pair<const char*, QString>>& commands) {
    QByteArray xml = "<?xml version=\"1.0\"?><items>";
    for (const auto& [command, url] : commands) {
      xml += "<item><command>" + QByteArray(command) + "</command><url>" + url.toHtmlEscaped().toUtf8() +
             "</url><caption>c</caption></item>";
    }
    return xml + "</items>";
  }

  // One run of the update feed with `feed` served; waits for the worker and its callbacks.
  void run(const QByteArray& feed) {
    // Static because the served folder is shared between tests: every run gets a feed file of its
    // own, feed1.xml, feed2.xml and so on.
    static int runs = 0;
    const QString name = QStringLiteral("feed%1.xml").arg(++runs);
    write(name, feed);
    package_.texts[package::kUpdateFeedText] = media(name).toLatin1();
    UpdateFeedComponent::Environment environment;
    // Every component gets a new wrapper around the same store, so a later run finds the slots of
    // an earlier one.
    environment.openStore = [this] { return std::make_unique<ForwardingStore>(store_); };
    environment.folder = folder_;
    environment.addItem = [this](const QString& path, const QString& ext, const TUpdateCommand& command) {
      added_ << path;
      // The extension is handed over with its dot, such as ".png".
      EXPECT_EQ(ext, QLatin1Char('.') + QFileInfo(path).suffix());
      EXPECT_EQ(command.Caption, QStringLiteral("c"));
    };
    environment.trace = [this](const QString& line) { trace_ << line; };
    UpdateFeedComponent component(package_, settings_, environment);
    component.startUp(show::StartUpMoment::StartUpdateFeed);
    ASSERT_TRUE(component.workerStarted());
    QElapsedTimer timer;
    timer.start();
    // The loop has to process events rather than sleep, since the worker's results are delivered
    // on this thread. The 20 seconds cover both waits, as the timer is not restarted.
    while (!component.worker()->Done() && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Takes in what the worker posted between the last round and its end, so that applying() is
    // asked with everything delivered.
    QCoreApplication::processEvents();
    while (component.applying() && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Copied here because the applier goes away with the component at the end of this function.
    if (component.applier()) batches_ = component.applier()->batches();
  }

  QString text(const char* name, int n) const {
    const auto v = store_.value(kUpdates, QLatin1String(name) + QString::number(n));
    return v ? v->text : QStringLiteral("<missing>");
  }
  // Gives -1 for a missing value, to keep it apart from 0, an inactive slot.
  int flag(const char* name, int n) const {
    const auto v = store_.value(kUpdates, QLatin1String(name) + QString::number(n));
    return v ? v->integer : -1;
  }
  // Hidden files are listed too, so a partial download cannot go unnoticed; sorting by name makes
  // the list comparable.
  QStringList folderFiles() const {
    return QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir work_;
  QString folder_;
  MemorySettingsStore store_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  QStringList added_;
  QStringList trace_;
  int batches_ = 0;
  static inline std::unique_ptr<QTemporaryDir> root_;
  static inline std::unique_ptr<LoopbackServer> server_;
};

TEST_F(UpdateFeedTest, TwoAddsJoinTheShowAndAreRememberedForTheNextRun) {
  run(feedOf({{"add", media("pic1.png")}, {"add", media("pic2.jpg")}}));
  ASSERT_EQ(added_, QStringList({folder_ + "/pic1.png", folder_ + "/pic2.jpg"}));
  EXPECT_EQ(text("url", 0), media("pic1.png"));
  EXPECT_EQ(text("url", 1), media("pic2.jpg"));
  EXPECT_EQ(flag("active", 0), 1);
  EXPECT_EQ(text("fname", 1), QStringLiteral("pic2.jpg"));
  EXPECT_EQ(text("fullfname", 1), folder_ + "/pic2.jpg");
  EXPECT_EQ(flag("labeltransparent", 0), 1);
  EXPECT_EQ(folderFiles(), QStringList({"pic1.png", "pic2.jpg"}));
  EXPECT_TRUE(trace_.contains(QStringLiteral("Update add %1 applied: %2").arg(media("pic1.png"), folder_ + "/pic1.png")));

  // The next run, without the server, shows them from the start.
  package::SaverPackage next;
  // Reads the slots back from the settings alone, with the files on disk as the only other
  // condition; both slots must be found.
  EXPECT_EQ(package::readDownloadedItems(store_, QStringLiteral("My Saver"),
                                         [](const QString& p) { return QFileInfo(p).isFile(); }, next),
            2);
}

TEST_F(UpdateFeedTest, DeleteThenAddAgainReusesTheSlotWithAPrefixedName) {
  run(feedOf({{"add", media("pic1.png")}}));
  // The replacement restores the address of the first run, and toUpper() then puts all of it in
  // capitals.
  run(feedOf({{"delete", media("PIC1.png").replace("/file/PIC1", "/file/pic1").toUpper()}}));
  EXPECT_EQ(flag("active", 0), 0);  // the address in other letter cases finds its slot
  // A delete adds nothing to the show, so the count is still that of the first run.
  EXPECT_EQ(added_.size(), 1);
  run(feedOf({{"add", media("pic1.png")}}));
  EXPECT_EQ(flag("active", 0), 1);
  // The name pic1.png is taken by the first download, so the new file gets a 0 in front, while the
  // address keeps its slot.
  EXPECT_EQ(text("fname", 0), QStringLiteral("0pic1.png"));
  EXPECT_EQ(text("url", 1), QStringLiteral("<missing>"));
  EXPECT_EQ(added_.size(), 2);
}

TEST_F(UpdateFeedTest, TheSameAddressTwiceGivesTwoItemsAndOneSlot) {
  run(feedOf({{"add", media("pic2.jpg")}, {"add", media("pic2.jpg")}}));
  EXPECT_EQ(added_, QStringList({folder_ + "/pic2.jpg", folder_ + "/0pic2.jpg"}));
  // The second download has overwritten the slot's file name, so only the later of the two files
  // is remembered.
  EXPECT_EQ(text("fname", 0), QStringLiteral("0pic2.jpg"));
  EXPECT_EQ(text("url", 1), QStringLiteral("<missing>"));
}

TEST_F(UpdateFeedTest, HostileCommandsWriteNothingOutsideTheFolder) {
  const QString base = server_->url(QString());
  // The one acceptable command stands last, which shows that a refusal does not stop the commands
  // after it.
  run(feedOf({{"add", QStringLiteral("file:///etc/passwd")},
              {"add", QStringLiteral("\\\\host\\a.jpg")},
              {"add", base + "/file/.."},
              {"add", base + "/file/CON.jpg"},
              {"add", base + "/file/"},
              {"add", media("a.swf")},
              {"add", media("fake.jpg")},
              {"add", base + "/big?n=100&x=.jpg"},
              {"add", base + "/to?u=file:///etc/passwd.jpg"},
              {"format", media("pic1.png")},
              {"add", media("pic1.png")}}));
  EXPECT_EQ(added_, QStringList({folder_ + "/pic1.png"}));
  EXPECT_EQ(folderFiles(), QStringList({"pic1.png"}));  // no partial download is left
  // Refused commands use up no slot: the eleventh command lands in slot 0.
  EXPECT_EQ(text("url", 0), media("pic1.png"));
  EXPECT_EQ(text("url", 1), QStringLiteral("<missing>"));
  int refused = 0;
  for (const QString& line : trace_) refused += line.contains(QStringLiteral(" refused: ")) ? 1 : 0;
  // Ten of the eleven commands, the unknown "format" among them, each leave one line saying they
  // were refused.
  EXPECT_EQ(refused, 10) << trace_.join('\n').toStdString();
}

TEST_F(UpdateFeedTest, ClosingDuringAStalledDownloadEndsAtOnceAndLeavesNoPartialFile) {
  // The address ends in .jpg so that it passes the name rules and the download really begins.
  write(QStringLiteral("stalling.xml"), feedOf({{"add", server_->url(QStringLiteral("/stall?x=.jpg"))}}));
  package_.texts[package::kUpdateFeedText] = media(QStringLiteral("stalling.xml")).toLatin1();
  UpdateFeedComponent::Environment environment;
  environment.openStore = [this] { return std::make_unique<ForwardingStore>(store_); };
  environment.folder = folder_;
  // Held by pointer so that its destruction can be part of the measured time.
  auto component = std::make_unique<UpdateFeedComponent>(package_, settings_, environment);
  component->startUp(show::StartUpMoment::StartUpdateFeed);
  ASSERT_TRUE(component->workerStarted());
  QElapsedTimer waited;
  waited.start();
  while (folderFiles().isEmpty() && waited.elapsed() < 10000) QThread::msleep(20);  // the partial file
  // Without a partial file at this point, the empty folder checked at the end would prove nothing.
  ASSERT_FALSE(folderFiles().isEmpty());
  QThread::msleep(200);
  QElapsedTimer timer;
  // Started just before the close, so the polling above does not count; the limit of a second
  // covers both the close step and the destructor.
  timer.start();
  component->closeStep(show::CloseMoment::StopWorkers);
  component.reset();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(' ').toStdString();
  // An unfinished download leaves no trace in the settings, not even the key.
  EXPECT_FALSE(store_.keyExists(kUpdates));
}

TEST_F(UpdateFeedTest, NothingStartsWhenUpdatesAreNotAllowedOrTurnedOff) {
  // This file is never written, as no worker should come to ask for it.
  package_.texts[package::kUpdateFeedText] = media("x.xml").toLatin1();
  UpdateFeedComponent::Environment environment;
  environment.openStore = [this] { return std::make_unique<ForwardingStore>(store_); };
  environment.folder = folder_;
  // SetUp() allowed updates, so the user's switch alone has to prevent the start here; below it is
  // the package's flag alone.
  settings_.DisableAutoupdate = true;
  {
    UpdateFeedComponent component(package_, settings_, environment);
    component.startUp(show::StartUpMoment::StartUpdateFeed);
    EXPECT_FALSE(component.workerStarted());
  }
  settings_.DisableAutoupdate = false;
  package_.header.AllowUpdates = false;
  UpdateFeedComponent component(package_, settings_, environment);
  component.startUp(show::StartUpMoment::StartUpdateFeed);
  EXPECT_FALSE(component.workerStarted());
}

TEST_F(UpdateFeedTest, AFeedOfManyCommandsIsAppliedInOrderInBatches) {
  constexpr int kCount = 150;
  const QByteArray png = support::encodedPicture(support::solidPicture(QSize(4, 4), 0xFF0000FF), "PNG");
  QList<std::pair<const char*, QString>> adds;
  QList<std::pair<const char*, QString>> deletes;
  for (int i = 0; i < kCount; ++i) {
    const QString name = QStringLiteral("many%1.png").arg(i);
    write(name, png);
    adds.append({"add", media(name)});
    // The capitals make every withdrawal depend on the search that ignores letter case.
    deletes.append({"delete", media(name).toUpper()});
  }
  run(feedOf(adds));
  ASSERT_EQ(added_.size(), kCount);
  // Samples slots 0, 37, 74, 111 and 148; slot i must hold address i, which shows that the feed's
  // order was kept.
  for (int i = 0; i < kCount; i += 37) {
    EXPECT_EQ(text("url", i), media(QStringLiteral("many%1.png").arg(i))) << i;
    EXPECT_EQ(text("fullfname", i), folder_ + QStringLiteral("/many%1.png").arg(i)) << i;
    EXPECT_EQ(flag("active", i), 1) << i;
  }
  EXPECT_EQ(text("url", kCount), QStringLiteral("<missing>"));
  EXPECT_EQ(trace_.filter(QStringLiteral(" applied: ")).size(), kCount);
  EXPECT_GE(batches_, 1);
  // The store is new for this test, so its count holds only this run's writings.
  EXPECT_LE(store_.flushCount(), batches_) << "at most one writing a batch";

  trace_.clear();
  // The store counts on across runs, whereas batches_ is replaced by each one, so only the
  // difference can be compared with it.
  const int flushesBefore = store_.flushCount();
  run(feedOf(deletes));
  EXPECT_EQ(trace_.filter(QStringLiteral(" inactive")).size(), kCount);
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(flag("active", i), 0) << i;
  // Withdrawals need no download, so they queue up faster than one batch takes them.
  EXPECT_GT(batches_, 1) << "the withdrawals arrive at once and are split";
  EXPECT_LE(store_.flushCount() - flushesBefore, batches_);

  // With the files gone, the next run forgets every slot: the settings shrink to nothing.
  for (int i = 0; i < kCount; ++i) QFile::remove(folder_ + QStringLiteral("/many%1.png").arg(i));
  trace_.clear();
  // Even a feed without commands clears out old slots: all 150 are inactive and their files were
  // just removed.
  run(feedOf({}));
  EXPECT_TRUE(trace_.contains(QStringLiteral("Update slots forgotten: %1 inactive with their file gone").arg(kCount)));
  // Checking slot 0 is enough, because the list is read from 0 and ends at the first gap.
  for (const char* name : {"url", "active", "fullfname", "caption"}) EXPECT_EQ(text(name, 0), QStringLiteral("<missing>"));
}

}  // namespace
