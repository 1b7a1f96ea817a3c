/*
 * Fetches http and https addresses with libcurl, into memory or into a file. Both ways share one
 * transfer loop: the caller hands it a sink that takes the body piece by piece and a restart that
 * empties what the sink has gathered. The loop follows redirects itself, one pass per hop,
 * checking each target before requesting it and holding all hops to one deadline. Failures come
 * back as error text and flags in the result. Apart from that, a proxy's host and port are picked
 * out of a settings text.
 */
#include "http_client.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPollMs = 50;  // how often a running transfer looks at the stop request

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Shared by transfer and writeBody for one hop. Each hop gets a fresh one, so the cap applies to
// each body, not to their sum. The two flags record why writeBody refused a piece, which libcurl's
// write error alone does not tell.
struct WriteState {
  const std::function<bool(const char*, size_t)>* sink = nullptr;
  int64_t received = 0;
  int64_t cap = 0;
  bool overCap = false;
  bool sinkFailed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<WriteState*>(user);
  const size_t length = size * count;
  // Checked before the sink sees the piece, so the sink never holds more than the cap. With a cap
  // of 100 and 90 received, a piece of 10 passes and one of 11 ends the transfer.
  if (state->received + int64_t(length) > state->cap) {
    state->overCap = true;
    return 0;  // ends the transfer with a write error
  }
  if (!(*state->sink)(data, length)) {
    state->sinkFailed = true;
    return 0;
  }
  state->received += int64_t(length);
  return length;
}

QString schemeOf(const QString& url) { return QUrl(url).scheme().toLower(); }

}  // namespace

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) { initCurlOnce(); }

bool HttpClient::allowedUrl(const QString& url) {
  for (const QChar c : url) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\')) return false;
  }
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.isRelative()) return false;
  const QString scheme = parsed.scheme().toLower();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

bool HttpClient::allowedRedirect(const QString& from, const QString& to) {
  if (!allowedUrl(to)) return false;
  return !(schemeOf(from) == QLatin1String("https") && schemeOf(to) == QLatin1String("http"));
}

HttpResult HttpClient::get(const QString& url) const {
  HttpResult result;
  QByteArray body;
  const Sink sink = [&body](const char* data, size_t size) {
    body.append(data, qsizetype(size));
    return true;
  };
  result = transfer(url, sink, [&body] { body.clear(); });
  result.body = std::move(body);
  return result;
}

// The file is emptied before the address is checked, and it stays in place after a failed transfer
// with whatever had arrived; the caller decides what becomes of it.
HttpResult HttpClient::download(const QString& url, const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    HttpResult result;
    result.error = QStringLiteral("cannot write the download file");
    return result;
  }
  const Sink sink = [&file](const char* data, size_t size) { return file.write(data, qint64(size)) == qint64(size); };
  HttpResult result = transfer(url, sink, [&file] {
    file.seek(0);
    file.resize(0);
  });
  file.close();
  return result;
}

HttpResult HttpClient::transfer(const QString& startUrl, const Sink& sink, const std::function<void()>& restart) const {
  HttpResult result;
  if (!allowedUrl(startUrl)) {
    result.error = QStringLiteral("address refused (only http and https are fetched)");
    return result;
  }
  // One deadline for the whole chain: with 10000 ms allowed and 7000 spent on the first hop, the
  // second gets 3000.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(options_.deadlineMs);
  QString url = QString::fromLatin1(QUrl(startUrl).toEncoded());
  for (int hop = 0;; ++hop) {
    restart();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
      result.error = QStringLiteral("libcurl could not start");
      return result;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // Must end here, because libcurl takes a timeout of 0 as no limit at all.
    if (left <= 0) {
      result.error = QStringLiteral("deadline reached");
      return result;
    }
    WriteState state;
    state.sink = &sink;
    state.cap = options_.maxBytes;
    const QByteArray urlBytes = url.toLatin1();
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
    // Redirects are followed here, one checked hop at a time.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(left));
    // Refuses at once a body whose announced length is too large; writeBody counts those that
    // announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options_.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
    const QByteArray agent = options_.userAgent;
    if (!agent.isEmpty()) curl_easy_setopt(e, CURLOPT_USERAGENT, agent.constData());
    const QByteArray proxyHost = options_.proxy.host.toLatin1();
    if (options_.proxy.usable()) {
      curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.constData());
      curl_easy_setopt(e, CURLOPT_PROXYPORT, long(options_.proxy.port));
    }
    const QByteArray caFile = options_.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    curl_multi_add_handle(multi.get(), e);

    int running = 1;
    while (running) {
      // Looked at before each step, so a stop requested early ends the transfer before anything is
      // sent. While the transfer waits, the poll below returns after at most kPollMs.
      if (options_.stop && options_.stop->load()) {
        curl_multi_remove_handle(multi.get(), e);
        result.aborted = true;
        result.error = QStringLiteral("stopped");
        return result;
      }
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
      if (running) curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    }
    curl_multi_remove_handle(multi.get(), e);

    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    result.bytes = state.received;
    // The flags come before the plain code check: a refused piece also surfaces as libcurl's write
    // error, whose text would hide the real cause.
    if (state.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      result.overCap = true;
      result.error = QStringLiteral("body larger than %1 bytes").arg(options_.maxBytes);
      return result;
    }
    if (state.sinkFailed) {
      result.error = QStringLiteral("cannot write the download file");
      return result;
    }
    if (code != CURLE_OK) {
      result.error = QString::fromUtf8(curl_easy_strerror(code));
      return result;
    }
    if (status >= 300 && status < 400) {
      restart();  // a redirect's own body is never the result
      char* location = nullptr;
      // libcurl gives the target as an absolute address, even for a relative Location header, so
      // allowedRedirect can judge it. The text belongs to the easy handle and is copied before the
      // next hop destroys that handle.
      curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
      if (!location) {
        result.error = QStringLiteral("redirect without a location");
        return result;
      }
      const QString next = QString::fromLatin1(location);
      // With maxRedirects at 2, hops 0 and 1 may redirect and a redirect from hop 2 is an error:
      // three requests at most.
      if (hop >= options_.maxRedirects) {
        result.error = QStringLiteral("more than %1 redirects").arg(options_.maxRedirects);
        return result;
      }
      if (!allowedRedirect(url, next)) {
        result.error = QStringLiteral("redirect refused: %1").arg(next);
        return result;
      }
      url = next;
      continue;
    }
    result.finalUrl = url;
    result.ok = status >= 200 && status < 300;
    if (!result.ok) result.error = QStringLiteral("HTTP status %1").arg(status);
    return result;
  }
}

// From "http=a:80;https=b:8443" the scheme https gives host b and port 8443. A plain "a:80" serves
// any scheme. Without a colon the result is empty; a port that is no number or lies outside 1 to
// 65535 becomes 0 while the host is kept.
ProxyAddress proxyForScheme(const QString& proxyList, const QString& scheme) {
  QString text = proxyList;
  const QString marker = scheme + QLatin1Char('=');
  const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
  if (at >= 0) {
    text = text.mid(at + marker.size());
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end >= 0) text.truncate(end);
  }
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return {};
  ProxyAddress proxy;
  proxy.host = text.left(colon);
  bool ok = false;
  const int port = text.mid(colon + 1).trimmed().toInt(&ok);
  proxy.port = ok && port > 0 && port < 65536 ? port : 0;
  return proxy;
}

}  // namespace net
