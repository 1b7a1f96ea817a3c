#pragma once

#include <QStringList>
#include <QTextStream>

// `saverkit pack MANIFEST.json [--runtime RUNTIME] -o OUT` and
// `saverkit pack --pictures DIR... -o OUT [--name N] [--seconds S] [--runtime RUNTIME]`.
// Exit status 0 (warnings on `err` included), 1 when packing failed, 2 for a
// wrong command line.
int runPackCommand(QStringList arguments, QTextStream& err);
