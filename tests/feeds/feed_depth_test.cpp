// Hostile shapes of both feed documents: nesting far deeper than any feed
// needs (once a stack overflow of the whole runtime), and content after the
// root element. Each is refused as a whole, with its reason, or read as usual.
#include "feed_parser.h"
#include "feed_xml_reader.h"
#include "update_feed_parser.h"

#include <gtest/gtest.h>

namespace {

using feeds::FeedParser;
using feeds::FeedXmlReader;
using feeds::UpdateFeedParser;

constexpr int kCap = FeedXmlReader::kMaxDepth;

// `head`, then `levels` nested <b> elements around "x", then `tail`.
QByteArray nested(const QByteArray& head, int levels, const QByteArray& tail) {
  return head + QByteArray("<b>").repeated(levels) + "x" + QByteArray("</b>").repeated(levels) + tail;
}

// Inside a title: rss, channel, item, title, then the <b>s.
QByteArray newsNestedInTitle(int depth) {
  return nested("<rss><channel><item><title>", depth - 4, "</title></item></channel></rss>");
}
// Outside any item: rss, channel, then the <b>s, then one item.
QByteArray newsNestedInChannel(int depth) {
  return nested("<rss><channel>", depth - 2, "<item><title>T</title></item></channel></rss>");
}
// Inside a caption: items, item, caption, then the <b>s.
QByteArray updateNestedInCaption(int depth) {
  return nested("<items><item><command>add</command><url>http://h/a.png</url><caption>", depth - 3,
                "</caption></item></items>");
}
// Inside an element the reader skips: items, item, other, then the <b>s.
QByteArray updateNestedInSkipped(int depth) {
  return nested("<items><item><url>http://h/a.png</url><other>", depth - 3, "</other></item></items>");
}
// Inside a child of "items" that is not an item.
QByteArray updateNestedBesideItems(int depth) {
  return nested("<items><note>", depth - 2, "</note><item><url>http://h/a.png</url></item></items>");
}

const QByteArray kRss = "<?xml version=\"1.0\"?><rss><channel><item><title>T</title></item></channel></rss>";
const QByteArray kUpdate = "<items><item><command>add</command><url>http://h/a.png</url></item></items>";

enum class Kind { News, Update };

struct Outcome {
  bool ok = false;
  QString reason;
  size_t count = 0;
};

Outcome parse(Kind kind, const QByteArray& doc) {
  if (kind == Kind::News) {
    const feeds::FeedParseResult r = FeedParser::parse(doc);
    return {r.ok, r.error, r.items.size()};
  }
  const feeds::UpdateFeedParseResult r = UpdateFeedParser::parse(doc);
  const QString prefix = QStringLiteral("Invalid XML file structure\r\n");
  if (r.Failed && !r.ErrorText.startsWith(prefix)) return {false, QStringLiteral("bad prefix: ") + r.ErrorText, 0};
  return {!r.Failed, r.ErrorText.mid(prefix.size()), r.commands.size()};
}

const QString kTooDeep = QStringLiteral("elements nested deeper than 64 levels");
const QString kAfterRoot = QStringLiteral("content after the root element");

struct Case {
  const char* name;
  Kind kind;
  QByteArray doc;
  QString reason;  // empty: read as usual
  size_t count;    // items or commands when read
};

TEST(FeedDepth, DeepAndTrailingDocumentsAreRefusedWhole) {
  const Case cases[] = {
      {"news 60000 deep in a title", Kind::News, newsNestedInTitle(60000), kTooDeep, 0},
      {"news 60000 deep in the channel", Kind::News, newsNestedInChannel(60000), kTooDeep, 0},
      {"news at the cap", Kind::News, newsNestedInTitle(kCap), QString(), 1},
      {"news one past the cap", Kind::News, newsNestedInTitle(kCap + 1), kTooDeep, 0},
      {"news channel at the cap", Kind::News, newsNestedInChannel(kCap), QString(), 1},
      {"news channel one past the cap", Kind::News, newsNestedInChannel(kCap + 1), kTooDeep, 0},
      {"update 60000 deep in a caption", Kind::Update, updateNestedInCaption(60000), kTooDeep, 0},
      {"update 60000 deep in a skipped element", Kind::Update, updateNestedInSkipped(60000), kTooDeep, 0},
      {"update 60000 deep beside the items", Kind::Update, updateNestedBesideItems(60000), kTooDeep, 0},
      {"update at the cap", Kind::Update, updateNestedInCaption(kCap), QString(), 1},
      {"update one past the cap", Kind::Update, updateNestedInCaption(kCap + 1), kTooDeep, 0},
      {"update skipped at the cap", Kind::Update, updateNestedInSkipped(kCap), QString(), 1},
      {"update skipped one past the cap", Kind::Update, updateNestedInSkipped(kCap + 1), kTooDeep, 0},
      {"news garbage after </rss>", Kind::News, kRss + "garbage", kAfterRoot, 0},
      {"news a second root", Kind::News, kRss + "<rss/>", kAfterRoot, 0},
      {"news a processing instruction after the root", Kind::News, kRss + "<?x y?>", kAfterRoot, 0},
      {"news comment and white space after the root", Kind::News, kRss + "\r\n<!-- end -->\t \n", QString(), 1},
      {"update garbage after </items>", Kind::Update, kUpdate + "garbage", kAfterRoot, 0},
      {"update an item after </items>", Kind::Update, kUpdate + "<item><url>http://h/b.png</url></item>", kAfterRoot, 0},
      {"update a character reference after </items>", Kind::Update, kUpdate + "&#65;", kAfterRoot, 0},
      {"update comment and white space after the root", Kind::Update, kUpdate + "\n<!-- end -->\n  ", QString(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = parse(c.kind, c.doc);
    EXPECT_EQ(got.ok, c.reason.isEmpty());
    EXPECT_EQ(got.reason, c.reason);
    EXPECT_EQ(got.count, c.count);
  }
}

TEST(FeedDepth, TextIsReadThroughChildElementsAtTheCap) {
  // The title's text is gathered across every nested element, as before.
  const QByteArray doc = nested("<rss><channel><item><title>A", kCap - 4, "Z</title></item></channel></rss>");
  const feeds::FeedParseResult r = FeedParser::parse(doc);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].Title, QStringLiteral("AxZ"));

  const feeds::UpdateFeedParseResult u = UpdateFeedParser::parse(updateNestedInCaption(kCap));
  ASSERT_FALSE(u.Failed) << u.ErrorText.toStdString();
  ASSERT_EQ(u.commands.size(), 1u);
  EXPECT_EQ(u.commands[0].Caption, QStringLiteral("x"));
  EXPECT_EQ(u.commands[0].Url, QStringLiteral("http://h/a.png"));
}

}  // namespace
