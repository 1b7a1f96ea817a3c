#include "feed_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace feeds {

namespace {

// The text of an entity or character reference; nullopt for an unknown name
// (kept as written). References to control characters give nothing.
std::optional<QString> decodeEntity(const QString& name) {
  static const QHash<QString, QString> named = {
      {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
      {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
      {QStringLiteral("ndash"), QString(QChar(0x2013))},  {QStringLiteral("rsquo"), QString(QChar(0x2019))},
      {QStringLiteral("lsquo"), QString(QChar(0x2018))},  {QStringLiteral("rdquo"), QString(QChar(0x201D))},
      {QStringLiteral("ldquo"), QString(QChar(0x201C))},  {QStringLiteral("copy"), QString(QChar(0xA9))},
  };
  if (name.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                          ? name.mid(2).toUInt(&ok, 16)
                          : name.mid(1).toUInt(&ok, 10);
    if (!ok) return std::nullopt;
    if (code < 0x20 || code == 0x7F || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
  }
  const auto it = named.constFind(name.toLower());
  if (it == named.constEnd()) return std::nullopt;
  return *it;
}

// Whether a "<" at `i` may start a tag, comment or declaration.
bool mayStartTag(const QString& text, qsizetype i) {
  if (i + 1 >= text.size()) return false;
  const QChar next = text[i + 1];
  return (next.unicode() < 0x80 && next.isLetter()) || next == QLatin1Char('/') || next == QLatin1Char('!') ||
         next == QLatin1Char('?');
}

// The character reference or entity at `i` ("&name;"): its text and the
// position of its ";", or nullopt when it is none.
std::optional<std::pair<QString, qsizetype>> entityAt(const QString& text, qsizetype i) {
  const qsizetype end = text.indexOf(QLatin1Char(';'), i + 1);
  if (end <= i + 1 || end - i > 10) return std::nullopt;
  std::optional<QString> decoded = decodeEntity(text.mid(i + 1, end - i - 1));
  if (!decoded) return std::nullopt;
  return std::make_pair(std::move(*decoded), end);
}

// A tag of feed text: its lower-case name, whether it closes or closes
// itself, and where it ends (its ">").
struct FeedTag {
  QString name;
  bool closing = false;
  bool selfClosing = false;
  qsizetype end = -1;
};

// Tags longer than this are text: it bounds the search for a ">".
constexpr qsizetype kLongestTag = 1000;

// The tag at `i` (a "<"), or nullopt when the "<" starts none: no name,
// or no ">" (outside quoted attribute values) within kLongestTag characters.
std::optional<FeedTag> tagAt(const QString& text, qsizetype i) {
  FeedTag tag;
  const qsizetype n = std::min(text.size(), i + kLongestTag);
  qsizetype j = i + 1;
  if (j < n && text[j] == QLatin1Char('/')) {
    tag.closing = true;
    ++j;
  }
  const qsizetype nameStart = j;
  while (j < n && text[j].unicode() < 0x80 && (text[j].isLetter() || (j > nameStart && text[j].isDigit()))) ++j;
  if (j == nameStart || j >= n) return std::nullopt;
  tag.name = text.mid(nameStart, j - nameStart).toLower();
  if (text[j] != QLatin1Char('>') && text[j] != QLatin1Char('/') && !text[j].isSpace()) return std::nullopt;
  QChar quote;
  QChar last;
  for (; j < n; ++j) {
    const QChar c = text[j];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char('>')) {
      tag.end = j;
      tag.selfClosing = last == QLatin1Char('/');
      return tag;
    }
    if (!c.isSpace()) last = c;
  }
  return std::nullopt;
}

// Builds the band's markup from feed text; see safeMarkupFromFeedText.
class SafeMarkupWriter {
 public:
  explicit SafeMarkupWriter(int maxChars) : maxChars_(maxChars) {}

  bool full() const { return visible_ >= maxChars_; }

  void text(QChar c) {
    if (full()) return;
    if (c.isHighSurrogate() && visible_ + 1 >= maxChars_) {  // a character is never cut in half
      visible_ = maxChars_;
      return;
    }
    // A no-break space is kept as one.
    if ((c.isSpace() && c.unicode() != 0xA0) || c.unicode() < 0x20 || c.unicode() == 0x7F) {
      space_ = visible_ > 0;
      return;
    }
    if (breaks_ > 0) {
      for (; breaks_ > 0; --breaks_) out_ += QStringLiteral("<br />");
    } else if (space_) {
      out_ += QLatin1Char(' ');
    }
    space_ = false;
    switch (c.unicode()) {
      case '<': out_ += QStringLiteral("&lt;"); break;
      case '>': out_ += QStringLiteral("&gt;"); break;
      case '&': out_ += QStringLiteral("&amp;"); break;
      case '"': out_ += QStringLiteral("&quot;"); break;
      default: out_ += c;
    }
    ++visible_;
  }

  void text(const QString& s) {
    for (const QChar c : s) text(c);
  }

  // False when the tag is not one the band draws as markup.
  bool tag(const FeedTag& t) {
    static const QStringList inlineTags = {QStringLiteral("b"),     QStringLiteral("strong"), QStringLiteral("i"),
                                           QStringLiteral("em"),    QStringLiteral("u"),      QStringLiteral("big"),
                                           QStringLiteral("small"), QStringLiteral("a")};
    if (t.name == QLatin1String("br")) {
      if (visible_ > 0) breaks_ = std::min(breaks_ + 1, 2);
      return true;
    }
    if (t.name == QLatin1String("p")) {
      if (visible_ > 0) breaks_ = std::max(breaks_, 1);
      return true;
    }
    if (!inlineTags.contains(t.name)) return false;
    if (t.selfClosing) return true;
    if (!t.closing) {
      if (open_.size() >= kDeepest) return true;  // deeper nesting adds nothing to see
      if (space_ && breaks_ == 0) {  // the blank goes before the element, not into it
        out_ += QLatin1Char(' ');
        space_ = false;
      }
      open_.push_back(t.name);
      out_ += openTag(t.name);
      return true;
    }
    // A closing tag ends its element and any opened inside it, which open
    // again after it; one with no open element is dropped.
    const qsizetype at = open_.lastIndexOf(t.name);
    if (at < 0) return true;
    for (qsizetype k = open_.size() - 1; k >= at; --k) out_ += closeTag(open_[k]);
    open_.removeAt(at);
    for (qsizetype k = at; k < open_.size(); ++k) out_ += openTag(open_[k]);
    return true;
  }

  QString finish() {
    if (visible_ == 0) return QString();
    for (qsizetype k = open_.size() - 1; k >= 0; --k) out_ += closeTag(open_[k]);
    open_.clear();
    return out_;
  }

 private:
  static constexpr qsizetype kDeepest = 16;

  // A link keeps an address of its own, so that it is drawn as a link, and
  // never the feed's.
  static QString openTag(const QString& name) {
    return name == QLatin1String("a") ? QStringLiteral("<a href=\"#\">") : QLatin1Char('<') + name + QLatin1Char('>');
  }
  static QString closeTag(const QString& name) { return QStringLiteral("</") + name + QLatin1Char('>'); }

  int maxChars_;
  int visible_ = 0;
  int breaks_ = 0;     // line breaks waiting for the next character
  bool space_ = false;  // a blank waiting for the next character
  QStringList open_;
  QString out_;
};

}  // namespace

QString safeMarkupFromFeedText(const QString& text, int maxChars) {
  SafeMarkupWriter out(maxChars);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n && !out.full(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('<') && mayStartTag(text, i)) {
      if (const std::optional<FeedTag> tag = tagAt(text, i); tag && out.tag(*tag)) {
        i = tag->end;
        continue;
      }
    } else if (c == QLatin1Char('&')) {
      if (const auto entity = entityAt(text, i)) {
        out.text(entity->first);
        i = entity->second;
        continue;
      }
    }
    out.text(c);
  }
  return out.finish();
}

QString plainTextFromMarkup(const QString& markup, int maxChars) {
  QString out;
  out.reserve(qMin(markup.size(), qsizetype(maxChars) * 2));
  const qsizetype n = markup.size();
  for (qsizetype i = 0; i < n && out.size() < qsizetype(maxChars) * 2; ++i) {
    const QChar c = markup[i];
    if (c == QLatin1Char('<') && mayStartTag(markup, i)) {
      const qsizetype end = markup.indexOf(QLatin1Char('>'), i + 1);
      if (end < 0) break;  // an unfinished tag: the rest is not text
      out += QLatin1Char(' ');
      i = end;
    } else if (c == QLatin1Char('&')) {
      if (const auto entity = entityAt(markup, i)) {
        out += entity->first;
        i = entity->second;
        continue;
      }
      out += c;
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      out += QLatin1Char(' ');
    } else {
      out += c;
    }
  }
  QString simplified = out.simplified();
  if (simplified.size() > maxChars) simplified.truncate(maxChars);
  return simplified;
}

QString escapeForMarkup(const QString& text) { return text.toHtmlEscaped(); }

std::optional<QDateTime> parseFeedDate(const QString& rawText) {
  const QString text = rawText.trimmed();
  if (text.isEmpty() || text.size() > 64) return std::nullopt;

  // ISO 8601 first: it starts with four digits.
  static const QRegularExpression iso(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)?\s*(Z|[+-]\d{2}:?\d{2})?$)"));
  if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch()) {
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Parts that were not matched convert to 0, so "2003-06-10" means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int offset = 0;
    const QString zone = m.captured(7);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
      QString digits = zone.mid(1);
      digits.remove(QLatin1Char(':'));
      // "+02:00" becomes the digits "0200" and then (2 * 60 + 0) * 60 = 7200 seconds.
      offset = (digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt()) * 60;
      if (zone[0] == QLatin1Char('-')) offset = -offset;
    }
    // The offset says how far local time is ahead of UTC, hence the minus: 06:00 at +02:00 is
    // 04:00 UTC. A missing zone counts as UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
  }

  // RFC 822: [day,] d mon yy[yy] hh:mm[:ss] zone
  static const QRegularExpression rfc(QStringLiteral(
      R"(^(?:[A-Za-z]{3},?\s+)?(\d{1,2})\s+([A-Za-z]{3})[A-Za-z]*\s+(\d{2,4})\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([A-Za-z]+|[+-]\d{4})?$)"));
  const QRegularExpressionMatch m = rfc.match(text);
  if (!m.hasMatch()) return std::nullopt;
  static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                     QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                     QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                     QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
  // An unknown month name gives -1 + 1 = 0, which is rejected below.
  const int month = int(months.indexOf(m.captured(2).toLower())) + 1;
  int year = m.captured(3).toInt();
  // Two-digit years pivot at 50: 49 is 2049 and 50 is 1950.
  if (m.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
  const QDate date(year, month, m.captured(1).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (month == 0 || !date.isValid() || !time.isValid()) return std::nullopt;
  int offset = 0;
  const QString zone = m.captured(7).toUpper();
  if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
    offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(3, 2).toInt()) * 60;
    if (zone[0] == QLatin1Char('-')) offset = -offset;
  } else {
    static const QHash<QString, int> zones = {{QStringLiteral("EST"), -5}, {QStringLiteral("EDT"), -4},
                                              {QStringLiteral("CST"), -6}, {QStringLiteral("CDT"), -5},
                                              {QStringLiteral("MST"), -7}, {QStringLiteral("MDT"), -6},
                                              {QStringLiteral("PST"), -8}, {QStringLiteral("PDT"), -7}};
    // EST gives -5 * 3600 = -18000 seconds, so 04:00 EST becomes 09:00 UTC.
    offset = zones.value(zone, 0) * 3600;  // GMT, UT, Z and unknown names count as UTC
  }
  return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

}  // namespace feeds
