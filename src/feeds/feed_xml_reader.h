#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace feeds {

// Walks an untrusted feed document token by token. Nothing here recurses on
// the document's depth (Qt's readElementText with child elements does, once
// per level, and a few hundred kilobytes of nested tags end the process), and
// the document fails as a whole, as bad XML does, when it
// - nests elements deeper than kMaxDepth (the root is level 1),
// - declares a document type (no DTD is read, so none is accepted),
// - holds anything but white space and comments after the root element.
// Once failed, every read gives Invalid and errorString() says why in one line.
class FeedXmlReader {
 public:
  static constexpr int kMaxDepth = 64;

  explicit FeedXmlReader(const QByteArray& document);

  QXmlStreamReader::TokenType readNext();
  // The next start element inside the current element: false at the current
  // element's end, at the document's end or on failure.
  bool readNextStartElement();
  // The text of the current start element and of everything inside it, child
  // elements' text included; the reader ends on the element's end. Text past
  // `maxChars` (when not negative) is read but not kept.
  QString readElementText(qsizetype maxChars = -1);
  // Reads past the end of the current start element.
  void skipCurrentElement();
  // Reads what is left, so that content after the root element fails the
  // document.
  void readToEnd();

  bool atEnd() const { return failed_ || xml_.atEnd(); }
  bool hasError() const { return failed_; }
  QString errorString() const { return error_; }
  QStringView name() const { return xml_.name(); }
  QXmlStreamAttributes attributes() const { return xml_.attributes(); }
  int depth() const { return depth_; }

 private:
  QXmlStreamReader::TokenType fail(const QString& reason);

  QXmlStreamReader xml_;
  int depth_ = 0;
  bool rootClosed_ = false;
  bool failed_ = false;
  QString error_;
};

}  // namespace feeds
