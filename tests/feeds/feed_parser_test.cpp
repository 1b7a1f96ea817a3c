/*
 * Feeds small hand-written documents to FeedParser::parse and short strings to the text and date
 * helpers, and compares the results with exact values. A parse result carries ok, an error text
 * and the items; a refused document must come back with ok false and no items. RSS 2, RDF and Atom
 * all end in the same item fields, with dates as UTC milliseconds and 0 for no date.
 */
#include "feed_parser.h"
#include "feed_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using feeds::FeedParser;
using feeds::FeedParseResult;

// Builds a feed whose item i has title prefix+i, a link and a description ending in i, and a
// publication hour of i.
QByteArray rss2(int count, const char* prefix = "A") {
  QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Channel</title>";
  for (int i = 0; i < count; ++i) {
    // The hour is a literal 0 followed by i % 10, so it keeps two digits for any count: item 1
    // gets 01:00:00, item 12 gets 02:00:00.
    xml += "<item><title>" + QByteArray(prefix) + QByteArray::number(i) + "</title><link>http://h/" +
           QByteArray::number(i) + "</link><description>text " + QByteArray::number(i) +
           "</description><pubDate>Tue, 10 Jun 2003 0" + QByteArray::number(i % 10) + ":00:00 GMT</pubDate></item>";
  }
  return xml + "</channel></rss>";
}

TEST(FeedParser, ReadsRss2) {
  const FeedParseResult feed = FeedParser::parse(rss2(3));
  ASSERT_TRUE(feed.ok) << feed.error.toStdString();
  ASSERT_EQ(feed.items.size(), 3u);
  EXPECT_EQ(feed.items[1].Title, QStringLiteral("A1"));
  EXPECT_EQ(feed.items[1].Description, QStringLiteral("text 1"));
  EXPECT_EQ(feed.items[1].Link, QStringLiteral("http://h/1"));
  EXPECT_EQ(feed.items[1].ItemIndex, 1);
  EXPECT_EQ(feed.items[1].PubDate, QDateTime(QDate(2003, 6, 10), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch());
}

TEST(FeedParser, ReadsRdfAndAtom) {
  const QByteArray rdf =
      "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
      "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<channel><title>C</title></channel>"
      "<item><title>R0</title><link>http://r/0</link><description>d0</description>"
      "<dc:date>2020-01-02T03:04:05Z</dc:date></item>"
      "<item><title>R1</title><link>http://r/1</link></item></rdf:RDF>";
  const FeedParseResult r = FeedParser::parse(rdf);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].Title, QStringLiteral("R0"));
  EXPECT_EQ(r.items[0].PubDate, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch());
  // R1 has no dc:date; a missing date is 0 and does not fail the feed.
  EXPECT_EQ(r.items[1].PubDate, 0);

  const QByteArray atom =
      "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title>"
      "<entry><title>E0</title><link rel=\"alternate\" href=\"http://e/0\"/><summary>s0</summary>"
      "<updated>2021-05-06T07:08:09+02:00</updated></entry>"
      "<entry><title type=\"html\">E1 &lt;b&gt;bold&lt;/b&gt;</title><content>c1</content></entry></feed>";
  const FeedParseResult a = FeedParser::parse(atom);
  ASSERT_TRUE(a.ok) << a.error.toStdString();
  ASSERT_EQ(a.items.size(), 2u);
  EXPECT_EQ(a.items[0].Link, QStringLiteral("http://e/0"));
  EXPECT_EQ(a.items[0].Description, QStringLiteral("s0"));
  // 07:08:09 at +02:00 is 05:08:09 in UTC.
  EXPECT_EQ(a.items[0].PubDate, QDateTime(QDate(2021, 5, 6), QTime(5, 8, 9), Qt::UTC).toMSecsSinceEpoch());
  // The XML reader turns the escaped title into E1 <b>bold</b>, and the tags are then dropped.
  EXPECT_EQ(a.items[1].Title, QStringLiteral("E1 bold"));
  EXPECT_EQ(a.items[1].Description, QStringLiteral("c1"));
}

TEST(FeedParser, RefusesHostileDocuments) {
  // The nested entities would grow to just 300 characters (3 × 10 × 10), so a document that
  // declares and uses them has to be refused even when the expansion is small.
  const char* const hostile[] = {
      // entity expansion ("billion laughs")
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
      "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\"><!ENTITY lol3 "
      "\"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
      "<rss><channel><item><title>&lol3;</title></item></channel></rss>",
      // external entity
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
      "<rss><channel><item><title>&xxe;</title></item></channel></rss>",
      // an undeclared entity
      "<rss><channel><item><title>&xxe;</title></item></channel></rss>",
      // not XML, not a feed
      "<html><body>hello</body></html>",
      "not xml at all",
      "",
  };
  for (const char* doc : hostile) {
    const FeedParseResult r = FeedParser::parse(QByteArray(doc));
    EXPECT_FALSE(r.ok) << doc;
    EXPECT_TRUE(r.items.empty()) << doc;
  }
  EXPECT_FALSE(FeedParser::parse(QByteArray(FeedParser::kMaxFeedBytes + 1, ' ')).ok);
}

// A feed with too many items is shortened, not refused: 100000 go in, ok stays true and the first
// kMaxFeedItems remain. ItemIndex counts from 0, so the last one is kMaxFeedItems - 1.
TEST(FeedParser, KeepsTheFirstThousandItems) {
  QByteArray doc = "<rss><channel>";
  for (int i = 0; i < 100000; ++i) doc += "<item/>";
  const FeedParseResult r = FeedParser::parse(doc + "</channel></rss>");
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.items.size(), size_t(FeedParser::kMaxFeedItems));
  EXPECT_EQ(r.items.back().ItemIndex, FeedParser::kMaxFeedItems - 1);
}

// Feed text is escaped twice, once for XML and once as markup. The title's &amp;amp; becomes &amp;
// in the XML reader and & in the markup step. In the description the img tag vanishes, &nbsp;
// turns into an ordinary space and &#65; into A.
TEST(FeedParser, MarkupInTextBecomesPlainText) {
  const QByteArray doc =
      "<rss><channel><item><title>Tom &amp;amp; Jerry</title><description>&lt;img src=\"file:///etc/passwd\"&gt;"
      "&lt;p&gt;Hello&amp;nbsp;&lt;a href=\"http://x\"&gt;world&lt;/a&gt;&lt;/p&gt; &amp;#65;</description>"
      "</item></channel></rss>";
  const FeedParseResult r = FeedParser::parse(doc);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].Title, QStringLiteral("Tom & Jerry"));
  EXPECT_EQ(r.items[0].Description, QStringLiteral("Hello world A"));
}

TEST(FeedText, PlainTextIsCutAndFreeOfControls) {
  EXPECT_EQ(feeds::plainTextFromMarkup(QString(5000, QLatin1Char('x'))).size(), feeds::kMaxHeadlineChars);
  // Control characters, whether raw or written as &#0; and &#1;, act like blanks, and a run of
  // blanks shrinks to one space.
  EXPECT_EQ(feeds::plainTextFromMarkup(QStringLiteral("a\x01\tb &#0; &#1; c")), QStringLiteral("a b c"));
  // A tag that is never closed swallows the rest of the text, and the blank before it is trimmed.
  EXPECT_EQ(feeds::plainTextFromMarkup(QStringLiteral("a <b unfinished")), QStringLiteral("a"));
  // Quotes are escaped along with the angle brackets and the ampersand.
  EXPECT_EQ(feeds::escapeForMarkup(QStringLiteral("<b>&\"")), QStringLiteral("&lt;b&gt;&amp;&quot;"));
}

TEST(FeedText, ParsesRfc822AndIso8601Dates) {
  // 04:00 UTC is the common instant: 06:00 at +0200 and 00:00 EDT (four hours behind UTC) both
  // give it. The two-digit year 03 reads as 2003, a quarter second is dropped, and a bare date
  // means midnight UTC.
  const qint64 base = QDateTime(QDate(2003, 6, 10), QTime(4, 0), Qt::UTC).toMSecsSinceEpoch();
  const struct {
    const char* text;
    qint64 expected;  // 0: no date
  } cases[] = {
      {"Tue, 10 Jun 2003 04:00:00 GMT", base},
      {"10 Jun 2003 06:00:00 +0200", base},
      {"Tue, 10 Jun 03 00:00:00 EDT", base},
      {"Tue, 10 Jun 2003 04:00 Z", base},
      {"2003-06-10T04:00:00Z", base},
      {"2003-06-10T06:00:00.25+02:00", base},
      {"2003-06-10T00:00:00-0400", base},
      {"2003-06-10", QDateTime(QDate(2003, 6, 10), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()},
      {"yesterday", 0},
      {"32 Jun 2003 04:00:00 GMT", 0},
      {"2003-13-10T04:00:00Z", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    const auto when = feeds::parseFeedDate(QString::fromLatin1(c.text));
    // An empty result is mapped to 0, which no dated case expects, so one table serves valid and
    // invalid texts.
    EXPECT_EQ(when ? when->toMSecsSinceEpoch() : 0, c.expected) << c.text;
  }
}

}  // namespace
