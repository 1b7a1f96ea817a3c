/*
 * Wires the update feed together: the worker's callbacks become commands in applier_, a zero-time
 * timer applies them in batches, and updates_ carries them out against settings held by
 * writeBehind_. startUp() builds this chain from the store up to the worker and the destructor
 * takes it down from the worker back, because each part uses the one built before it. Once the
 * worker is asked to stop, stopped() turns late callbacks away.
 */
#include "update_feed_component.h"

#include "external_item.h"
#include "http_client.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>

namespace feeds {

UpdateFeedComponent::UpdateFeedComponent(const package::SaverPackage& package, const package::UserSettings& settings,
                                         Environment environment)
    : package_(package), settings_(settings), environment_(std::move(environment)) {
  batchTimer_.setSingleShot(true);
  batchTimer_.setInterval(0);
  QObject::connect(&batchTimer_, &QTimer::timeout, &receiver_, [this] { applyBatch(); });
}

UpdateFeedComponent::~UpdateFeedComponent() {
  if (worker_) worker_->requestStop();
  batchTimer_.stop();
  // Needs updates_, which its flush calls. After a closeStep() that already wrote everything, this
  // writes nothing more.
  if (applier_) applier_->finish();
  worker_.reset();  // before the receiver of its callbacks
  // Only once the worker is gone, so that no new partial file can appear behind the clean-up.
  if (updates_) updates_->removePartialDownloads();  // and the downloads never applied
  updates_.reset();
  writeBehind_.reset();  // waits for the last writing
}

void UpdateFeedComponent::startUp(show::StartUpMoment moment) {
  if (moment != show::StartUpMoment::StartUpdateFeed || worker_) return;
  if (!package_.header.AllowUpdates || settings_.DisableAutoupdate) return;
  const QString feedUrl = package::fromWindows1252(package_.texts[package::kUpdateFeedText]).trimmed();
  if (feedUrl.isEmpty() || !environment_.openStore) return;
  // This store serves reads as the base of writeBehind_; the writer thread calls openStore again
  // for the one it writes to.
  settingsStore_ = environment_.openStore();
  if (!settingsStore_) return;
  const QString saverName = package::fromWindows1252(package_.texts[package::kSaverNameText]);
  const QString folder =
      environment_.folder.isEmpty() ? UpdateStore::userMediaFolder(saverName) : environment_.folder;
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  writeBehind_ = std::make_unique<SettingsWriteBehind>(*settingsStore_, environment_.openStore, environment_.trace);
  updates_ = std::make_unique<UpdateStore>(*writeBehind_, saverName, folder, environment_.addItem,
                                           environment_.trace);
  // Has to come before the worker starts, or it could take files of the downloads now running.
  updates_->removePartialDownloads();
  // Before knownMedia() is read for the worker below, so the forgotten slots are not in the list
  // it gets.
  const int pruned = updates_->pruneGoneSlots();
  if (pruned > 0 && environment_.trace) {
    environment_.trace(QStringLiteral("Update slots forgotten: %1 inactive with their file gone").arg(pruned));
  }
  clock_.start();
  applier_ = std::make_unique<UpdateBatchApplier>([this] { return clock_.elapsed(); },
                                                  [this] { updates_->flush(); }, environment_.batches);

  TMediaUpdateThread::Callbacks callbacks;
  // Uses the command's address alone and no member of the component.
  callbacks.OnQuery = [](const TUpdateCommand& command, QString* reason) {
    if (!net::HttpClient::allowedUrl(command.Url)) {
      if (reason) *reason = QStringLiteral("only http and https addresses are fetched");
      return false;
    }
    return UpdateStore::mediaFileName(command.Url, reason).has_value();
  };
  callbacks.OnDownloaded = [this](const TUpdateCommand& command, const QString& partialPath) {
    if (stopped()) {
      // No command will carry this file any further, so it is removed here.
      QFile::remove(partialPath);
      return;
    }
    // The command and path are copied into the lambda, since it runs in a later batch, after this
    // callback has returned.
    enqueue([this, command, partialPath] { updates_->OnDownloaded(command, partialPath); });
  };
  callbacks.OnDelete = [this](const TUpdateCommand& command) {
    if (!stopped()) enqueue([this, command] { updates_->OnDelete(command); });
  };
  callbacks.trace = environment_.trace;
  worker_ = std::make_unique<TMediaUpdateThread>(feedUrl, updates_->knownMedia(), folder, environment_.feedHttp,
                                                 environment_.mediaHttp, &receiver_, std::move(callbacks));
  worker_->start(QThread::LowPriority);
}

// Many neighbouring arguments are QStrings, so a swapped pair may compile unnoticed; note that
// LabelY goes before LabelX.
void UpdateFeedComponent::appendItem(package::SaverPackage& package, const QString& fullPath,
                                     const QString& extension, const TUpdateCommand& c) {
  package::AddExternalItem(package, fullPath, extension, c.Position, c.ImageSize, c.Bold, c.Italic, c.FontSize,
                           c.FontName, c.Shadow, c.Antialiased, c.Transparent, c.FontBg, c.LabelY, c.LabelX,
                           c.FontColor, c.LabelPosition, c.Caption);
}

void UpdateFeedComponent::enqueue(UpdateBatchApplier::Command command) {
  applier_->enqueue(std::move(command));
  // Callbacks that arrive before the timer fires join the same batch.
  if (!batchTimer_.isActive()) batchTimer_.start();
}

void UpdateFeedComponent::applyBatch() {
  if (!applier_) return;
  // The timer is single-shot and has to be started again for each further batch. After a stop the
  // applier has dropped its queue and returns false, so the chain ends.
  if (applier_->applyBatch([this] { return stopped(); })) batchTimer_.start();
}

// Closing keeps what was applied and drops what still waits: the partial
// downloads of the dropped commands go with the component.
void UpdateFeedComponent::closeStep(show::CloseMoment moment) {
  if (moment != show::CloseMoment::StopWorkers || !worker_) return;
  // Comes first, so that callbacks still queued for receiver_ see stopped() and add nothing to the
  // emptied queue.
  worker_->requestStop();
  batchTimer_.stop();
  if (applier_) applier_->finish();
}

}  // namespace feeds
