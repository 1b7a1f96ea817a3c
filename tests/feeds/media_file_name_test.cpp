/*
 * Checks how UpdateStore turns the last part of a media address into a file name, and how safeName
 * cleans a free-form name. The two react differently to the same characters: mediaFileName refuses
 * the name and gives a reason, safeName puts an underscore in their place. Both shorten what is
 * too long instead of refusing it.
 */
#include "update_store.h"

#include <gtest/gtest.h>

namespace {

using feeds::UpdateStore;

// Puts the name behind a fixed address as it stands, without percent-encoding. A refusal comes
// back as the text "<refused>", so one comparison covers both outcomes; reason may stay null when
// the caller doesn't need it.
QString nameOf(const QString& fileName, QString* reason = nullptr) {
  return UpdateStore::mediaFileName(QStringLiteral("http://h/d/") + fileName, reason).value_or(QStringLiteral("<refused>"));
}

TEST(MediaFileName, InvisibleAndControlCharactersAndReservedNamesAreRefused) {
  const struct {
    QString name;
    const char* reason;
  } cases[] = {
      {QStringLiteral("a\u0085b.png"), "control characters in the name"},
      {QStringLiteral("a\u0080.png"), "control characters in the name"},
      {QStringLiteral("a\u009F.png"), "control characters in the name"},
      {QStringLiteral("a\u007F.png"), "control characters in the name"},
      // "gpj.png" read right to left: the name would show as another one.
      {QStringLiteral("photo\u202Egnp.jpg"), "invisible format characters in the name"},
      {QStringLiteral("a\u061Cb.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u200Bb.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u200Fb.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u202Ab.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u2060b.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u2064b.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u2066b.png"), "invisible format characters in the name"},
      {QStringLiteral("a\u2069b.png"), "invisible format characters in the name"},
      {QStringLiteral("\uFEFFa.png"), "invisible format characters in the name"},
      {QString::fromUcs4(U"tag\U000E0041.png"), "invisible format characters in the name"},
      {QStringLiteral("CONIN$.png"), "a reserved device name"},
      {QStringLiteral("conout$.jpg"), "a reserved device name"},
      {QStringLiteral("CONIN$"), "a reserved device name"},
      {QStringLiteral("COM\u00B9.png"), "a reserved device name"},
      {QStringLiteral("com\u00B2.gif"), "a reserved device name"},
      {QStringLiteral("COM\u00B3"), "a reserved device name"},
      {QStringLiteral("LPT\u00B9.jpg"), "a reserved device name"},
      {QStringLiteral("lpt\u00B2.png"), "a reserved device name"},
      {QStringLiteral("Lpt\u00B3.bmp"), "a reserved device name"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a reason left by the case before can't satisfy this one.
    QString reason;
    EXPECT_EQ(nameOf(c.name, &reason), QStringLiteral("<refused>")) << c.name.toStdString();
    EXPECT_EQ(reason, QString::fromLatin1(c.reason)) << c.name.toStdString();
  }
  // Near misses are ordinary names.
  for (const QString& name : {QStringLiteral("COM\u2074.png"), QStringLiteral("CONIN.png"), QStringLiteral("xCONOUT$.png"),
                              QStringLiteral("caf\u00E9 \u00A0\u00A1.png")}) {
    // Superscript four makes no device name, CONIN without its "$" is ordinary, and so is a name
    // that merely ends in CONOUT$. U+00A0 is the first character after the control range that ends
    // at U+009F.
    EXPECT_EQ(nameOf(name), name) << name.toStdString();
  }
}

// Two limits apply together: 200 UTF-16 units and 240 bytes of UTF-8. Whichever is reached first
// decides the length of the stem.
TEST(MediaFileName, ALongNameIsCutInItsStemAndKeepsItsExtension) {
  // 246 letters, which make 250 characters once ".png" is added. The cut leaves 200 - 4 = 196 of
  // them.
  const QString stem250 = QString(246, QLatin1Char('a'));
  const struct {
    QString name;
    QString expected;
  } cases[] = {
      {stem250 + ".png", QString(196, QLatin1Char('a')) + ".png"},
      {QString(200, QLatin1Char('b')) + ".jpeg", QString(195, QLatin1Char('b')) + ".jpeg"},
      {QString(196, QLatin1Char('c')) + ".gif", QString(196, QLatin1Char('c')) + ".gif"},  // 200 exactly: as it is
      // Two bytes a character in UTF-8: 240 bytes hold 118 of them and ".png".
      {QString(180, QChar(0x00E9)) + ".png", QString(118, QChar(0x00E9)) + ".png"},
      // A character outside the first plane is never cut in half.
      {QString(1, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600").repeated(120) + ".png",
       QString(1, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600").repeated(58) + ".png"},
  };
  for (const auto& c : cases) {
    const QString name = nameOf(c.name);
    EXPECT_EQ(name, c.expected) << c.name.size();
    EXPECT_LE(name.size(), 200);
    // The emoji case is decided by this limit: 1 + 58 × 4 + 4 = 237 bytes, and a 59th would make
    // 241, although the name has just 121 units.
    EXPECT_LE(name.toUtf8().size(), 240);
  }
}

// One underscore replaces one character, so the length in characters stays the same.
TEST(SafeName, ControlAndFormatCharactersBecomeUnderscores) {
  EXPECT_EQ(UpdateStore::safeName(QStringLiteral("My\u0085Saver\u200E\u202E")), QStringLiteral("My_Saver__"));
  // U+E0001 takes two UTF-16 units but yields a single underscore, so the replacement has to work
  // on whole code points.
  EXPECT_EQ(UpdateStore::safeName(QString::fromUcs4(U"a\U000E0001b")), QStringLiteral("a_b"));
  EXPECT_EQ(UpdateStore::safeName(QStringLiteral("caf\u00E9")), QStringLiteral("caf\u00E9"));
  // Without an extension the name itself is cut.
  EXPECT_EQ(UpdateStore::safeName(QString(300, QLatin1Char('s'))), QString(200, QLatin1Char('s')));
}

}  // namespace
