#include "settings_saver.h"

#include "debug_log.h"

namespace configbox {

QString settingsNotSavedMessage(const QString& reason) {
  // The reason says what is in the way (a settings path that is no regular
  // file, a folder that cannot be written), so the advice stays general.
  QString message = QStringLiteral("The settings could not be saved");
  if (!reason.isEmpty()) message += QStringLiteral(": ") + reason;
  message += QStringLiteral(
      ".\n\nThe settings saved before are unchanged. Put this right and choose Retry, or choose Cancel to close "
      "without saving.");
  return message;
}

bool saveConfigBoxSettings(package::SettingsStore& store, const QString& saverName,
                           const package::UserSettings& settings,
                           const std::function<bool(const QString& message)>& askRetry) {
  for (;;) {
    QString error;
    if (package::writeUserSettings(store, saverName, settings, &error)) return true;
    platform::DebugLog(QStringLiteral("Settings not saved: ") + error);
    if (!askRetry || !askRetry(settingsNotSavedMessage(error))) return false;
  }
}

}  // namespace configbox
