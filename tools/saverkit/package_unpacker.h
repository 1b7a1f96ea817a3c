#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `saverkit unpack SAVER DIR`: writes DIR/manifest.json and the files it
// names (the runtime part included), so that `saverkit pack DIR/manifest.json
// -o OUT` gives the same bytes again. Fields at the builder's defaults are
// left out of the manifest. The round trip is tried in memory; a package made
// by another packer (other compression, stray padding) is named on `err`.
class PackageUnpacker {
 public:
  static bool unpack(const QString& saverPath, const QString& folder, QTextStream& err, QString* error);
};

// The command; exit status as the other commands.
int runUnpackCommand(const QStringList& arguments, QTextStream& err);
