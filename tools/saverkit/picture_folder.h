#pragma once

#include "package_builder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A saver made from folders of photos and videos, without a manifest: every
// file the runtime can show, found by its content (recursively, in name
// order), stored uncompressed, with the choices a user would make: fit to the
// screen, random order, gentle effects with the crossfade, the name as title.
class PictureFolder {
 public:
  struct Media {
    QString path;
    QByteArray ext;  // the type the content names (".jpg", ".mp4", ...), as the record keeps it
  };

  struct Options {
    QString name;
    int seconds = 10;
  };

  // The extension the runtime shows these first bytes as, or empty when it
  // shows them not at all. `wholeFile` reads the rest where a format needs it.
  static QByteArray showableType(const QByteArray& head, const std::function<QByteArray()>& wholeFile);

  // Every showable file under the folders, each folder's in name order
  // (names compared without case, digits by value: 2.jpg before 10.jpg).
  // Files it leaves out are counted in `skipped`.
  static std::vector<Media> scan(const QStringList& folders, int* skipped, QString* error);

  static package::PackageBuilder build(const std::vector<Media>& media, const Options& options);

  // The effects a --pictures saver uses: the crossfade and other soft ones.
  static QByteArray gentleEffects();
};
