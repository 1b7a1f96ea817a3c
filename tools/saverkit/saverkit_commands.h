#pragma once

#include <QStringList>
#include <QTextStream>

// `saverkit` sub-commands. Each returns the process exit status: 0 on
// success, 1 when the work failed (a damaged package, an unreadable file),
// 2 for a wrong command line.
int runSaverkit(const QStringList& arguments, QTextStream& out, QTextStream& err);
