#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace feeds {

// The total the media folder may hold. What is in the folder is counted
// once, on first use (one walk of the folder); every download kept in this
// run is added as it arrives. Each transfer's byte cap is what is left, so a
// download that would pass the total is cut off as it arrives.
class DownloadFolderCap {
 public:
  static constexpr int64_t kDefaultCapBytes = int64_t(1) << 30;

  explicit DownloadFolderCap(QString folder, int64_t capBytes = kDefaultCapBytes);

  int64_t capBytes() const { return capBytes_; }
  // The bytes in the folder at the first call plus those added since.
  int64_t usedBytes();
  // The byte cap of the next transfer: at most `perFileBytes`, at most what
  // is left under the total (0 when nothing is).
  int64_t transferCap(int64_t perFileBytes);
  // Whether a transfer capped at transferCap(perFileBytes) was cut by the
  // total rather than by the file's own limit.
  bool bindsBelow(int64_t perFileBytes);
  void add(int64_t bytes);

  // The refusal of a download that would pass the total.
  QString refusal() const;

 private:
  QString folder_;
  int64_t capBytes_;
  std::optional<int64_t> used_;
};

}  // namespace feeds
