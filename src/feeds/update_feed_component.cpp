/*
 * Links a background update worker with the store that files its results. startUp checks the
 * package and user switches, opens the settings, prepares the folder and only then starts the
 * worker, which needs the store's list of known media. The worker's results come back through
 * callbacks that pass them to the store, unless a stop has been requested. Teardown runs the other
 * way round: worker first, then its leftover files.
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
    : package_(package), settings_(settings), environment_(std::move(environment)) {}

UpdateFeedComponent::~UpdateFeedComponent() {
  worker_.reset();  // before the receiver of its callbacks
  if (updates_) updates_->removePartialDownloads();
}

void UpdateFeedComponent::startUp(show::StartUpMoment moment) {
  if (moment != show::StartUpMoment::StartUpdateFeed || worker_) return;
  if (!package_.header.AllowUpdates || settings_.DisableAutoupdate) return;
  const QString feedUrl = package::fromWindows1252(package_.texts[package::kUpdateFeedText]).trimmed();
  if (feedUrl.isEmpty() || !environment_.openStore) return;
  settingsStore_ = environment_.openStore();
  // Giving up here or below leaves worker_ null, which stopped() counts as stopped.
  if (!settingsStore_) return;
  const QString saverName = package::fromWindows1252(package_.texts[package::kSaverNameText]);
  const QString folder =
      environment_.folder.isEmpty() ? UpdateStore::userMediaFolder(saverName) : environment_.folder;
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  updates_ = std::make_unique<UpdateStore>(*settingsStore_, saverName, folder, environment_.addItem,
                                           environment_.trace);
  // Must come before the worker starts, because the cleanup goes by name pattern and would also
  // match a download in progress.
  updates_->removePartialDownloads();

  TMediaUpdateThread::Callbacks callbacks;
  // Captures nothing and calls only static functions, so it depends on no state of this component.
  callbacks.OnQuery = [](const TUpdateCommand& command, QString* reason) {
    if (!net::HttpClient::allowedUrl(command.Url)) {
      if (reason) *reason = QStringLiteral("only http and https addresses are fetched");
      return false;
    }
    return UpdateStore::mediaFileName(command.Url, reason).has_value();
  };
  callbacks.OnDownloaded = [this](const TUpdateCommand& command, const QString& partialPath) {
    // A download queued before the stop request can still arrive after it. The file is this
    // callback's to dispose of, so it is removed rather than left in the folder.
    if (stopped()) {
      QFile::remove(partialPath);
      return;
    }
    updates_->OnDownloaded(command, partialPath);
  };
  callbacks.OnDelete = [this](const TUpdateCommand& command) {
    if (!stopped()) updates_->OnDelete(command);
  };
  callbacks.trace = environment_.trace;
  worker_ = std::make_unique<TMediaUpdateThread>(feedUrl, updates_->knownMedia(), folder, environment_.feedHttp,
                                                 environment_.mediaHttp, &receiver_, std::move(callbacks));
  worker_->start(QThread::LowPriority);
}

// The arguments run almost in reverse of the command's fields, with LabelY before LabelX and
// several strings and flags side by side. Check the order against AddExternalItem when changing
// it, since two swapped neighbours of one type still compile.
void UpdateFeedComponent::appendItem(package::SaverPackage& package, const QString& fullPath,
                                     const QString& extension, const TUpdateCommand& c) {
  package::AddExternalItem(package, fullPath, extension, c.Position, c.ImageSize, c.Bold, c.Italic, c.FontSize,
                           c.FontName, c.Shadow, c.Antialiased, c.Transparent, c.FontBg, c.LabelY, c.LabelX,
                           c.FontColor, c.LabelPosition, c.Caption);
}

void UpdateFeedComponent::closeStep(show::CloseMoment moment) {
  if (moment == show::CloseMoment::StopWorkers && worker_) worker_->requestStop();
}

}  // namespace feeds
