/*
 * Hands small RSS, RDF and Atom documents to FeedParser::parse and checks the items, dates and
 * refusals that come back, then tests the text and date helpers of feed_text.h on their own. Feed
 * text is decoded twice on its way to an item: once as XML, then as loose HTML that is reduced to
 * a short list of tags, which is why many inputs here are escaped two deep. The tests share no
 * state beyond the document builder below, so they can run in any order. The limits come from the
 * constants of the code under test, so most size checks follow a change of those constants.
 */
#include "feed_parser.h"
#include "feed_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using feeds::FeedParser;
using feeds::FeedParseResult;

// The index goes into title, link and description, so items that were swapped or mixed show up in
// a comparison. The hour is a literal 0 followed by i % 10, which keeps it at two digits: item 12
// gets 02:00:00, still a valid date.
QByteArray rss2(int count, const char* prefix = "A") {
  QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Channel</title>";
  for (int i = 0; i < count; ++i) {
    xml += "<item><title>" + QByteArray(prefix) + QByteArray::number(i) + "</title><link>http://h/" +
           QByteArray::number(i) + "</link><description>text " + QByteArray::number(i) +
           "</description><pubDate>Tue, 10 Jun 2003 0" + QByteArray::number(i % 10) + ":00:00 GMT</pubDate></item>";
  }
  return xml + "</channel></rss>";
}

// The channel has a title of its own, "Channel", which must neither become an item nor leak into
// one; three items in, three items out.
TEST(FeedParser, ReadsRss2) {
  const FeedParseResult feed = FeedParser::parse(rss2(3));
  ASSERT_TRUE(feed.ok) << feed.error.toStdString();
  ASSERT_EQ(feed.items.size(), 3u);
  EXPECT_EQ(feed.items[1].Title, QStringLiteral("A1"));
  EXPECT_EQ(feed.items[1].Description, QStringLiteral("text 1"));
  EXPECT_EQ(feed.items[1].Link, QStringLiteral("http://h/1"));
  EXPECT_EQ(feed.items[1].ItemIndex, 1);
  // Item 1 is stamped 01:00:00 GMT. PubDate holds milliseconds since the epoch in UTC, so the
  // local time zone of the machine plays no part.
  EXPECT_EQ(feed.items[1].PubDate, QDateTime(QDate(2003, 6, 10), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch());
}

// In RDF the items stand beside the channel instead of inside it, and the date comes from dc:date.
// Atom uses entry for item, keeps the link in an href attribute and gives its date in updated.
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
  // The second item has no date element. That is no error: the item is kept and PubDate is 0.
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
  // 07:08:09 at +02:00 is 05:08:09 UTC, so the offset has to be subtracted, not dropped.
  EXPECT_EQ(a.items[0].PubDate, QDateTime(QDate(2021, 5, 6), QTime(5, 8, 9), Qt::UTC).toMSecsSinceEpoch());
  EXPECT_EQ(a.items[1].Title, QStringLiteral("E1 <b>bold</b>"));  // emphasis is kept
  // This entry has no summary, so its content element supplies the description.
  EXPECT_EQ(a.items[1].Description, QStringLiteral("c1"));
}

// A refusal is total: ok is false and no item is handed out, even where the document holds a
// well-formed item element. The first two documents declare entities in a DOCTYPE, the third uses
// one that was never declared, and the rest are no feed at all, down to the empty document.
TEST(FeedParser, RefusesHostileDocuments) {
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

// An overlong feed is shortened, not refused: ok stays true and the surplus items are left out.
TEST(FeedParser, KeepsTheFirstThousandItems) {
  QByteArray doc = "<rss><channel>";
  // An empty item still counts as one. At 7 bytes each these come to 700,000 bytes, which must
  // stay below kMaxFeedBytes, or the document would be refused for its size before the item limit
  // is reached.
  for (int i = 0; i < 100000; ++i) doc += "<item/>";
  const FeedParseResult r = FeedParser::parse(doc + "</channel></rss>");
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.items.size(), size_t(FeedParser::kMaxFeedItems));
  // ItemIndex counts from zero, so the last index is one less than the limit. This also shows that
  // the items kept are the first ones and not the last.
  EXPECT_EQ(r.items.back().ItemIndex, FeedParser::kMaxFeedItems - 1);
}

// Follow the title: "&amp;amp;" in the document is "&amp;" after the XML reader, a plain "&" after
// the markup pass, and is escaped once more for output as "&amp;".
TEST(FeedParser, MarkupInTextBecomesTheBandsSafeMarkup) {
  const QByteArray doc =
      "<rss><channel><item><title>Tom &amp;amp; Jerry</title><description>&lt;img src=\"file:///etc/passwd\"&gt;"
      "&lt;p&gt;Hello&amp;nbsp;&lt;a href=\"http://x\"&gt;world&lt;/a&gt;&lt;/p&gt; &amp;#65;</description>"
      "</item><item><title>Rates: 3 &lt; 4 and rising</title></item></channel></rss>";
  const FeedParseResult r = FeedParser::parse(doc);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].Title, QStringLiteral("Tom &amp; Jerry"));
  // The img tag is not on the list and turns into text. The paragraph's start and end become line
  // breaks, the link keeps its element but its target is replaced by "#", and "&amp;#65;" arrives
  // as the reference "&#65;", which is decoded to "A".
  EXPECT_EQ(r.items[0].Description,
            QStringLiteral("&lt;img src=&quot;file:///etc/passwd&quot;&gt;<br />Hello\u00A0<a href=\"#\">world</a><br />A"));
  EXPECT_EQ(r.items[1].Title, QStringLiteral("Rates: 3 &lt; 4 and rising"));
}

// Each pair is raw feed text and the exact markup expected. For crossed tags, "<b><i>x</b>y</i>"
// closes the i before the b and opens it again for the y, so the output nests properly while each
// letter keeps its emphasis.
TEST(FeedText, OnlyTheAllowListStaysMarkup) {
  const struct {
    const char* text;
    const char* markup;
  } cases[] = {
      {"Rates: 3 < 4 and rising", "Rates: 3 &lt; 4 and rising"},
      {"x > y <3 <", "x &gt; y &lt;3 &lt;"},
      {"a <b unfinished", "a &lt;b unfinished"},
      {"<b>b</b><strong>s</strong><i>i</i><em>e</em><u>u</u><big>B</big><small>s</small>",
       "<b>b</b><strong>s</strong><i>i</i><em>e</em><u>u</u><big>B</big><small>s</small>"},
      // Attributes go: nothing in them is drawn or loaded.
      {"<B CLASS=\"x\" style=\"background:url(http://h/x.png)\">Loud</B>", "<b>Loud</b>"},
      {"<a href=\"http://h/page\" title=\"1 > 0\" onclick='x>y'>link</a>", "<a href=\"#\">link</a>"},
      // Every other tag is text.
      {"<img src=\"http://h/i.png\"> pic", "&lt;img src=&quot;http://h/i.png&quot;&gt; pic"},
      {"<style>p{background:url(http://h/s.png)}</style>",
       "&lt;style&gt;p{background:url(http://h/s.png)}&lt;/style&gt;"},
      {"<!-- note -->x<script>", "&lt;!-- note --&gt;x&lt;script&gt;"},
      // Paragraphs and breaks are line breaks, two at most in a row, none at the ends.
      {"<p>One</p><p>Two<br>Three<br/><br /><br>Four</p>", "One<br />Two<br />Three<br /><br />Four"},
      {"  <br><p>  lead \n\t and trail  </p><br> ", "lead and trail"},
      // Elements are balanced.
      {"<b><i>x</b>y</i>", "<b><i>x</i></b><i>y</i>"},
      {"</b>stray <b>open <u>", "stray <b>open <u></u></b>"},
      {"<b/>self", "self"},
      // Entities are decoded; an unknown one is text.
      {"Tom &amp; Jerry &copy; &#65;&#x42; &bogus; &lt;b&gt; &#1;", "Tom &amp; Jerry \u00A9 AB &amp;bogus; &lt;b&gt;"},
      {"a&nbsp;&nbsp;b", "a\u00A0\u00A0b"},
      {"a\x01\tb", "a b"},
      {"<b></b> <br><p></p>", ""},
  };
  for (const auto& c : cases) {
    const QString markup = feeds::safeMarkupFromFeedText(QString::fromUtf8(c.text));
    EXPECT_EQ(markup, QString::fromUtf8(c.markup)) << c.text;
    // Cleaning must be idempotent: markup that went through once has to come out unchanged the
    // second time. NewsBand::markupFor also cleans raw item text, so a parsed headline may meet
    // this step twice, and a second pass must not escape "&lt;" into "&amp;lt;".
    EXPECT_EQ(feeds::safeMarkupFromFeedText(markup), markup) << "not stable: " << c.text;
  }
}

// The limit counts visible characters, so tags and the closing tags added at the end come on top
// of it.
TEST(FeedText, SafeMarkupIsCutAndBounded) {
  using feeds::kMaxHeadlineChars;
  using feeds::safeMarkupFromFeedText;
  EXPECT_EQ(safeMarkupFromFeedText(QString(5000, QLatin1Char('x'))).size(), kMaxHeadlineChars);
  // The b is still open when the text is cut. It is closed after the cut, and its seven characters
  // of markup take nothing from the text.
  EXPECT_EQ(safeMarkupFromFeedText(QStringLiteral("<b>") + QString(5000, QLatin1Char('x'))),
            QStringLiteral("<b>") + QString(kMaxHeadlineChars, QLatin1Char('x')) + QStringLiteral("</b>"));
  // Deep nesting keeps sixteen elements; a run of unfinished tags ends at the cut.
  const QString deep = safeMarkupFromFeedText(QStringLiteral("<i>").repeated(100000) + QStringLiteral("x"));
  // Openings and closings are counted separately, because dropping the inner elements must leave
  // the output balanced.
  EXPECT_EQ(deep.count(QStringLiteral("<i>")), 16);
  EXPECT_EQ(deep.count(QStringLiteral("</i>")), 16);
  // A character outside the basic plane is never cut in half.
  const QString astral = QString::fromUcs4(U"\U0001F600", 1);
  // Each of these characters takes two UTF-16 units. One x and 999 of them make 1999 units;
  // another would end at 2001, past the cut, so it is left out whole.
  EXPECT_EQ(safeMarkupFromFeedText(QStringLiteral("x") + astral.repeated(1500)), QStringLiteral("x") + astral.repeated(999));
  const QString unfinished = safeMarkupFromFeedText(QStringLiteral("<a ").repeated(200000));
  EXPECT_EQ(unfinished.count(QStringLiteral("&lt;")), kMaxHeadlineChars / 2);
}

TEST(FeedText, PlainTextIsCutAndFreeOfControls) {
  EXPECT_EQ(feeds::plainTextFromMarkup(QString(5000, QLatin1Char('x'))).size(), feeds::kMaxHeadlineChars);
  // Control characters vanish whether they are written raw or as references such as "&#1;", and
  // the blanks left around them shrink to one.
  EXPECT_EQ(feeds::plainTextFromMarkup(QStringLiteral("a\x01\tb &#0; &#1; c")), QStringLiteral("a b c"));
  // Unlike safeMarkupFromFeedText, which shows an unfinished tag as text, the plain form drops it
  // together with all that follows.
  EXPECT_EQ(feeds::plainTextFromMarkup(QStringLiteral("a <b unfinished")), QStringLiteral("a"));
  // A "<" followed by a blank starts no tag, so the rest of the line survives while the real b
  // tags are removed.
  EXPECT_EQ(feeds::plainTextFromMarkup(QStringLiteral("Rates: 3 < 4 and <b>rising</b>")), QStringLiteral("Rates: 3 < 4 and rising"));
  // There is no list of allowed tags here: even "<b>" is escaped, and quotes are too.
  EXPECT_EQ(feeds::escapeForMarkup(QStringLiteral("<b>&\"")), QStringLiteral("&lt;b&gt;&amp;&quot;"));
}

// All the spellings that expect base name one instant, 04:00 UTC. For example, 06:00 at +0200 and
// midnight EDT, four hours behind UTC, both give it. A two-digit year 03 reads as 2003, seconds
// may be missing, a fraction such as .25 is dropped, and a date alone means midnight UTC.
TEST(FeedText, ParsesRfc822AndIso8601Dates) {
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
    // An empty result is mapped to 0 for the comparison. That is unambiguous because no case
    // expects the epoch itself.
    EXPECT_EQ(when ? when->toMSecsSinceEpoch() : 0, c.expected) << c.text;
  }
}

}  // namespace
