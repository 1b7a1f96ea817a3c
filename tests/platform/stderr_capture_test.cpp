/*
 * Checks that StderrCapture diverts what is written to standard error into the debug log while an
 * object lives, and gives the stream back afterwards. The first test puts a file in place of the
 * real standard error, so text written outside the capture can be read back; the second turns
 * capturing off.
 */
#include "debug_log.h"
#include "stderr_capture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using platform::StderrCapture;

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes to the descriptor directly, past the buffers of stdio.
void writeErr(const char* text) { ASSERT_GT(::write(STDERR_FILENO, text, std::strlen(text)), 0); }

}  // namespace

// What a library writes to standard error during a capture (nested ones
// included) becomes trace lines; before and after, standard error is itself.
TEST(StderrCapture, SendsWhatLibrariesPrintToTheTrace) {
  QTemporaryDir dir;
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));
  const QString err = dir.filePath(QStringLiteral("stderr.txt"));
  qputenv(platform::kDebugLogVariable, QFile::encodeName(trace));
  // Text still pending belongs to the real standard error, so it has to leave before the
  // descriptor is replaced.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(QFile::encodeName(err).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  ::close(file);

  writeErr("before\n");
  {
    const StderrCapture outer;
    writeErr("libpng error: Read Error\n");
    {
      const StderrCapture inner;
      std::fprintf(stderr, "TIFFReadDirectory: IO error\n");
    }
    // The end of the inner capture must not end the outer one. This text has no newline, yet it
    // becomes a complete line in the trace.
    writeErr("still captured");
  }
  writeErr("after\n");

  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  qunsetenv(platform::kDebugLogVariable);
  EXPECT_EQ(contents(err), QByteArray("before\nafter\n"));
  EXPECT_EQ(contents(trace), QByteArray("libpng error: Read Error\nTIFFReadDirectory: IO error\nstill captured\n"));
}

TEST(StderrCapture, CapturesNothingWhenDisabled) {
  QTemporaryDir dir;
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));
  qputenv(platform::kDebugLogVariable, QFile::encodeName(trace));
  StderrCapture::setEnabled(false);
  {
    const StderrCapture capture;
    std::fprintf(stderr, "a fuzzer's report\n");
  }
  // The setting is static and would otherwise stay off for later tests in the process.
  StderrCapture::setEnabled(true);
  qunsetenv(platform::kDebugLogVariable);
  EXPECT_FALSE(QFile::exists(trace));
}
