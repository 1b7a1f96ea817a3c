#include "loopback_server.h"

#ifndef SAVERKIT_TEST_SUPPORT_DIR
#error "SAVERKIT_TEST_SUPPORT_DIR must name tests/support"
#endif

LoopbackServer::LoopbackServer(const QString& root) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("python3"),
                 {QStringLiteral(SAVERKIT_TEST_SUPPORT_DIR "/loopback_server.py"), root});
  if (!process_.waitForStarted(10000)) return;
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
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}
