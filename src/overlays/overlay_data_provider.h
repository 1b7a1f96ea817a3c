#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

namespace overlays {

// Where an overlay reads its artwork and settings, and the one channel
// between overlays: the clock publishes its position code as "ClockPos",
// the calendar as "CalendPos".
class TOverlayDataProvider {
 public:
  virtual ~TOverlayDataProvider() = default;

  // `stream` holds the named resource's bytes; false when there is none.
  virtual bool ReadStream(QByteArray& stream, const QByteArray& name) = 0;
  virtual bool ReadString(QByteArray& text, const QByteArray& name) = 0;
  // A resource of exactly 4 bytes, little-endian signed; else value = 0.
  virtual bool ReadInteger(int32_t& value, const QByteArray& name) = 0;
  virtual bool HasData(const QByteArray& name) = 0;
  // Notify(flag) on every overlay of every screen.
  virtual void NotifyOverlays(bool flag) = 0;

  QString GetValue(const QString& name) const { return Values.value(name); }
  void SetValue(const QString& name, const QString& value) { Values.insert(name, value); }
  // The shared value as a number; absent or not numeric gives −1.
  int intValue(const QString& name) const;

  QMap<QString, QString> Values;
};

}  // namespace overlays
