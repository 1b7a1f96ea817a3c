/*
 * Checks caption translation and the Windows-1252 conversion. A table is loaded from one named
 * section of a text, and captions are looked up in it; a caption without a match comes back
 * unchanged. The byte conversions are tried in both directions, including characters the code page
 * lacks.
 */
#include "caption_table.h"
#include "windows1252.h"

#include <gtest/gtest.h>

using package::CaptionTable;

TEST(CaptionTable, SectionsAndEntries) {
  struct Case {
    const char* what;
    QString text;
    QString caption;
    QString expected;
  };
  const QString german = QString::fromUtf8("Schließen");
  // A heading has no equals sign, and entries count just while the wanted section is open. In the
  // reopened case the empty line closes the section, Close=No falls outside it, and the second
  // heading opens it again, so Zu is found. #13 turns into CR LF in keys as well as values, so the
  // caption looked up has to contain a real line break.
  const Case cases[] = {
      {"entry of the section", "Screen Saver\r\nClose=" + german, "Close", german},
      {"other section", "Other\r\nClose=" + german, "Close", "Close"},
      {"before any section", "Close=" + german + "\nScreen Saver", "Close", "Close"},
      {"LF and CR breaks", "X\nScreen Saver\rOK=Gut", "OK", "Gut"},
      {"section name is case-sensitive", "screen saver\r\nClose=Zu", "Close", "Close"},
      {"empty line ends the section", "Screen Saver\r\n\r\nClose=Zu", "Close", "Close"},
      {"section opened again", "Screen Saver\r\n\r\nClose=No\r\nScreen Saver\r\nClose=Zu", "Close", "Zu"},
      {"first match wins", "Screen Saver\r\nClose=A\r\nClose=B", "Close", "A"},
      {"key and value are not trimmed", "Screen Saver\r\n Close = Zu", " Close ", " Zu"},
      {"value keeps later equals signs", "Screen Saver\r\nA=b=c", "A", "b=c"},
      {"#13 joins lines", "Screen Saver\r\nTwo#13Words=Zwei#13Worte", "Two\r\nWords", "Zwei\r\nWorte"},
      {"NUL ends the text", QStringLiteral("Screen Saver\r\nA=1") + QChar(u'\0') + "\r\nB=2", "B", "B"},
      {"no match", "Screen Saver\r\nClose=Zu", "Open", "Open"},
  };
  for (const Case& c : cases) {
    const CaptionTable table = CaptionTable::load(c.text, "Screen Saver");
    EXPECT_EQ(table.translate(c.caption), c.expected) << c.what;
  }
}

TEST(CaptionTable, WithoutATableTextsPassThrough) {
  EXPECT_EQ(CaptionTable().translate("Close"), "Close");
}

TEST(Windows1252, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  // Windows-1252 leaves a few byte values undefined, such as 0x81; these must survive the round
  // trip too.
  EXPECT_EQ(package::toWindows1252(package::fromWindows1252(all)), all);
  EXPECT_EQ(package::fromWindows1252("\x80\x99"), QString::fromUtf8("€™"));
  // The way back is lossy for characters outside the code page: each one becomes a question mark.
  EXPECT_EQ(package::toWindows1252(QString::fromUtf8("日本")), QByteArray("??"));
}
