/*
 * Pulls tokens from a QXmlStreamReader and counts the element depth in a plain integer, so that
 * the other reads find an element's end by comparing depths instead of recursing. They go through
 * readNext(), which applies the document rules and turns a breach into a failure that stays.
 * readElementText() and skipCurrentElement() expect the reader to stand on a start element,
 * because they take the depth at the call as that element's own.
 */
#include "feed_xml_reader.h"

namespace feeds {

FeedXmlReader::FeedXmlReader(const QByteArray& document) : xml_(document) {}

QXmlStreamReader::TokenType FeedXmlReader::fail(const QString& reason) {
  if (!failed_) {
    failed_ = true;
    error_ = reason;
  }
  return QXmlStreamReader::Invalid;
}

QXmlStreamReader::TokenType FeedXmlReader::readNext() {
  if (failed_) return QXmlStreamReader::Invalid;
  const QXmlStreamReader::TokenType token = xml_.readNext();
  const auto afterRoot = [this] { return fail(QStringLiteral("content after the root element")); };
  switch (token) {
    case QXmlStreamReader::StartElement:
      if (rootClosed_) return afterRoot();
      // The increment comes first: level 64 still passes, level 65 fails.
      if (++depth_ > kMaxDepth) return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth));
      break;
    case QXmlStreamReader::EndElement:
      if (--depth_ == 0) rootClosed_ = true;
      break;
    case QXmlStreamReader::DTD:
      return fail(QStringLiteral("document type declarations are refused"));
    case QXmlStreamReader::Characters:
      if (rootClosed_ && !xml_.isWhitespace()) return afterRoot();
      break;
    case QXmlStreamReader::EntityReference:
    case QXmlStreamReader::ProcessingInstruction:
      if (rootClosed_) return afterRoot();
      break;
    case QXmlStreamReader::Invalid:
      // Qt calls anything after the root "extra content"; say it plainly.
      if (xml_.hasError()) return rootClosed_ ? afterRoot() : fail(xml_.errorString().left(200));
      break;
    default:
      break;
  }
  return token;
}

bool FeedXmlReader::readNextStartElement() {
  for (;;) {
    switch (readNext()) {
      case QXmlStreamReader::StartElement:
        return true;
      case QXmlStreamReader::EndElement:
      case QXmlStreamReader::EndDocument:
      case QXmlStreamReader::Invalid:
        return false;
      default:
        break;
    }
  }
}

QString FeedXmlReader::readElementText(qsizetype maxChars) {
  QString text;
  // With own = 2, a child's end brings the depth back to 2 and reading goes on; the element's own
  // end gives 1 and stops it.
  const int own = depth_;  // the element's end brings the depth below this
  while (depth_ >= own) {
    const QXmlStreamReader::TokenType token = readNext();
    // A failure leaves the depth as it was, so without this test the loop would never end.
    if (token == QXmlStreamReader::Invalid) break;
    if (token != QXmlStreamReader::Characters && token != QXmlStreamReader::EntityReference) continue;
    const QStringView piece = xml_.text();
    if (maxChars < 0) {
      text += piece;
    } else if (text.size() < maxChars) {
      // With maxChars 10 and 8 characters kept, a piece of 5 adds 2.
      text += piece.left(maxChars - text.size());
    }
  }
  return text;
}

void FeedXmlReader::skipCurrentElement() {
  const int own = depth_;
  while (depth_ >= own && readNext() != QXmlStreamReader::Invalid) {
  }
}

void FeedXmlReader::readToEnd() {
  while (!atEnd() && readNext() != QXmlStreamReader::Invalid) {
  }
}

}  // namespace feeds
