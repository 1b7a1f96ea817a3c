#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace feeds {

// The longest headline text kept; longer ones are cut.
inline constexpr int kMaxHeadlineChars = 2000;

// Feed text is text, not markup: tags are removed (a line-breaking tag
// leaves a blank), character references and the common HTML entities are
// decoded, runs of white space become one blank, the ends are trimmed and the
// result is cut to `maxChars`.
QString plainTextFromMarkup(const QString& markup, int maxChars = kMaxHeadlineChars);

// Text for a rich-text document: &, <, >, " escaped.
QString escapeForMarkup(const QString& text);

// A feed's date: RFC 822 ("Tue, 10 Jun 2003 04:00:00 GMT", "+0200", zone
// names, two-digit years) or ISO 8601 ("2003-06-10T04:00:00Z",
// "2003-06-10T06:00:00.5+02:00", "2003-06-10"). nullopt when neither.
std::optional<QDateTime> parseFeedDate(const QString& text);

}  // namespace feeds
