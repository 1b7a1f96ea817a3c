/*
 * Runs one program to its end and collects its standard output, with separate time limits for
 * starting and finishing.
 */
#include "command_runner.h"

#include <QProcess>

namespace platform {

CommandResult ProcessCommandRunner::run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // A program that reads its input gets end-of-file at once instead of waiting.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments, QIODevice::ReadOnly);
  CommandResult result;
  if (!process.waitForStarted(timeoutMs_)) return result;
  if (!process.waitForFinished(timeoutMs_)) {
    process.kill();
    process.waitForFinished(1000);
    return result;
  }
  result.output = process.readAllStandardOutput();
  result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return result;
}

}  // namespace platform
