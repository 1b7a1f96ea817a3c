#pragma once

#include "download_folder_cap.h"
#include "http_client.h"
#include "update_command.h"
#include "update_store.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

namespace feeds {

// Reads the media update feed once and applies its commands in order:
// "delete" of a remembered active address goes to OnDelete; "add" of an
// address that is not remembered as active is checked (OnQuery), streamed
// into a partial file in the media folder within the folder's cap, proved a
// picture the show can show (DownloadProof) and handed to OnDownloaded. The
// callbacks run queued on `receiver`'s thread (the user-interface thread),
// in command order; the worker never waits for them. A stop request ends a
// running transfer within a poll.
class TMediaUpdateThread : public QThread {
 public:
  struct Callbacks {
    // On the worker: whether the command may be downloaded; `reason` says why not.
    std::function<bool(const TUpdateCommand&, QString* reason)> OnQuery;
    std::function<void(const TUpdateCommand&, const QString& partialPath)> OnDownloaded;
    std::function<void(const TUpdateCommand&)> OnDelete;
    std::function<void(const QString& line)> trace;
  };

  TMediaUpdateThread(QString feedUrl, KnownMedia known, QString folder, net::HttpOptions feedHttp,
                     net::HttpOptions mediaHttp, QObject* receiver, Callbacks callbacks);
  ~TMediaUpdateThread() override;

  // 2 MiB for the feed, 64 MiB per media file, 10 s to connect, 30 s and
  // 5 minutes overall, 5 redirects.
  static net::HttpOptions feedHttpOptions();
  static net::HttpOptions mediaHttpOptions();

  // The total the media folder may hold (1 GiB); set before start().
  void setFolderCap(int64_t bytes) { folderCapBytes_ = bytes; }

  void requestStop() { stop_ = true; }
  bool stopRequested() const { return stop_; }
  bool Done() const { return done_; }
  // Status for the owner; the window shows neither.
  bool Failed() const { return failed_; }
  QString ErrorText() const { return errorText_; }
  QString InfoText() const { return infoText_; }

 protected:
  void run() override;

 private:
  void post(std::function<void()> call);
  void trace(const QString& line);

  QString FeedUrl;
  KnownMedia known_;
  QString folder_;
  net::HttpOptions feedHttp_;
  net::HttpOptions mediaHttp_;
  QPointer<QObject> receiver_;
  Callbacks callbacks_;
  int64_t folderCapBytes_ = DownloadFolderCap::kDefaultCapBytes;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  QString errorText_;  // written by the worker, read after Done()
  QString infoText_;
};

}  // namespace feeds
