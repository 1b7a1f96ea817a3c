#pragma once

#include "saver_package.h"

#include <QJsonObject>

// The package as read, as one JSON object: header fields by name, the twenty
// texts by slot, the records, the named-resource directory and the captions.
QJsonObject packageToJson(const package::SaverPackage& package);
