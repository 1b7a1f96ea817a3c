#pragma once

#include "byte_codec.h"
#include "windows1252.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <span>

// One table per fixed-size record lists its fields by name, offset and type.
// The same table decodes and encodes the bytes and converts to and from JSON,
// so a field is described exactly once.
namespace package {

enum class FieldKind {
  Int32,        // little-endian signed 32-bit
  Byte,         // one unsigned byte, held as int32
  Bool,         // one byte, 0 = false, anything else = true
  FixedChars,   // `capacity` 8-bit characters, text ends at the first NUL
  ShortString,  // a length byte followed by up to `capacity` characters
};

template <class Record>
struct FieldSpec {
  const char* name;
  int offset;
  FieldKind kind;
  int capacity;
  int32_t Record::*integer;
  bool Record::*boolean;
  QByteArray Record::*text;
};

template <class R>
constexpr FieldSpec<R> int32Field(const char* name, int offset, int32_t R::*member) {
  return {name, offset, FieldKind::Int32, 4, member, nullptr, nullptr};
}
template <class R>
constexpr FieldSpec<R> byteField(const char* name, int offset, int32_t R::*member) {
  return {name, offset, FieldKind::Byte, 1, member, nullptr, nullptr};
}
template <class R>
constexpr FieldSpec<R> boolField(const char* name, int offset, bool R::*member) {
  return {name, offset, FieldKind::Bool, 1, nullptr, member, nullptr};
}
template <class R>
constexpr FieldSpec<R> charsField(const char* name, int offset, int capacity, QByteArray R::*member) {
  return {name, offset, FieldKind::FixedChars, capacity, nullptr, nullptr, member};
}
template <class R>
constexpr FieldSpec<R> shortStringField(const char* name, int offset, int capacity, QByteArray R::*member) {
  return {name, offset, FieldKind::ShortString, capacity, nullptr, nullptr, member};
}

// `bytes` must hold the whole record.
template <class R>
void decodeRecord(std::span<const FieldSpec<R>> fields, const QByteArray& bytes, R& record) {
  for (const auto& f : fields) {
    switch (f.kind) {
      case FieldKind::Int32:
        record.*f.integer = readInt32(bytes, f.offset);
        break;
      case FieldKind::Byte:
        record.*f.integer = static_cast<unsigned char>(bytes.at(f.offset));
        break;
      case FieldKind::Bool:
        record.*f.boolean = bytes.at(f.offset) != 0;
        break;
      case FieldKind::FixedChars: {
        QByteArray chars = bytes.mid(f.offset, f.capacity);
        const qsizetype nul = chars.indexOf('\0');
        if (nul >= 0) chars.truncate(nul);
        record.*f.text = chars;
        break;
      }
      case FieldKind::ShortString: {
        // A length byte beyond the capacity is cut to what the field can hold.
        const int length = std::min<int>(static_cast<unsigned char>(bytes.at(f.offset)), f.capacity);
        record.*f.text = bytes.mid(f.offset + 1, length);
        break;
      }
    }
  }
}

// Writes every field into `bytes` (already sized to the record); bytes that no
// field covers stay as they are. Texts longer than their field are cut.
template <class R>
void encodeRecord(std::span<const FieldSpec<R>> fields, const R& record, QByteArray& bytes) {
  for (const auto& f : fields) {
    switch (f.kind) {
      case FieldKind::Int32:
        writeInt32(bytes, f.offset, record.*f.integer);
        break;
      case FieldKind::Byte:
        bytes[f.offset] = static_cast<char>(record.*f.integer & 0xFF);
        break;
      case FieldKind::Bool:
        bytes[f.offset] = record.*f.boolean ? 1 : 0;
        break;
      case FieldKind::FixedChars: {
        const QByteArray& t = record.*f.text;
        for (int i = 0; i < f.capacity; ++i) bytes[f.offset + i] = i < t.size() ? t.at(i) : '\0';
        break;
      }
      case FieldKind::ShortString: {
        const QByteArray t = (record.*f.text).left(f.capacity);
        bytes[f.offset] = static_cast<char>(t.size());
        for (int i = 0; i < f.capacity; ++i) bytes[f.offset + 1 + i] = i < t.size() ? t.at(i) : '\0';
        break;
      }
    }
  }
}

template <class R>
QJsonObject recordToJson(std::span<const FieldSpec<R>> fields, const R& record) {
  QJsonObject object;
  for (const auto& f : fields) {
    switch (f.kind) {
      case FieldKind::Int32:
      case FieldKind::Byte:
        object.insert(QString::fromLatin1(f.name), record.*f.integer);
        break;
      case FieldKind::Bool:
        object.insert(QString::fromLatin1(f.name), record.*f.boolean);
        break;
      case FieldKind::FixedChars:
      case FieldKind::ShortString:
        object.insert(QString::fromLatin1(f.name), fromWindows1252(record.*f.text));
        break;
    }
  }
  return object;
}

// Sets the fields named in `object`; keys that are not fields of the record
// are left for the caller (they may be manifest keys such as "file").
// Returns false with `error` set for a value of the wrong JSON type or a text
// that does not fit its field.
template <class R>
bool recordFieldsFromJson(std::span<const FieldSpec<R>> fields, const QJsonObject& object, R& record,
                          QString* error) {
  for (const auto& f : fields) {
    const QJsonValue value = object.value(QString::fromLatin1(f.name));
    if (value.isUndefined()) continue;
    const QString name = QString::fromLatin1(f.name);
    switch (f.kind) {
      case FieldKind::Int32:
      case FieldKind::Byte: {
        const double d = value.toDouble(1e300);
        const double low = f.kind == FieldKind::Byte ? 0 : -2147483648.0;
        const double high = f.kind == FieldKind::Byte ? 255 : 2147483647.0;
        if (!value.isDouble() || d != static_cast<double>(static_cast<int64_t>(d)) || d < low || d > high) {
          if (error) *error = QStringLiteral("%1: expected a whole number from %2 to %3").arg(name).arg(low).arg(high);
          return false;
        }
        record.*f.integer = static_cast<int32_t>(d);
        break;
      }
      case FieldKind::Bool:
        if (!value.isBool()) {
          if (error) *error = QStringLiteral("%1: expected true or false").arg(name);
          return false;
        }
        record.*f.boolean = value.toBool();
        break;
      case FieldKind::FixedChars:
      case FieldKind::ShortString: {
        if (!value.isString()) {
          if (error) *error = QStringLiteral("%1: expected a string").arg(name);
          return false;
        }
        const QByteArray bytes = toWindows1252(value.toString());
        if (bytes.size() > f.capacity) {
          if (error) *error = QStringLiteral("%1: longer than %2 characters").arg(name).arg(f.capacity);
          return false;
        }
        record.*f.text = bytes;
        break;
      }
    }
  }
  return true;
}

template <class R>
bool isRecordField(std::span<const FieldSpec<R>> fields, const QString& key) {
  for (const auto& f : fields) {
    if (key == QLatin1String(f.name)) return true;
  }
  return false;
}

}  // namespace package
