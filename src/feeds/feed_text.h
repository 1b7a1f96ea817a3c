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
// A "<" that starts no tag (not followed by a letter, "/", "!" or "?") is text.
QString plainTextFromMarkup(const QString& markup, int maxChars = kMaxHeadlineChars);

// Feed text as the band's markup: b, strong, i, em, u, big, small, br, p and a
// stay markup (without their attributes; a paragraph becomes a line break and
// a link keeps only its colour), everything else is text: a tag of another
// kind, a lone "<" or ">", an unknown entity. Entities are decoded, runs of
// white space become one blank, the elements are balanced, and at most
// `maxChars` characters of text are kept. Empty when there is no text. The
// result names nothing that could be loaded.
QString safeMarkupFromFeedText(const QString& text, int maxChars = kMaxHeadlineChars);

// Text for a rich-text document: &, <, >, " escaped.
QString escapeForMarkup(const QString& text);

// A feed's date: RFC 822 ("Tue, 10 Jun 2003 04:00:00 GMT", "+0200", zone
// names, two-digit years) or ISO 8601 ("2003-06-10T04:00:00Z",
// "2003-06-10T06:00:00.5+02:00", "2003-06-10"). nullopt when neither.
std::optional<QDateTime> parseFeedDate(const QString& text);

}  // namespace feeds
