#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// What every saverkit command shares: its entry in the command table, the
// one-line messages and their exit status (0 done, 1 the work failed, 2 the
// command line is wrong), and the taking apart of options.

// One line of the command table: `usage` is what `saverkit NAME --help`
// prints (every line of it, "usage: " on the first); `run` gets the
// arguments after the name.
struct SaverkitCommand {
  const char* name;
  const char* usage;
  int (*run)(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A failure of the work: "saverkit: REASON", exit status 1.
inline int commandFailure(QTextStream& err, const QString& reason) {
  err << "saverkit: " << reason << "\n";
  err.flush();
  return kExitFailure;
}

// A wrong command line: one line naming what is wrong, exit status 2.
inline int argumentError(QTextStream& err, const QString& command, const QString& what) {
  err << "saverkit " << command << ": " << what << " (saverkit " << command << " --help shows the usage)\n";
  err.flush();
  return kExitUsage;
}

// Pulls "NAME VALUE" (any of `names`) out of the argument list; false when
// none of the names is followed by a value.
inline bool takeOption(QStringList& arguments, const QStringList& names, QString& value) {
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (names.contains(arguments[i])) {
      value = arguments[i + 1];
      arguments.remove(i, 2);
      return true;
    }
  }
  return false;
}

// takeOption for an option that must be given; on false `error` says which
// one is missing or lacks its value.
inline bool takeRequiredOption(QStringList& arguments, const QStringList& names, QString& value, QString* error) {
  if (takeOption(arguments, names, value)) return true;
  if (error != nullptr) {
    *error = arguments.contains(names.first()) || (names.size() > 1 && arguments.contains(names[1]))
                 ? QStringLiteral("%1 needs a value").arg(names.first())
                 : QStringLiteral("%1 is missing").arg(names.first());
  }
  return false;
}

// What is left over once every known option was taken, said as an error;
// empty when exactly `positional` plain arguments remain.
inline QString leftoverError(const QStringList& arguments, qsizetype positional, const QString& expected) {
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      return QStringLiteral("unknown option %1").arg(argument);
    }
  }
  if (arguments.size() < positional) return QStringLiteral("%1 is missing").arg(expected);
  if (arguments.size() > positional) return QStringLiteral("unexpected argument \"%1\"").arg(arguments.last());
  return {};
}
