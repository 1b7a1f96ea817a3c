/*
 * Runs one pass over a media update feed on a worker thread: fetch, parse, then take the commands
 * one by one against a private list of remembered addresses. An add has to get through that list,
 * OnQuery, the room left in the folder, the transfer and the picture proof; a refusal is traced
 * and the loop goes on with the next command. OnDelete and OnDownloaded are posted to the
 * receiver's thread, while OnQuery and trace are called directly on the worker. Both HTTP option
 * sets share the stop flag, and done_ is raised last.
 */
#include "media_update_thread.h"

#include "download_proof.h"
#include "update_feed_parser.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryFile>

namespace feeds {

TMediaUpdateThread::TMediaUpdateThread(QString feedUrl, KnownMedia known, QString folder, net::HttpOptions feedHttp,
                                       net::HttpOptions mediaHttp, QObject* receiver, Callbacks callbacks)
    : FeedUrl(std::move(feedUrl)),
      known_(std::move(known)),
      folder_(std::move(folder)),
      feedHttp_(std::move(feedHttp)),
      mediaHttp_(std::move(mediaHttp)),
      receiver_(receiver),
      callbacks_(std::move(callbacks)) {
  // Both transfers watch this object's own flag through a pointer, so the object must outlive
  // run(); the destructor sees to that by waiting.
  feedHttp_.stop = &stop_;
  mediaHttp_.stop = &stop_;
}

TMediaUpdateThread::~TMediaUpdateThread() {
  // The stop goes first, so that wait() need not sit out a long transfer.
  requestStop();
  wait();
}

net::HttpOptions TMediaUpdateThread::feedHttpOptions() {
  net::HttpOptions options;
  options.connectTimeoutMs = 10000;
  options.deadlineMs = 30000;
  options.maxRedirects = 5;
  options.maxBytes = UpdateFeedParser::kMaxFeedBytes;
  return options;
}

net::HttpOptions TMediaUpdateThread::mediaHttpOptions() {
  net::HttpOptions options;
  options.connectTimeoutMs = 10000;
  options.deadlineMs = 5 * 60 * 1000;
  options.maxRedirects = 5;
  options.maxBytes = int64_t(64) << 20;
  return options;
}

void TMediaUpdateThread::post(std::function<void()> call) {
  if (!receiver_) return;
  QMetaObject::invokeMethod(receiver_.data(), std::move(call), Qt::QueuedConnection);
}

void TMediaUpdateThread::trace(const QString& line) {
  if (callbacks_.trace) callbacks_.trace(line);
}

void TMediaUpdateThread::run() {
  TUpdateCommands commands;
  {
    const net::HttpResult feed = net::HttpClient(feedHttp_).get(FeedUrl);
    QString line = QStringLiteral("Update feed %1: status %2").arg(FeedUrl).arg(feed.status);
    if (!feed.ok) line += QStringLiteral(" (") + feed.error + QLatin1Char(')');
    trace(line);
    if (!feed.ok) {
      failed_ = true;
      errorText_ = QStringLiteral("Unable to download XML file\r\n") + feed.error;
    }
    // A stop skips the parsing and the commands, but done_ is raised on this way out too, so an
    // owner that watches Done() sees the end.
    if (stop_) {
      done_ = true;
      return;
    }
    if (!failed_) {
      UpdateFeedParseResult parsed = UpdateFeedParser::parse(feed.body);
      if (parsed.Failed) {
        failed_ = true;
        errorText_ = parsed.ErrorText;
        trace(QStringLiteral("Update feed %1 refused: %2").arg(FeedUrl, parsed.ErrorText.simplified()));
      } else {
        commands = std::move(parsed.commands);
        infoText_ = QStringLiteral("XML file contains %1 items").arg(commands.size());
      }
    }
  }

  DownloadFolderCap folderCap(folder_, folderCapBytes_);
  for (const TUpdateCommand& command : commands) {
    if (stop_) break;
    int p = known_.indexOf(command.Url);
    if (command.Command == QLatin1String("delete")) {
      if (p >= 0 && known_.active[size_t(p)]) {
        if (callbacks_.OnDelete) post([cb = callbacks_.OnDelete, command] { cb(command); });
        // The address stays in the list, only inactive: a second delete of it is refused, while a
        // later add in the same feed may fetch it again.
        known_.active[size_t(p)] = false;
      } else {
        trace(QStringLiteral("Update delete %1 refused: not remembered as active").arg(command.Url));
      }
    }
    // A delete is finished by now and leaves here without a trace line; only an add goes on.
    if (command.Command != QLatin1String("add")) {
      if (command.Command != QLatin1String("delete")) {
        trace(QStringLiteral("Update command \"%1\" refused: unknown").arg(command.Command.left(40)));
      }
      continue;
    }
    if (p >= 0 && !known_.active[size_t(p)]) {
      // urls and active run in parallel, so both must lose index p; p = -1 then lets the add pass
      // as not remembered.
      known_.urls.removeAt(p);
      known_.active.erase(known_.active.begin() + p);
      p = -1;
    }
    if (p >= 0) {
      trace(QStringLiteral("Update add %1 skipped: already shown").arg(command.Url));
      continue;
    }
    QString reason;
    if (callbacks_.OnQuery && !callbacks_.OnQuery(command, &reason)) {
      trace(QStringLiteral("Update add %1 refused: %2").arg(command.Url, reason));
      continue;
    }
    // The download lands under a partial name inside the folder; the
    // user-interface side renames it once it proves a picture.
    QTemporaryFile partial(QDir(folder_).filePath(UpdateStore::kPartialPrefix + QStringLiteral("XXXXXX")));
    // The file must outlive this object, because the queued callback gets its path; the refusals
    // below therefore remove it themselves.
    partial.setAutoRemove(false);
    if (!partial.open()) {
      trace(QStringLiteral("Update add %1 refused: cannot write in the media folder").arg(command.Url));
      continue;
    }
    const QString partialPath = partial.fileName();
    partial.close();
    net::HttpOptions capped = mediaHttp_;
    capped.maxBytes = folderCap.transferCap(mediaHttp_.maxBytes);
    const bool folderBinds = folderCap.bindsBelow(mediaHttp_.maxBytes);
    net::HttpResult got;
    got.overCap = true;  // a full folder fetches nothing
    if (capped.maxBytes > 0) got = net::HttpClient(capped).download(command.Url, partialPath);
    if (!got.ok) {
      QFile::remove(partialPath);
      // Running over the cap is put down to the folder only when folderBinds is set; otherwise the
      // transfer's own error is given.
      const QString why = got.overCap && folderBinds ? folderCap.refusal() : got.error;
      trace(QStringLiteral("Update add %1 refused: %2").arg(command.Url, why));
      continue;
    }
    // Proved here, off the show's thread: the show never decodes a file
    // only to find that it is no picture.
    if (const auto refusal = DownloadProof::refusal(partialPath, UpdateFeedParser::fileNameOf(command.Url))) {
      QFile::remove(partialPath);
      trace(QStringLiteral("Update add %1 refused: %2").arg(command.Url, *refusal));
      continue;
    }
    // Counted after the proof, so that refused files take up no room, and before the next add asks
    // for its transferCap().
    folderCap.add(QFileInfo(partialPath).size());
    if (callbacks_.OnDownloaded) {
      post([cb = callbacks_.OnDownloaded, command, partialPath] { cb(command, partialPath); });
    } else {
      QFile::remove(partialPath);
    }
  }
  // Raised after the last write to errorText_ and infoText_: the atomic store lets a thread that
  // has seen Done() true read both strings.
  done_ = true;
}

}  // namespace feeds
