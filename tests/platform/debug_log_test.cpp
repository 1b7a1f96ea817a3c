/*
 * Checks the debug log against files in a temporary folder: when it stays off, which bytes it
 * appends, which targets it skips and how control characters are written out. The environment
 * belongs to the whole process, so the fixture saves the log variable before each test and puts it
 * back afterwards. The tests change the variable, call DebugLog and read the file back at once, so
 * they rely on the log noticing a new value at a later call and having the line in the file when
 * it returns. The escaping is also tested alone through traceLineText, which needs neither fixture
 * nor file.
 */
#include "debug_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets SAVER_DEBUG_LOG for one test and restores the previous value.
class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
    // whether it was set is recorded separately.
    hadValue_ = qEnvironmentVariableIsSet(platform::kDebugLogVariable);
    previous_ = qgetenv(platform::kDebugLogVariable);
  }
  void TearDown() override {
    if (hadValue_) {
      qputenv(platform::kDebugLogVariable, previous_);
    } else {
      qunsetenv(platform::kDebugLogVariable);
    }
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  static QByteArray contents(const QString& file) {
    QFile f(file);
    // The marker tells a file that cannot be opened from one that is merely empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
  bool hadValue_ = false;
  QByteArray previous_;
};

TEST_F(DebugLogTest, WritesNothingWithoutTheVariable) {
  qunsetenv(platform::kDebugLogVariable);
  const QDir before(dir_.path());
  platform::DebugLog(QStringLiteral("LoadImage 12 ms"));
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

  qputenv(platform::kDebugLogVariable, QByteArray());  // set but empty is off as well
  platform::DebugLog(QStringLiteral("LoadImage 12 ms"));
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(DebugLogTest, AppendsEachLineToTheNamedFile) {
  const QString file = path(QStringLiteral("trace.log"));
  {
    // The scope closes the file, so the earlier text is on disk before the log opens it; that text
    // surviving shows appending, not truncation.
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier run\n");
  }
  qputenv(platform::kDebugLogVariable, QFile::encodeName(file));
  platform::DebugLog(QStringLiteral("FinishScreenSaver done"));
  platform::DebugLog(QString::fromUtf8("Bildschirmschoner \xC3\xA4"));
  // An empty message still makes a line, the second of the two newlines that end the expected
  // text.
  platform::DebugLog(QString());
  EXPECT_EQ(contents(file), QByteArray("earlier run\nFinishScreenSaver done\nBildschirmschoner \xC3\xA4\n\n"));
}

TEST_F(DebugLogTest, UnwritableTargetsAreSkippedQuickly) {
  // A reader-less FIFO would block an ordinary open for ever.
  const QString fifo = path(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A folder, a path whose parent folders do not exist, and a FIFO that nobody reads.
  const QString targets[] = {dir_.path(), path(QStringLiteral("no/such/folder/log")), fifo};
  for (const QString& target : targets) {
    qputenv(platform::kDebugLogVariable, QFile::encodeName(target));
    QElapsedTimer timer;
    timer.start();
    platform::DebugLog(QStringLiteral("line"));
    EXPECT_LT(timer.elapsed(), 1000) << target.toStdString();
  }
  // The log must not create missing parent folders on the way to its file.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("no"))));
}

TEST(TraceLineText, EscapesEveryControlCharacter) {
  struct Case {
    QString line;
    QString written;
  };
  // The cases sit on the edges of the escaped ranges: 0x1F is escaped but 0x20 is not, and 0x7F to
  // 0x9F are escaped while 0x7E and 0xA0 stay. Newline, return and tab have short forms; the
  // others become two upper-case hex digits.
  const Case cases[] = {
      {QStringLiteral("Update add http://h/a.png applied"), QStringLiteral("Update add http://h/a.png applied")},
      {QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\nb\\rc\\td")},
      {QString(QChar(0)) + QChar(0x01) + QChar(0x1B) + QChar(0x1F) + QChar(0x20),
       QStringLiteral("\\x00\\x01\\x1B\\x1F ")},
      {QString(QChar(0x7E)) + QChar(0x7F) + QChar(0x80) + QChar(0x85) + QChar(0x9F) + QChar(0xA0),
       QStringLiteral("~\\x7F\\x80\\x85\\x9F") + QChar(0xA0)},
      // A backslash of the text stays as it is; letters beyond Latin-1 too.
      {QString::fromUtf8("C:\\x \xC3\xA4\xE2\x80\xA8"), QString::fromUtf8("C:\\x \xC3\xA4\xE2\x80\xA8")},
      {QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::traceLineText(c.line), c.written) << c.line.toStdString();
}

TEST_F(DebugLogTest, OutsideTextCannotForgeASecondLine) {
  const QString file = path(QStringLiteral("trace.log"));
  qputenv(platform::kDebugLogVariable, QFile::encodeName(file));
  platform::DebugLog(QStringLiteral("Update feed http://h/\nUpdate add http://x/forged.png applied: /tmp/forged\r\n refused"));
  // The bytes C2 85 are one character, U+0085, so one escape is expected and not one for each
  // byte.
  platform::DebugLog(QString::fromUtf8("Tab\there \xC2\x85next"));
  EXPECT_EQ(contents(file),
            QByteArray("Update feed http://h/\\nUpdate add http://x/forged.png applied: /tmp/forged\\r\\n refused\n"
                       "Tab\\there \\x85next\n"));
}

}  // namespace
