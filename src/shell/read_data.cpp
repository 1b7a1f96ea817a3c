#include "read_data.h"

#include "damaged_package.h"
#include "debug_log.h"
#include "package_reader.h"

#include <algorithm>
#include <optional>

namespace shell {
namespace {

using package::ReadScope;

// The show data of the running modes that are decided at start-up. The
// random background colours and gradient are drawn by the background
// builder when it builds the backgrounds, so the runtime and an offline
// render make the same draws in the same order.
void prepareShowData(const ReadDataEnvironment& environment, SaverData& data) {
  platform::Random* random = environment.random;
  data.windowColor = data.package.header.BackColor;
  data.currentItem = 0;

  // One random track: track r takes the place of track 0 and is the only one.
  std::vector<package::TSaverItem>& music = data.package.music;
  if (data.settings.PlayOneRandom && music.size() > 1 && random != nullptr) {
    const int r = random->below(static_cast<int>(music.size()));
    music[0] = music[static_cast<size_t>(r)];
    music.resize(1);
  }
  data.currentTrack = 0;
}

}  // namespace

int screenCountFor(int monitorCount, bool disableTwoMonitors) {
  if (disableTwoMonitors) return 1;
  return std::clamp(monitorCount, 1, kMaxScreens);
}

bool presentationRefused(bool isPresentation, const package::PackageHeader& header) {
  return isPresentation && !header.AllowStandAlone;
}

bool ReadData(const ReadDataEnvironment& environment, SaverData& data) {
  data = SaverData{};
  data.applicationTitle = defaultApplicationTitle();
  const auto fail = [&data](const QString& reason) {
    data.failure = reason;
    return false;
  };

  // The running modes need every record; the configuration box only the
  // header, the resource directory and the texts.
  const ReadScope scope = environment.bannerOption ? ReadScope::HeaderAndTexts : ReadScope::Everything;
  QString error;
  std::optional<package::SaverPackage> read = package::PackageReader::read(environment.executablePath, scope, &error);
  if (!read) return fail(error);
  data.package = std::move(*read);

  const QString saverName = data.package.text(package::kSaverNameText);
  data.settings = package::settingsDefaults(data.package.header, data.package.texts[package::kEffectSetText]);
  if (environment.store != nullptr) {
    // A damaged value keeps its default and is traced; the show still starts.
    data.ignoredSettings = package::readUserSettings(*environment.store, saverName, data.settings);
    for (const QString& line : data.ignoredSettings) platform::DebugLog(line);
  }
  data.applicationTitle = saverName;
  data.screenCount = screenCountFor(environment.monitorCount, data.settings.DisableTwoMonitors);

  if (!environment.bannerOption) {
    prepareShowData(environment, data);
    // Downloaded media are a bonus: any problem with them is ignored.
    if (environment.store != nullptr && environment.fileExists) {
      data.downloadedItems = package::readDownloadedItems(*environment.store, saverName, environment.fileExists,
                                                          data.package, &data.downloadNote);
    }
  }
  if (environment.isPresentation) package::applyPresentationExitOverride(data.settings);
  package::applyEffectiveSettings(data.settings, data.package.header, data.package.texts[package::kEffectSetText]);
  return true;
}

}  // namespace shell
