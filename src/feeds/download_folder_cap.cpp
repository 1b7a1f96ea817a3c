/*
 * Turns the bytes still free under a folder's total into a limit for the next transfer. The walk
 * is made lazily and its result cached, so transferCap() belongs before the file is written and
 * add() after it: a first walk made later would count that file, and add() would count it again.
 */
#include "download_folder_cap.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace feeds {

DownloadFolderCap::DownloadFolderCap(QString folder, int64_t capBytes)
    : folder_(std::move(folder)), capBytes_(std::max<int64_t>(0, capBytes)) {}

int64_t DownloadFolderCap::usedBytes() {
  if (!used_) {
    int64_t total = 0;
    // Links are not followed: what they point at is not held by the folder.
    QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (it.hasNext()) {
      it.next();
      total += std::max<int64_t>(0, it.fileInfo().size());
    }
    used_ = total;
  }
  return *used_;
}

// With a cap of 100, 90 used and a per-file limit of 64 this gives 10; a folder already over its
// cap gives 0, not a negative limit.
int64_t DownloadFolderCap::transferCap(int64_t perFileBytes) {
  return std::clamp<int64_t>(capBytes_ - usedBytes(), 0, std::max<int64_t>(0, perFileBytes));
}

bool DownloadFolderCap::bindsBelow(int64_t perFileBytes) { return transferCap(perFileBytes) < perFileBytes; }

void DownloadFolderCap::add(int64_t bytes) { used_ = usedBytes() + std::max<int64_t>(0, bytes); }

QString DownloadFolderCap::refusal() const {
  if (capBytes_ >= (int64_t(1) << 20) && capBytes_ % (int64_t(1) << 20) == 0) {
    return QStringLiteral("the downloads folder would pass its %1 MiB cap").arg(capBytes_ >> 20);
  }
  return QStringLiteral("the downloads folder would pass its %1 byte cap").arg(capBytes_);
}

}  // namespace feeds
