/*
 * Stands in for a package's named resources, so overlay code can be tested without a file. Tests
 * fill the map with the setters or directly, and the Read methods look names up exactly, with no
 * padding or cutting.
 */
#pragma once

#include "overlay_data_provider.h"

#include <QBuffer>
#include <QImage>
#include <QMap>

#include <cstring>

// Named data held in memory, read like the package's.
class FakeProvider : public overlays::TOverlayDataProvider {
 public:
  QMap<QByteArray, QByteArray> data;
  int notified = 0;

  void setInteger(const QByteArray& name, int32_t value) {
    QByteArray bytes(4, 0);
    std::memcpy(bytes.data(), &value, 4);  // little-endian machines only, like the package
    data.insert(name, bytes);
  }
  void setPicture(const QByteArray& name, const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    data.insert(name, bytes);
  }

  bool ReadStream(QByteArray& stream, const QByteArray& name) override {
    if (!data.contains(name)) return false;
    stream = data.value(name);
    return true;
  }
  bool ReadString(QByteArray& text, const QByteArray& name) override { return ReadStream(text, name); }
  bool ReadInteger(int32_t& value, const QByteArray& name) override {
    // Zeroed before the lookup, so a missing name and a value of the wrong size both leave 0 and
    // return false; a missing name yields an empty array, which fails the size test.
    value = 0;
    const QByteArray bytes = data.value(name);
    if (bytes.size() != 4) return false;
    std::memcpy(&value, bytes.constData(), 4);
    return true;
  }
  bool HasData(const QByteArray& name) override { return data.contains(name); }
  void NotifyOverlays(bool) override { ++notified; }
};
