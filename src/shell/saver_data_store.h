#pragma once

#include "read_data.h"

#include <QString>

#include <functional>

namespace platform {
class Random;
}

namespace shell {

// Where the window's saver data lives on this system: the package in the
// program's own file, the settings in the user's store, the data file the
// show leaves in the saver's temporary folder.
class SaverDataStore {
 public:
  using Log = std::function<void(const QString&)>;
  struct Request {
    QString executablePath;
    bool bannerOption = false;  // the configuration box: texts and settings only
    bool isPresentation = false;
    int monitorCount = 1;
  };

  // ReadData over the user's own settings and the files on disk; what was
  // read short, or why nothing could be, goes to `log`.
  static bool read(const Request& request, platform::Random& random, SaverData& data, const Log& log);
  // The settings back into the user's store, under the saver's name.
  static void writeSettings(const SaverData& data);
  // The show's data file in the temporary folder.
  static void deleteDataFile();
};

}  // namespace shell
