#pragma once

#include "settings_store.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace feeds {

// A settings store whose writing out happens on a thread of its own.
//
// Rewriting a settings file of a thousand remembered downloads takes longer
// than a frame, so the user-interface thread only records the writes: reads
// see them at once (and fall back to `base` for the rest), and flush() hands
// those since the last flush to the writer thread, which applies them to a
// store of its own (`open`, called there) and writes it out, once for all
// the writes waiting. Destruction hands over the rest and waits for the
// writing to end.
class SettingsWriteBehind : public package::SettingsStore {
 public:
  using Open = std::function<std::unique_ptr<package::SettingsStore>()>;
  using Trace = std::function<void(const QString& line)>;

  SettingsWriteBehind(const package::SettingsStore& base, Open open, Trace trace = {});
  ~SettingsWriteBehind() override;

  bool keyExists(const QString& key) const override;
  std::optional<package::SettingsValue> value(const QString& key, const QString& name) const override;
  void setInteger(const QString& key, const QString& name, int32_t value) override;
  void setString(const QString& key, const QString& name, const QString& value) override;
  void deleteValue(const QString& key, const QString& name) override;
  // The base's subkeys: the writes here create none the base lacks for the
  // update feed's one key.
  QStringList subkeys(const QString& key) const override;
  // Hands the writes over; true, since a failure is known only on the
  // writer, which traces it.
  bool flush(QString* error = nullptr) override;

  // How many times the writer wrote its store out.
  int writings() const { return writings_.load(); }

 private:
  struct Write {
    QString key;
    QString name;
    std::optional<package::SettingsValue> value;  // none: deleted
  };
  struct Writer;

  void record(const QString& key, const QString& name, std::optional<package::SettingsValue> value);
  static QString normalised(const QString& key);

  const package::SettingsStore& base_;
  std::map<std::pair<QString, QString>, std::optional<package::SettingsValue>> written_;
  std::vector<Write> waiting_;
  QThread thread_;
  QObject* inbox_ = nullptr;  // lives on thread_
  std::shared_ptr<Writer> writer_;  // used on thread_ only
  std::atomic<int> writings_{0};
};

}  // namespace feeds
