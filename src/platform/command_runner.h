#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// What one finished command gave back.
struct CommandResult {
  bool ok = false;     // started, ended by itself within its time and with status 0
  QByteArray output;   // what it wrote to standard output
};

// Runs a program with an argument list and waits for it. No shell ever reads
// the arguments. Tests hand in a runner that records the calls.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual CommandResult run(const QString& program, const QStringList& arguments) = 0;
};

// The runner of the runtime: QProcess, found on the PATH, at most
// `timeoutMs` per command (a hung desktop tool must not hold up the show).
class ProcessCommandRunner : public CommandRunner {
 public:
  explicit ProcessCommandRunner(int timeoutMs = 5000) : timeoutMs_(timeoutMs) {}
  CommandResult run(const QString& program, const QStringList& arguments) override;

 private:
  int timeoutMs_;
};

}  // namespace platform
