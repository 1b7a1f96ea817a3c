#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace net {

// A proxy to send requests through; used when the host is not empty and the
// port is not 0.
struct ProxyAddress {
  QString host;
  int port = 0;
  bool usable() const { return !host.isEmpty() && port != 0; }
};

// How careful a transfer is with a server it cannot trust.
struct HttpOptions {
  QByteArray userAgent;            // empty: none sent
  int connectTimeoutMs = 10000;
  int deadlineMs = 30000;          // the whole transfer, redirects included
  int maxRedirects = 5;
  int64_t maxBytes = int64_t(2) << 20;  // body cap; a longer body fails
  ProxyAddress proxy;              // unusable: libcurl's proxy environment variables apply
  // Polled at least every 50 ms while a transfer runs; true aborts it.
  const std::atomic<bool>* stop = nullptr;
  QString caFile;                  // extra trusted certificates (tests with their own server)
};

struct HttpResult {
  bool ok = false;      // a 2xx answer, fully received within the caps
  int status = 0;       // the last HTTP status seen, 0 without one
  QByteArray body;      // get(): the body (also on a non-2xx answer, within the cap)
  int64_t bytes = 0;    // bytes received of the final body
  QString finalUrl;     // the address the body came from
  QString error;        // one line when !ok
  bool aborted = false; // the stop request ended it
  bool overCap = false; // the body was longer than maxBytes
};

// Blocking GET on libcurl for the feed workers. Only http and https
// addresses are fetched; redirects are followed one by one, each target
// checked (http or https only, never from https down to http) up to
// maxRedirects. Each call is independent; one client serves one thread.
class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});

  const HttpOptions& options() const { return options_; }

  // The body into memory, at most options().maxBytes.
  HttpResult get(const QString& url) const;
  // The body streamed into the file `path` (created or truncated), at most
  // options().maxBytes; the size announced by the server is never trusted.
  // On failure the file holds what arrived, and the caller deletes it.
  HttpResult download(const QString& url, const QString& path) const;

  // Whether `url` may be fetched at all: an absolute http or https address
  // with a host.
  static bool allowedUrl(const QString& url);
  // Whether a redirect from `from` to `to` may be followed.
  static bool allowedRedirect(const QString& from, const QString& to);

 private:
  using Sink = std::function<bool(const char* data, size_t size)>;
  HttpResult transfer(const QString& url, const Sink& sink, const std::function<void()>& restart) const;

  HttpOptions options_;
};

// The proxy of scheme `scheme` in a proxy list text: "host:port" for every
// scheme, or "scheme=host:port;scheme=host:port;…". A text without ':' (after
// the scheme's part is taken) gives no proxy; a port that is not a number
// gives port 0.
ProxyAddress proxyForScheme(const QString& proxyList, const QString& scheme);

}  // namespace net
