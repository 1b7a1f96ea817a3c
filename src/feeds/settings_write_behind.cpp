/*
 * Keeps each write twice on the calling thread: in written_, which answers reads at once, and in
 * waiting_, which flush() moves to the writer thread as an event posted to inbox_. There Writer
 * opens its own store, applies the writes in order and writes the store out. The order of the
 * events is what orders the work, and once the thread runs, Writer's fields are touched there, so
 * they need no lock.
 */
#include "settings_write_behind.h"

#include <QMetaObject>

namespace feeds {

using package::SettingsValue;

struct SettingsWriteBehind::Writer {
  Open open;
  Trace trace;
  std::unique_ptr<package::SettingsStore> store;
  bool opened = false;
  bool writeOutPosted = false;
  bool unwritten = false;  // applied since the last writing out

  package::SettingsStore* target() {
    if (!opened) {
      // Set before the call, so a failed open is not tried again: target() then stays null and
      // apply() drops its writes.
      opened = true;
      if (open) store = open();
    }
    return store.get();
  }
  void apply(const std::vector<Write>& writes) {
    package::SettingsStore* s = target();
    if (!s) return;
    unwritten = unwritten || !writes.empty();
    for (const Write& w : writes) {
      if (!w.value) {
        s->deleteValue(w.key, w.name);
      } else if (w.value->type == SettingsValue::Type::Integer) {
        s->setInteger(w.key, w.name, w.value->integer);
      } else {
        s->setString(w.key, w.name, w.value->text);
      }
    }
  }
  void writeOut(std::atomic<int>& writings) {
    writeOutPosted = false;
    if (!store || !unwritten) return;
    unwritten = false;
    QString error;
    if (!store->flush(&error) && trace) trace(QStringLiteral("Update settings not written: %1").arg(error));
    // Counts attempts: a flush that failed and was traced counts too.
    ++writings;
  }
};

SettingsWriteBehind::SettingsWriteBehind(const package::SettingsStore& base, Open open, Trace trace)
    : base_(base), writer_(std::make_shared<Writer>()) {
  writer_->open = std::move(open);
  writer_->trace = std::move(trace);
  inbox_ = new QObject;
  inbox_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
}

SettingsWriteBehind::~SettingsWriteBehind() {
  flush();
  // Queued after every hand-over: the last writing, then the thread ends.
  QMetaObject::invokeMethod(inbox_, [writer = writer_, &writings = writings_] {
    // A writeOut posted by an earlier hand-over may still be queued behind this event, so the last
    // writing is done here. If that one runs afterwards, it finds no store and returns.
    writer->writeOut(writings);
    writer->store.reset();  // on the thread that made it
    QThread::currentThread()->quit();
  }, Qt::QueuedConnection);
  thread_.wait();
  delete inbox_;  // its thread has ended
}

QString SettingsWriteBehind::normalised(const QString& key) { return package::splitKeyPath(key).join(QLatin1Char('\\')); }

void SettingsWriteBehind::record(const QString& key, const QString& name, std::optional<SettingsValue> value) {
  const QString k = normalised(key);
  // An empty value is stored as well, since it must hide what base_ still holds under the name.
  // written_ keeps the last write of a name, waiting_ keeps all of them in order.
  written_[{k, name}] = value;
  waiting_.push_back({k, name, std::move(value)});
}

bool SettingsWriteBehind::keyExists(const QString& key) const {
  const QString k = normalised(key);
  // Pairs sort by key first and an empty name sorts lowest, so the scan starts at the key's first
  // entry and ends where the key changes.
  for (auto it = written_.lower_bound({k, QString()}); it != written_.end() && it->first.first == k; ++it) {
    if (it->second) return true;
  }
  return base_.keyExists(key);
}

std::optional<SettingsValue> SettingsWriteBehind::value(const QString& key, const QString& name) const {
  const auto it = written_.find({normalised(key), name});
  if (it != written_.end()) return it->second;
  return base_.value(key, name);
}

void SettingsWriteBehind::setInteger(const QString& key, const QString& name, int32_t value) {
  record(key, name, SettingsValue::fromInteger(value));
}

void SettingsWriteBehind::setString(const QString& key, const QString& name, const QString& value) {
  record(key, name, SettingsValue::fromString(value));
}

void SettingsWriteBehind::deleteValue(const QString& key, const QString& name) { record(key, name, std::nullopt); }

QStringList SettingsWriteBehind::subkeys(const QString& key) const { return base_.subkeys(key); }

bool SettingsWriteBehind::flush(QString*) {
  if (waiting_.empty()) return true;
  // The writing out is queued behind the hand-overs already waiting, so
  // a writer that falls behind writes once for all of them.
  QMetaObject::invokeMethod(inbox_, [writer = writer_, writes = std::move(waiting_), inbox = inbox_,
                                     &writings = writings_] {
    writer->apply(writes);
    // With hand-overs A, B and C queued, A posts the writing behind C; B and C find it posted and
    // only apply. One writing then covers all three.
    if (writer->writeOutPosted || !writer->store) return;
    writer->writeOutPosted = true;
    QMetaObject::invokeMethod(inbox, [writer, &writings] { writer->writeOut(writings); }, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
  waiting_.clear();
  return true;
}

}  // namespace feeds
