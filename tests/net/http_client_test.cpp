/*
 * Checks the HTTP client against real servers on the loopback address, after testing its address,
 * redirect and proxy rules as plain functions without a network. Each fixture starts its servers
 * once per suite, and the paths requested from them pick a behaviour such as a status, a redirect
 * chain, a large body or a stall. The tests then look at the result's ok flag together with its
 * status, body, error text or elapsed time. Time limits in the assertions are looser than the
 * limits set on the client, to leave room for slow machines.
 */
#include "http_client.h"
#include "loopback_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using net::HttpClient;
using net::HttpOptions;
using net::HttpResult;

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<QTemporaryDir>();
    QFile file(root_->filePath(QStringLiteral("hello.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello feed");
    // Closed before the server starts, so the content is on disk when it is first requested.
    file.close();
    server_ = std::make_unique<LoopbackServer>(root_->path());
  }
  static void TearDownTestSuite() {
    // The server goes before the directory it serves is deleted.
    server_.reset();
    root_.reset();
  }
  // Runs before each test, so a server that did not start fails them with this message and not
  // with misleading transfer errors.
  void SetUp() override { ASSERT_TRUE(server_->running()) << "python3 loopback server did not start"; }

  static QString url(const QString& path) { return server_->url(path); }

  static inline std::unique_ptr<QTemporaryDir> root_;
  static inline std::unique_ptr<LoopbackServer> server_;
};

// An entry without "=" applies to any scheme; otherwise the one named for the scheme is taken,
// wherever it stands in the list. A host with no port gives an empty address, while "gate:abc"
// keeps the host with port 0.
TEST(ProxyForScheme, ReadsTheSchemesEntryOrTheCommonOne) {
  struct Case {
    const char* list;
    const char* host;
    int port;
  } cases[] = {
      {"gate:8080", "gate", 8080},
      {"ftp=f:21;http=p:3128;https=s:443", "p", 3128},
      {"https=s:443;http=p:3128", "p", 3128},
      {"gate", "", 0},
      {"", "", 0},
      {"gate:abc", "gate", 0},  // a port that is not a number: not used
  };
  for (const Case& c : cases) {
    const net::ProxyAddress proxy = net::proxyForScheme(QString::fromLatin1(c.list), QStringLiteral("http"));
    EXPECT_EQ(proxy.host, QString::fromLatin1(c.host)) << c.list;
    EXPECT_EQ(proxy.port, c.port) << c.list;
  }
  // Callers must ask usable() and not just look for a host: here the host is set but the port is
  // 0.
  EXPECT_FALSE(net::proxyForScheme(QStringLiteral("gate:abc"), QStringLiteral("http")).usable());
}

TEST(HttpClientRules, OnlyHttpAndHttpsAddressesAreFetched) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://example.com/feed.xml", true},
      {"HTTPS://example.com/a.jpg", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/a.jpg", false},
      {"\\\\host\\a.jpg", false},
      {"//host/a.jpg", false},
      {"http://", false},
      {"javascript:alert(1)", false},
      {"gopher://example.com/", false},
      {"http://exa\nmple.com/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpClient::allowedUrl(QString::fromLatin1(c.url)), c.allowed) << c.url;
}

// Moving up to https and changing host are both allowed; only the step down from https, or out of
// the two schemes, is refused.
TEST(HttpClientRules, HttpsNeverRedirectsDownToHttp) {
  EXPECT_FALSE(HttpClient::allowedRedirect(QStringLiteral("https://a/x"), QStringLiteral("http://a/y")));
  EXPECT_TRUE(HttpClient::allowedRedirect(QStringLiteral("http://a/x"), QStringLiteral("https://a/y")));
  EXPECT_TRUE(HttpClient::allowedRedirect(QStringLiteral("https://a/x"), QStringLiteral("https://b/y")));
  EXPECT_FALSE(HttpClient::allowedRedirect(QStringLiteral("http://a/x"), QStringLiteral("file:///etc/passwd")));
}

TEST_F(HttpClientTest, GetsABodyAndSendsTheUserAgent) {
  HttpOptions options;
  options.userAgent = "Vantorix 5.0; RSS reader";
  const HttpClient client(options);
  const HttpResult hello = client.get(url(QStringLiteral("/file/hello.txt")));
  EXPECT_TRUE(hello.ok) << hello.error.toStdString();
  EXPECT_EQ(hello.status, 200);
  EXPECT_EQ(hello.body, QByteArray("hello feed"));
  const HttpResult agent = client.get(url(QStringLiteral("/agent")));
  EXPECT_EQ(agent.body, QByteArray("Vantorix 5.0; RSS reader"));
}

TEST_F(HttpClientTest, AnErrorStatusIsAFailure) {
  const HttpResult result = HttpClient().get(url(QStringLiteral("/status/404")));
  EXPECT_FALSE(result.ok);
  // The status is filled in even when ok is false, so a caller can tell a server's refusal from a
  // transfer that got no answer.
  EXPECT_EQ(result.status, 404);
}

TEST_F(HttpClientTest, FollowsAtMostFiveRedirects) {
  const HttpClient client;
  // The number in the path is the count of redirects still to come, so this chain ends at /hops/0
  // after exactly five. Starting from 6 needs one more than the limit.
  const HttpResult five = client.get(url(QStringLiteral("/hops/5")));
  EXPECT_TRUE(five.ok) << five.error.toStdString();
  EXPECT_EQ(five.body, QByteArray("arrived"));
  EXPECT_TRUE(five.finalUrl.endsWith(QStringLiteral("/hops/0")));
  EXPECT_FALSE(client.get(url(QStringLiteral("/hops/6"))).ok);

  QElapsedTimer timer;
  timer.start();
  const HttpResult loop = client.get(url(QStringLiteral("/loop/0")));
  EXPECT_FALSE(loop.ok);
  // The wording shows that the redirect limit ended the loop, and not a timeout.
  EXPECT_TRUE(loop.error.contains(QStringLiteral("redirects"))) << loop.error.toStdString();
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(HttpClientTest, RefusesRedirectsOutOfHttp) {
  const HttpClient client;
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/a", "gopher://127.0.0.1/"}) {
    const HttpResult result = client.get(url(QStringLiteral("/to?u=") + QString::fromLatin1(target)));
    EXPECT_FALSE(result.ok) << target;
    // A body with "root:" would mean the redirect had been followed into the local file.
    EXPECT_FALSE(result.body.contains("root:")) << target;
  }
}

TEST_F(HttpClientTest, ABodyOverTheCapFailsWithoutGrowingPastIt) {
  HttpOptions options;
  options.maxBytes = 100000;
  const HttpClient client(options);
  const HttpResult result = client.get(url(QStringLiteral("/big?n=5000000")));
  EXPECT_FALSE(result.ok);
  // The cap bounds what is held in memory, not just the verdict: of 5,000,000 bytes at most
  // 100,000 may be kept.
  EXPECT_LE(result.body.size(), 100000);
  // The cap is inclusive, so a body of exactly that size still succeeds.
  EXPECT_TRUE(client.get(url(QStringLiteral("/big?n=100000"))).ok);
}

TEST_F(HttpClientTest, DownloadStreamsIntoAFileWithinTheCap) {
  QTemporaryDir dir;
  HttpOptions options;
  options.maxBytes = 200000;
  const HttpClient client(options);
  const QString path = dir.filePath(QStringLiteral("d.bin"));
  const HttpResult fits = client.download(url(QStringLiteral("/big?n=150000")), path);
  EXPECT_TRUE(fits.ok) << fits.error.toStdString();
  EXPECT_EQ(QFileInfo(path).size(), 150000);
  // Downloads onto the file of the first transfer. The size check accepts a partial file or none,
  // since QFileInfo gives 0 for a missing one.
  const HttpResult tooBig = client.download(url(QStringLiteral("/big?n=3000000")), path);
  EXPECT_FALSE(tooBig.ok);
  EXPECT_LE(QFileInfo(path).size(), 200000);
}

TEST_F(HttpClientTest, ATricklingServerMeetsTheDeadline) {
  HttpOptions options;
  // The deadline counts the whole transfer. A limit on idle time alone would start again with
  // every byte that trickles in.
  options.deadlineMs = 1500;
  QElapsedTimer timer;
  timer.start();
  const HttpResult result = HttpClient(options).get(url(QStringLiteral("/trickle")));
  EXPECT_FALSE(result.ok);
  EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(HttpClientTest, TheStopRequestEndsAStalledTransferAtOnce) {
  // The options hold only a pointer to this flag, so it has to outlive the client and the thread
  // that sets it.
  std::atomic<bool> stop{false};
  HttpOptions options;
  options.stop = &stop;
  const HttpClient client(options);
  std::thread stopper([&stop] {
    // Gives the request time to reach the stall, so that a running transfer is stopped and not one
    // that never began.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  QElapsedTimer timer;
  timer.start();
  const HttpResult result = client.get(url(QStringLiteral("/stall")));
  // Read before the join, so that waiting for the thread does not count. The stop comes at about
  // 300 ms, which leaves some 700 ms for the client to react.
  const qint64 took = timer.elapsed();
  // Destroying a thread that is still joinable would terminate the program.
  stopper.join();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.aborted);
  EXPECT_LT(took, 1000);
}

TEST_F(HttpClientTest, RefusedAddressesAreNeverRequested) {
  const HttpResult result = HttpClient().get(QStringLiteral("file:///etc/passwd"));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.body.isEmpty());
}

}  // namespace

namespace {

// A server of its own certificate on the loopback address, made with openssl.
class HttpsClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<QTemporaryDir>();
    QFile file(root_->filePath(QStringLiteral("hello.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello over tls");
    file.close();
    QProcess openssl;
    // The certificate is self-signed and valid for one day. The address is given as a
    // subjectAltName because clients match an IP address against that entry, and -nodes leaves the
    // key without a passphrase, so the server can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", root_->filePath("key.pem"), "-out",
                   root_->filePath("cert.pem")});
    // False if openssl could not be started or took over a minute, so a missing tool fails here.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    tls_ = std::make_unique<LoopbackServer>(root_->path(), root_->filePath("cert.pem"), root_->filePath("key.pem"));
    plain_ = std::make_unique<LoopbackServer>(root_->path());
  }
  static void TearDownTestSuite() {
    tls_.reset();
    plain_.reset();
    root_.reset();
  }
  // A failed assertion in the suite's set-up leaves both pointers empty. tls_ is made first, so
  // testing it also covers plain_.
  void SetUp() override { ASSERT_TRUE(tls_ && tls_->running() && plain_->running()); }

  // A self-signed certificate is its own issuer, so the server's certificate doubles as the CA
  // file.
  static HttpOptions trusting() {
    HttpOptions options;
    options.caFile = root_->filePath(QStringLiteral("cert.pem"));
    return options;
  }

  static inline std::unique_ptr<QTemporaryDir> root_;
  static inline std::unique_ptr<LoopbackServer> tls_;
  static inline std::unique_ptr<LoopbackServer> plain_;
};

TEST_F(HttpsClientTest, FetchesOverTlsAndNeverRedirectsDownToHttp) {
  const HttpClient client(trusting());
  const HttpResult hello = client.get(tls_->url(QStringLiteral("/file/hello.txt")));
  EXPECT_TRUE(hello.ok) << hello.error.toStdString();
  EXPECT_EQ(hello.body, QByteArray("hello over tls"));

  const QString down = tls_->url(QStringLiteral("/to?u=")) + plain_->url(QStringLiteral("/file/hello.txt"));
  const HttpResult refused = client.get(down);
  EXPECT_FALSE(refused.ok);
  // The plain server would have delivered hello.txt, so an empty body shows that the redirect was
  // not followed.
  EXPECT_TRUE(refused.body.isEmpty());
  EXPECT_TRUE(refused.error.contains(QStringLiteral("redirect refused"))) << refused.error.toStdString();
}

TEST_F(HttpsClientTest, AnUntrustedCertificateFails) {
  // The same address succeeds with trusting(), so the CA file is all that makes the difference.
  EXPECT_FALSE(HttpClient().get(tls_->url(QStringLiteral("/file/hello.txt"))).ok);
}

}  // namespace
