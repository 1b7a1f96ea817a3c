#pragma once

#include <QProcess>
#include <QString>

// The loopback HTTP server of the network tests (loopback_server.py), run by
// python3 for the lifetime of this object. Files of `root` are served under
// /file/NAME; the script lists its hostile routes.
class LoopbackServer {
 public:
  explicit LoopbackServer(const QString& root);
  // HTTPS with the certificate and key files (PEM).
  LoopbackServer(const QString& root, const QString& certFile, const QString& keyFile);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (path starts with '/'), https with TLS.
  QString url(const QString& path) const;

 private:
  void start(const QStringList& arguments);

  QProcess process_;
  int port_ = 0;
  bool tls_ = false;
};
