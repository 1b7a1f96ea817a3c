#include "stderr_capture.h"

#include "debug_log.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

// Declared weak: present only in builds with a sanitizer runtime.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace platform {
namespace {

std::atomic<bool> enabled{true};
std::mutex mutex;
int users = 0;
int savedFd = -1;    // the real standard error while a capture runs
int captureFd = -1;  // an anonymous in-memory file that receives the text

// A sanitizer that dies during a capture: its report went to the capture, so
// standard error comes back and the report is copied out to it.
void restoreOnDeath() {
  const int saved = savedFd;
  const int capture = captureFd;
  if (saved < 0 || capture < 0) return;
  ::dup2(saved, STDERR_FILENO);
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(capture, buffer, sizeof buffer, at);
    if (got <= 0) break;
    at += got;
    if (::write(STDERR_FILENO, buffer, size_t(got)) < 0) break;
  }
}

QByteArray takeCaptured(int fd) {
  QByteArray text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    at += got;
    text.append(buffer, got);
  }
  return text;
}

}  // namespace

StderrCapture::StderrCapture() {
  if (!enabled.load()) return;
  std::lock_guard<std::mutex> lock(mutex);
  counted_ = true;
  if (users++ > 0) return;
  std::fflush(stderr);
  const int capture = ::memfd_create("saverkit-stderr", MFD_CLOEXEC);
  const int saved = capture < 0 ? -1 : ::dup(STDERR_FILENO);
  if (saved < 0 || ::dup2(capture, STDERR_FILENO) < 0) {
    // Nothing is captured; standard error stays as it was.
    if (saved >= 0) ::close(saved);
    if (capture >= 0) ::close(capture);
    return;
  }
  savedFd = saved;
  captureFd = capture;
  static std::once_flag callbackSet;
  if (__sanitizer_set_death_callback) std::call_once(callbackSet, [] { __sanitizer_set_death_callback(restoreOnDeath); });
}

StderrCapture::~StderrCapture() {
  QByteArray text;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!counted_ || --users > 0 || captureFd < 0) return;
    std::fflush(stderr);
    ::dup2(savedFd, STDERR_FILENO);
    ::close(savedFd);
    savedFd = -1;
    text = takeCaptured(captureFd);
    ::close(captureFd);
    captureFd = -1;
  }
  for (const QByteArray& line : text.split('\n')) {
    if (!line.trimmed().isEmpty()) DebugLog(QString::fromLocal8Bit(line));
  }
}

void StderrCapture::setEnabled(bool on) { enabled.store(on); }

}  // namespace platform
