#include "saver_temp_dir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString withoutTrailingSeparators(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QString withTrailingSeparator(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isUsableParent(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool isPrivateDirectory(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(withoutTrailingSeparators(path)).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString privateTempDir(const QString& parentDir, const QString& name) {
  const QString parent = withoutTrailingSeparators(parentDir);
  const QString wanted = parent + QLatin1Char('/') + name;
  // mkdir never follows a link at the last component: if anything already
  // sits at that name it fails with EEXIST and the check below decides.
  ::mkdir(QFile::encodeName(wanted).constData(), 0700);
  if (isPrivateDirectory(wanted)) return withTrailingSeparator(wanted);

  QByteArray pattern = QFile::encodeName(wanted + QStringLiteral("-XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return withTrailingSeparator(QFile::decodeName(pattern));
}

namespace {

std::mutex mutex;
QString cached;
std::vector<QString> madeThisRun;  // folders with a random name, made by this process

void removeAtExit() { removeOwnSaverTempDirs(); }

// The private folder `name` in `parent`; one made under a random name
// (someone else holds the usual one) is remembered for removal at exit.
QString privateTempDirOfRun(const QString& parent, const QString& name) {
  const QString dir = privateTempDir(parent, name);
  if (dir.isEmpty() || dir == withTrailingSeparator(withoutTrailingSeparators(parent) + QLatin1Char('/') + name)) {
    return dir;
  }
  if (madeThisRun.empty()) std::atexit(removeAtExit);
  madeThisRun.push_back(dir);
  return dir;
}

}  // namespace

QString GetSaverTempDir() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!cached.isEmpty() && isPrivateDirectory(cached)) return cached;

  const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  cached.clear();
  if (isUsableParent(runtimeDir)) cached = privateTempDirOfRun(runtimeDir, QStringLiteral("saverkit"));
  if (cached.isEmpty() || !isPrivateDirectory(cached)) {
    cached = privateTempDirOfRun(QDir::tempPath(), QStringLiteral("saverkit-%1").arg(::geteuid()));
  }
  return cached;
}

void removeOwnSaverTempDirs() {
  std::lock_guard<std::mutex> lock(mutex);
  for (const QString& dir : madeThisRun) {
    // Still the private folder that was made: never a link planted since.
    if (isPrivateDirectory(dir)) QDir(dir).removeRecursively();
  }
  madeThisRun.clear();
  cached.clear();
}

}  // namespace platform
