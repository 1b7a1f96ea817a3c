/*
 * Gathers a package that has already been read into one JSON object for display. Records and
 * header go through the shared field tables, so a field added there appears here too. What those
 * tables do not cover is added by hand: texts, external file names, resources and captions.
 */
#include "package_json.h"

#include "windows1252.h"

#include <QJsonArray>

using namespace package;

namespace {

template <class Record>
QJsonArray recordsToJson(std::span<const FieldSpec<Record>> fields, const std::vector<Record>& records) {
  QJsonArray array;
  for (const Record& record : records) array.append(recordToJson(fields, record));
  return array;
}

}  // namespace

QJsonObject packageToJson(const SaverPackage& package) {
  QJsonObject object;
  object.insert("header", recordToJson(headerFields(), package.header));

  QJsonArray texts;
  for (int slot = 0; slot < kTextCount; ++slot) texts.append(package.text(slot));
  object.insert("texts", texts);

  QJsonArray items = recordsToJson(itemFields(), package.items);
  // The two lists are matched by index, and the shorter one ends the loop. toObject returns a
  // copy, so the changed item has to be stored back.
  for (qsizetype i = 0; i < items.size() && i < qsizetype(package.extraItems.size()); ++i) {
    const QString& external = package.extraItems[static_cast<size_t>(i)].ExternalFile;
    if (!external.isEmpty()) {
      QJsonObject item = items[i].toObject();
      item.insert("ExternalFile", external);
      items[i] = item;
    }
  }
  object.insert("items", items);
  object.insert("masks", recordsToJson(maskFields(), package.masks));
  object.insert("enterSounds", recordsToJson(enterSoundFields(), package.enterSounds));
  object.insert("music", recordsToJson(itemFields(), package.music));

  QJsonArray resources;
  for (const TNamedDataEntry& entry : package.resources.entries()) {
    resources.append(QJsonObject{{"Name", fromWindows1252(entry.Name)}, {"Offset", entry.Offset}, {"Size", entry.Size}});
  }
  object.insert("resources", resources);

  // Pairs in an array keep the order of the entries and a repeated key, which a JSON object would
  // not.
  QJsonArray captions;
  for (const auto& [key, value] : package.captions.entries()) captions.append(QJsonArray{key, value});
  object.insert("captions", captions);
  return object;
}
