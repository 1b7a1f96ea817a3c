#pragma once

#include "random.h"
#include "saver_package.h"
#include "settings_store.h"
#include "user_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace shell {

inline constexpr int kMaxScreens = 5;

// What reading the package at start-up needs from its surroundings.
struct ReadDataEnvironment {
  QString executablePath;  // the own file, which holds the package
  // On for the configuration box: header, named-resource directory, texts and
  // settings only. Off for the running modes: everything.
  bool bannerOption = false;
  bool isPresentation = false;
  int monitorCount = 1;
  const package::SettingsStore* store = nullptr;  // nullptr: no user settings, the defaults hold
  platform::Random* random = nullptr;             // random background colours, gradient, one random track
  std::function<bool(const QString&)> fileExists;  // for downloaded items
};

// The package and the settings as the show uses them.
struct SaverData {
  package::SaverPackage package;  // header: FileSizeSlot = real size, defaults replaced by effective settings
  package::UserSettings settings;
  // The application title and window caption: "Screen Saver" until the
  // settings have been read, then the saver's name. On failure it is the
  // caption of the damaged-package message.
  QString applicationTitle;
  int screenCount = 1;
  int32_t windowColor = 0;  // 0x00BBGGRR
  int currentItem = -1;
  int currentTrack = -1;
  int downloadedItems = 0;
  QString failure;       // why reading failed, for the trace
  QString downloadNote;  // why reading the downloaded items stopped early, if it did
  QStringList ignoredSettings;  // one trace line for each damaged setting that kept its default
};

// Reads the package appended to the own executable and the user's settings
// over its defaults. False when the package is missing or damaged (a damaged
// setting only keeps its default and is traced); the caller then shows
// damagedPackageMessage() under data.applicationTitle and ends the program.
bool ReadData(const ReadDataEnvironment& environment, SaverData& data);

// The screens used: the monitors, at most five, at least one; one alone when
// the user turned the further monitors off.
int screenCountFor(int monitorCount, bool disableTwoMonitors);

// A stand-alone presentation of a package that does not allow one ends
// silently right after reading the package.
bool presentationRefused(bool isPresentation, const package::PackageHeader& header);

}  // namespace shell
