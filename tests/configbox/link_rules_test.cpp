#include "url_opener.h"
#include "website_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SchemeCase {
  const char* stored;
  const char* opened;
};

class WebsiteSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

// Feeds the result back in, because the box stores the completed address and completes it again on
// the next click.
TEST_P(WebsiteSchemeTest, HttpIsAddedOnlyWithoutAScheme) {
  const QString once = configbox::websiteAddressWithScheme(QString::fromUtf8(GetParam().stored));
  EXPECT_EQ(once.toStdString(), GetParam().opened);
  EXPECT_EQ(configbox::websiteAddressWithScheme(once), once) << "a second click adds nothing";
}

// In "example.com:8080/x" the colon belongs to the port and must not be taken for the end of a
// scheme, while "mailto:" counts as one without any slashes. Capital letters are recognised and
// left as they are.
INSTANTIATE_TEST_SUITE_P(Addresses, WebsiteSchemeTest,
                         ::testing::Values(SchemeCase{"www.example.com", "http://www.example.com"},
                                           SchemeCase{"example.com:8080/x", "http://example.com:8080/x"},
                                           SchemeCase{"http://example.com", "http://example.com"},
                                           SchemeCase{"HTTP://Example.com", "HTTP://Example.com"},
                                           SchemeCase{"https://example.com/a?b=c", "https://example.com/a?b=c"},
                                           SchemeCase{"mailto:me@example.com", "mailto:me@example.com"}));

struct AcceptCase {
  const char* address;
  bool accepted;
};

class UrlAcceptanceTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(UrlAcceptanceTest, OnlyWebAndMailAddressesAreOpened) {
  EXPECT_EQ(platform::urlAcceptedForOpening(QString::fromUtf8(GetParam().address)), GetParam().accepted)
      << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Addresses, UrlAcceptanceTest,
                         ::testing::Values(AcceptCase{"http://www.example.com", true},
                                           AcceptCase{"https://example.com/path?q=1#top", true},
                                           AcceptCase{"HTTPS://EXAMPLE.COM", true},
                                           AcceptCase{"mailto:someone@example.com", true},
                                           AcceptCase{"  https://example.com  ", true},
                                           AcceptCase{"", false},
                                           AcceptCase{"www.example.com", false},
                                           AcceptCase{"file:///etc/passwd", false},
                                           AcceptCase{"javascript:alert(1)", false},
                                           AcceptCase{"ftp://example.com", false},
                                           AcceptCase{"smb://server/share", false},
                                           AcceptCase{"http://", false},
                                           AcceptCase{"http:///etc/passwd", false},
                                           AcceptCase{"mailto:", false},
                                           AcceptCase{"-http://example.com", false},
                                           AcceptCase{"http://example.com/\nrm -rf ~", false},
                                           AcceptCase{"http://example.com/\x01", false},
                                           AcceptCase{"http://exa mple.com", false}));

// A blank in the path is accepted and encoded, unlike the blank in the host name refused above.
TEST(UrlAcceptanceTest, BlanksAndQuotesLeaveOnlyEncoded) {
  const std::optional<QUrl> url = platform::acceptedUrlForOpening(QStringLiteral("https://example.com/a b\"c'd;e"));
  ASSERT_TRUE(url.has_value());
  const QByteArray encoded = url->toEncoded();
  EXPECT_FALSE(encoded.contains(' '));
  EXPECT_FALSE(encoded.contains('"'));
  // The blank becomes %20 and the double quote %22. The comparison ends at c, so the form of the
  // apostrophe and the semicolon is left open.
  EXPECT_TRUE(encoded.startsWith("https://example.com/a%20b%22c"));
}

}  // namespace
