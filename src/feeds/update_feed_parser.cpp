/*
 * Turns the feed's XML into a list of commands in one forward pass: parse() finds the root and its
 * items, and readCommand() fills one command from the children of an item. Errors inside an item
 * are not handled there; the loops end and parse() asks the reader once at the end, dropping the
 * commands already read.
 */
#include "update_feed_parser.h"

#include "feed_xml_reader.h"

namespace feeds {

namespace {

// An absent attribute gives the same true as the defaults in TUpdateCommand, so an item without a
// caption and a caption without attributes agree.
bool feedBoolean(const QXmlStreamAttributes& attributes, const char* name) {
  const QString key = QLatin1String(name);
  return !attributes.hasAttribute(key) || attributes.value(key) == u"no";
}

QString attribute(const QXmlStreamAttributes& attributes, const char* name) {
  return attributes.value(QLatin1String(name)).toString().left(UpdateFeedParser::kMaxFieldChars);
}

QString elementText(FeedXmlReader& xml) { return xml.readElementText(UpdateFeedParser::kMaxFieldChars); }

// Reads one "item"; the reader stands on its start element.
TUpdateCommand readCommand(FeedXmlReader& xml) {
  TUpdateCommand c;
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (name == u"command") {
      c.Command = elementText(xml).trimmed().toLower();
    } else if (name == u"url") {
      c.Url = elementText(xml).trimmed();
    } else if (name == u"caption") {
      // Attributes belong to the start element and must be taken before elementText() moves the
      // reader past it.
      const QXmlStreamAttributes a = xml.attributes();
      c.LabelPosition = attribute(a, "labelposition");
      c.FontColor = attribute(a, "fontcolor");
      c.LabelX = attribute(a, "labelx");
      c.LabelY = attribute(a, "labely");
      c.FontBg = attribute(a, "fontbg");
      c.Transparent = feedBoolean(a, "transparent");
      c.Antialiased = feedBoolean(a, "antialiased");
      c.Shadow = feedBoolean(a, "shadow");
      c.FontName = attribute(a, "fontname");
      c.Italic = feedBoolean(a, "italic");
      c.Bold = feedBoolean(a, "bold");
      c.FontSize = attribute(a, "fontsize");
      c.Caption = elementText(xml);
    } else if (name == u"imagesize") {
      c.Position = attribute(xml.attributes(), "position");
      c.ImageSize = elementText(xml);
    } else {
      xml.skipCurrentElement();
    }
  }
  // After the loop, since the url may stand anywhere in the item and a second one replaces the
  // first.
  c.FileName = UpdateFeedParser::fileNameOf(c.Url);
  return c;
}

}  // namespace

// "media/set/a.jpg" gives "a.jpg". Without a separator lastIndexOf is -1 and the whole text is
// returned; a trailing separator gives an empty name.
QString UpdateFeedParser::fileNameOf(const QString& url) {
  QString path = url;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

UpdateFeedParseResult UpdateFeedParser::parse(const QByteArray& document) {
  UpdateFeedParseResult result;
  auto fail = [&result](const QString& reason) {
    result.Failed = true;
    result.ErrorText = QStringLiteral("Invalid XML file structure\r\n") + reason;
    result.commands.clear();
    return result;
  };
  if (document.size() > kMaxFeedBytes) return fail(QStringLiteral("document larger than %1 bytes").arg(kMaxFeedBytes));
  // Depth, document types and content after the root fail the reader.
  FeedXmlReader xml(document);
  bool rootSeen = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    rootSeen = true;
    if (xml.name() != u"items") return result;  // another root: no commands
    while (xml.readNextStartElement()) {
      if (xml.name() != u"item") {
        // Skipping the whole element keeps an "item" nested in it from being taken for a child of
        // the root.
        xml.skipCurrentElement();
        continue;
      }
      // Returns before the error check, so the first 1000 commands stand even if the document is
      // broken further on.
      if (int(result.commands.size()) >= kMaxCommands) return result;  // the rest is not read
      result.commands.push_back(readCommand(xml));
    }
    // Reads on to the end, so that an error after the last item still fails the document.
    xml.readToEnd();
    break;
  }
  if (xml.hasError()) return fail(xml.errorString());
  if (!rootSeen) return fail(QStringLiteral("empty document"));
  return result;
}

}  // namespace feeds
