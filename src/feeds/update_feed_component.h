#pragma once

#include "media_update_thread.h"
#include "saver_package.h"
#include "settings_store.h"
#include "settings_write_behind.h"
#include "show_component.h"
#include "update_batch_applier.h"
#include "update_store.h"
#include "user_settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace feeds {

// The media update feed in the show: at its start-up moment, when the
// package allows updates and the user has not turned them off, forgets the
// slots whose media are gone for good, reads the remembered media and
// starts the worker. The worker's downloads and withdrawals queue up here
// and are applied on the user-interface thread in short batches, the
// settings written once a batch, with the event loop's turn between them.
class UpdateFeedComponent : public show::ShowComponent {
 public:
  struct Environment {
    std::function<std::unique_ptr<package::SettingsStore>()> openStore;
    QString folder;  // empty: the user's media folder of the saver
    UpdateStore::AddItem addItem;
    std::function<void(const QString& line)> trace;
    net::HttpOptions feedHttp = TMediaUpdateThread::feedHttpOptions();
    net::HttpOptions mediaHttp = TMediaUpdateThread::mediaHttpOptions();
    UpdateBatchApplier::Limits batches;
  };

  UpdateFeedComponent(const package::SaverPackage& package, const package::UserSettings& settings,
                      Environment environment);
  ~UpdateFeedComponent() override;

  void startUp(show::StartUpMoment moment) override;
  void closeStep(show::CloseMoment moment) override;

  // Appends the downloaded file as an item with the command's caption and
  // size settings (AddExternalItem).
  static void appendItem(package::SaverPackage& package, const QString& fullPath, const QString& extension,
                         const TUpdateCommand& command);

  bool workerStarted() const { return worker_ != nullptr; }
  const TMediaUpdateThread* worker() const { return worker_.get(); }
  const UpdateStore* store() const { return updates_.get(); }
  const SettingsWriteBehind* settingsWriter() const { return writeBehind_.get(); }
  const UpdateBatchApplier* applier() const { return applier_.get(); }
  // Whether commands are still waiting to be applied.
  bool applying() const { return applier_ && applier_->waiting() > 0; }

 private:
  bool stopped() const { return !worker_ || worker_->stopRequested(); }
  void enqueue(UpdateBatchApplier::Command command);
  void applyBatch();

  const package::SaverPackage& package_;
  const package::UserSettings& settings_;
  Environment environment_;
  std::unique_ptr<package::SettingsStore> settingsStore_;  // read at the start
  std::unique_ptr<SettingsWriteBehind> writeBehind_;       // written out on a thread of its own
  std::unique_ptr<UpdateStore> updates_;
  QElapsedTimer clock_;
  std::unique_ptr<UpdateBatchApplier> applier_;
  QObject receiver_;  // the worker's callbacks run on its thread
  QTimer batchTimer_;  // zero time: the next batch after the events waiting
  std::unique_ptr<TMediaUpdateThread> worker_;
};

}  // namespace feeds
