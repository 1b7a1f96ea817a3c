/*
 * Checks a library that is looked up under several file names and gives either all the functions
 * asked for or none. A table of cases compares the result of load() with the reported name, the
 * error and the addresses; another test calls the resolved functions. The last test lets many
 * threads load one object at once, with the debug log pointed at a temporary file to count the
 * failures traced.
 */
#include "optional_library.h"

#include "debug_log.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::OptionalLibrary;

namespace {

// The test's own library, built beside it: saverkit_fixture_add and
// saverkit_fixture_name.
const QString kFixture = QStringLiteral(SAVERKIT_OPTIONAL_LIBRARY_FIXTURE);
const QString kMissing = QStringLiteral("libsaverkit-no-such-library.so.7");
using Add = int (*)(int, int);
using Name = const char* (*)();

TEST(OptionalLibrary, OpensTheFirstNameThatOpensAndResolvesTheWholeTableOrNothing) {
  const struct {
    const char* what;
    QStringList names;
    // The position of a name here is the index that address() takes.
    std::vector<const char*> symbols;
    bool available;
    QString opened;     // the file name it reports
    QString errorHas;   // a word the error must hold; empty when available
  } cases[] = {
      {"both functions", {kFixture}, {"saverkit_fixture_add", "saverkit_fixture_name"}, true, kFixture, {}},
      {"the second name", {kMissing, kFixture}, {"saverkit_fixture_name", "saverkit_fixture_add"}, true, kFixture, {}},
      {"no file", {kMissing}, {"saverkit_fixture_add"}, false, kMissing, kMissing},
      {"no name at all", {}, {"saverkit_fixture_add"}, false, {}, QStringLiteral("no file name")},
      {"a missing function", {kFixture}, {"saverkit_fixture_add", "saverkit_fixture_gone"}, false, kFixture,
       QStringLiteral("saverkit_fixture_gone")},
      {"missing first", {kFixture}, {"saverkit_fixture_gone", "saverkit_fixture_add"}, false, kFixture,
       QStringLiteral("saverkit_fixture_gone")},
  };
  for (const auto& c : cases) {
    const OptionalLibrary library(c.names, c.symbols);
    ASSERT_EQ(library.load(), c.available) << c.what << ": " << library.error().toStdString();
    EXPECT_EQ(library.fileName(), c.opened) << c.what;
    EXPECT_EQ(library.error().isEmpty(), c.available) << c.what;
    // Every string contains the empty one, so this line says nothing about the available cases;
    // the line above covers those by requiring an empty error.
    EXPECT_TRUE(library.error().contains(c.errorHas)) << c.what << ": " << library.error().toStdString();
    // One missing function empties the whole table: in the case "a missing function",
    // saverkit_fixture_add does exist in the file, yet its address must be null too.
    for (size_t i = 0; i < c.symbols.size(); ++i) {
      EXPECT_EQ(library.address(i) != nullptr, c.available) << c.what << ", symbol " << i;
    }
    // An index just past the table gives null.
    EXPECT_EQ(library.address(c.symbols.size()), nullptr) << c.what;
  }
}

TEST(OptionalLibrary, ResolvedFunctionsAreTheLibrarysOwn) {
  const OptionalLibrary library({kFixture}, {"saverkit_fixture_add", "saverkit_fixture_name"});
  ASSERT_TRUE(library.load()) << library.error().toStdString();
  // The casts must match the signatures in the fixture library, since nothing checks them at run
  // time.
  EXPECT_EQ(reinterpret_cast<Add>(library.address(0))(40, 2), 42);
  EXPECT_STREQ(reinterpret_cast<Name>(library.address(1))(), "optional library fixture");
}

// Threads asking at once all get the one answer, and a library that cannot
// be had is traced once, in one line that names what is missing.
class OptionalLibraryTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    hadValue_ = qEnvironmentVariableIsSet(platform::kDebugLogVariable);
    previous_ = qgetenv(platform::kDebugLogVariable);
    // Set before the test body makes its libraries, so that a failing load has somewhere to be
    // traced.
    qputenv(platform::kDebugLogVariable, QFile::encodeName(trace()));
  }
  void TearDown() override {
    if (hadValue_) {
      qputenv(platform::kDebugLogVariable, previous_);
    } else {
      qunsetenv(platform::kDebugLogVariable);
    }
  }
  QString trace() const { return dir_.filePath(QStringLiteral("trace.log")); }
  QStringList traceLines() const {
    QFile file(trace());
    // No file means no lines, which is also how it looks when nothing was ever traced.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QTemporaryDir dir_;
  bool hadValue_ = false;
  QByteArray previous_;
};

TEST_F(OptionalLibraryTrace, ThreadsShareOneLoadAndAFailureIsTracedOnce) {
  // Both passes write to the same trace file. The complete library should add nothing, so the
  // single line expected at the end must come from the second pass.
  for (const bool complete : {true, false}) {
    const OptionalLibrary library({kFixture}, {"saverkit_fixture_add", complete ? "saverkit_fixture_name" : "saverkit_fixture_gone"});
    std::atomic<int> loaded{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      // The threads spin until all have been started, so that their calls to load() overlap as far
      // as possible. They use the locals by reference, so they must be joined before the pass
      // ends.
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        if (library.load()) ++loaded;
      });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(loaded.load(), complete ? 8 : 0);
    // A later call gives the same answer, and on failure it must not add a line.
    EXPECT_EQ(library.load(), complete);
  }
  const QStringList lines = traceLines();
  // Nine failed calls, eight from the threads and one after them, leave one line.
  ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Library %1 could not be loaded: ").arg(kFixture)))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QLatin1String("saverkit_fixture_gone"))) << lines[0].toStdString();
}

}  // namespace
