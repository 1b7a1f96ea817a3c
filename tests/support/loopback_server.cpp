/*
 * Runs the Python server script as a child process, learns its port from a line on its output, and
 * ends it by closing its input.
 */
#include "loopback_server.h"

#ifndef SAVERKIT_TEST_SUPPORT_DIR
#error "SAVERKIT_TEST_SUPPORT_DIR must name tests/support"
#endif

LoopbackServer::LoopbackServer(const QString& root) { start({root}); }

LoopbackServer::LoopbackServer(const QString& root, const QString& certFile, const QString& keyFile) : tls_(true) {
  start({root, QStringLiteral("--tls"), certFile, keyFile});
}

void LoopbackServer::start(const QStringList& arguments) {
  // Standard output stays readable here for the port line, while errors go to the test's own error
  // stream.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(SAVERKIT_TEST_SUPPORT_DIR "/loopback_server.py")} + arguments);
  if (!process_.waitForStarted(10000)) return;
  // A chunk can end in mid-line, so only whole lines are parsed: "PORT 8080" gives 8080. If a wait
  // fails first, port_ stays 0 and running() is false.
  while (process_.waitForReadyRead(10000)) {
    while (process_.canReadLine()) {
      const QByteArray line = process_.readLine().trimmed();
      if (line.startsWith("PORT ")) {
        port_ = line.mid(5).toInt();
        return;
      }
    }
  }
}

LoopbackServer::~LoopbackServer() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.closeWriteChannel();  // the script ends when its input closes
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

QString LoopbackServer::url(const QString& path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_).arg(path);
}
