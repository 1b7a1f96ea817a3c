/*
 * Non-fatal Qt messages become debug log lines; fatal ones go to the handler installed before this
 * one.
 */
#include "qt_message_trace.h"

#include "debug_log.h"

#include <QString>
#include <QtGlobal>

namespace platform {
namespace {

QtMessageHandler previousHandler = nullptr;

void traceQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    if (previousHandler != nullptr) previousHandler(type, context, message);
    return;
  }
  DebugLog(QStringLiteral("Qt: ") + message);
}

}  // namespace

void sendQtMessagesToTrace() {
  QtMessageHandler previous = qInstallMessageHandler(traceQtMessage);
  // On a second call Qt hands back traceQtMessage itself; keeping it would make a fatal message
  // recurse endlessly.
  if (previous != traceQtMessage) previousHandler = previous;
}

}  // namespace platform
