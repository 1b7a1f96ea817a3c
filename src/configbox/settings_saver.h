#pragma once

#include "settings_store.h"
#include "user_settings.h"

#include <QString>

#include <functional>

namespace configbox {

// What the user is told when the settings cannot be written.
QString settingsNotSavedMessage(const QString& reason);

// Writes the twenty values when the box closes. When the store cannot be
// written, `askRetry` gets the message and answers whether to try again;
// answering no leaves the store as it was (the box has no cancel, so the
// choices of this session are then lost, and the user was told so). True
// when the values were written.
bool saveConfigBoxSettings(package::SettingsStore& store, const QString& saverName,
                           const package::UserSettings& settings,
                           const std::function<bool(const QString& message)>& askRetry);

}  // namespace configbox
