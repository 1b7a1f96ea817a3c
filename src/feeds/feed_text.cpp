/*
 * Converts the raw strings of a feed into plain text and UTC times. Markup is scanned once,
 * character by character, with references decoded on the way, and white space is collapsed at the
 * end. Dates are tried as ISO 8601 first and then as RFC 822, and both paths subtract the zone
 * offset to reach UTC.
 */
#include "feed_text.h"

#include <QHash>
#include <QRegularExpression>

namespace feeds {

namespace {

// The text of an entity or character reference; nullopt for an unknown name
// (kept as written). References to control characters give nothing.
std::optional<QString> decodeEntity(const QString& name) {
  static const QHash<QString, QString> named = {
      {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral(" ")},
      {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
      {QStringLiteral("ndash"), QString(QChar(0x2013))},  {QStringLiteral("rsquo"), QString(QChar(0x2019))},
      {QStringLiteral("lsquo"), QString(QChar(0x2018))},  {QStringLiteral("rdquo"), QString(QChar(0x201D))},
      {QStringLiteral("ldquo"), QString(QChar(0x201C))},  {QStringLiteral("copy"), QString(QChar(0xA9))},
  };
  if (name.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    // "#x41" is read as hexadecimal 41 and "#65" as decimal 65; both give "A".
    const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                          ? name.mid(2).toUInt(&ok, 16)
                          : name.mid(1).toUInt(&ok, 10);
    if (!ok) return std::nullopt;
    // Surrogate halves and values beyond Unicode are dropped as well. An empty string makes the
    // reference vanish, whereas nullopt leaves it in the text.
    if (code < 0x20 || code == 0x7F || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
  }
  // Lower-casing the name lets "&AMP;" decode like "&amp;".
  const auto it = named.constFind(name.toLower());
  if (it == named.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace

QString plainTextFromMarkup(const QString& markup, int maxChars) {
  QString out;
  out.reserve(qMin(markup.size(), qsizetype(maxChars) * 2));
  const qsizetype n = markup.size();
  // Collecting up to twice the limit leaves room for white space that collapses later, yet bounds
  // the work on a huge text: about 4000 characters for a limit of 2000.
  for (qsizetype i = 0; i < n && out.size() < qsizetype(maxChars) * 2; ++i) {
    const QChar c = markup[i];
    if (c == QLatin1Char('<')) {
      const qsizetype end = markup.indexOf(QLatin1Char('>'), i + 1);
      if (end < 0) break;  // an unfinished tag: the rest is not text
      // Every tag leaves a blank, so "one<br>two" becomes "one two" and the words do not run
      // together. Inline tags do the same: "a<b>b</b>" becomes "a b".
      out += QLatin1Char(' ');
      i = end;
    } else if (c == QLatin1Char('&')) {
      const qsizetype end = markup.indexOf(QLatin1Char(';'), i + 1);
      // Only names of one to nine characters are tried, so a stray & followed by a distant
      // semicolon stays an ordinary character.
      if (end > i + 1 && end - i <= 10) {
        if (const std::optional<QString> decoded = decodeEntity(markup.mid(i + 1, end - i - 1))) {
          out += *decoded;
          // Decoded text is not scanned again: "&amp;lt;" ends up as the text "&lt;", not as "<".
          i = end;
          continue;
        }
      }
      out += c;
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      out += QLatin1Char(' ');
    } else {
      out += c;
    }
  }
  QString simplified = out.simplified();
  // The cut comes after collapsing, so the limit counts the characters that are really kept.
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
