/*
 * Checks the style sheet held in the resources against the window that uses it. One test gathers
 * the styleLookup values of a form's children and searches the sheet for each, another loads the
 * pictures whose paths it finds in the sheet, and the last reads back what two buttons hold once
 * polished.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "app/main_form.h"
#include "app/speed_button.h"
#include "scripted_dialogs.h"

namespace {

// A failed open is reported but not fatal, since ASSERT cannot be used in a function that returns
// a value.
QString StyleBook() {
  QFile file(QStringLiteral(":/style/stylebook.qss"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

TEST(StyleBookTest, EveryNamedStyleOfTheWindowIsInTheBook) {
  TScriptedDialogs dialogs;
  TForm1 form(dialogs);
  const QString book = StyleBook();
  QStringList asked;
  // Descendants only: findChildren leaves out the form itself.
  for (const QObject* object : form.findChildren<QObject*>()) {
    const QString name = object->property("styleLookup").toString();
    if (!name.isEmpty()) asked << name;
  }
  asked.removeDuplicates();
  // Keeps the loop below from passing with nothing to check.
  EXPECT_GE(asked.size(), 8);
  for (const QString& name : asked)
    EXPECT_TRUE(book.contains(QStringLiteral("[styleLookup=\"%1\"]").arg(name)))
        << name.toStdString();
  // The window's own look is the platform's default.
  EXPECT_EQ(form.property("styleLookup").toString(), QStringLiteral("panelstyle"));
}

TEST(StyleBookTest, EveryPictureTheBookNamesIsThere) {
  const QString book = StyleBook();
  // The outer parentheses delimit the raw string; the inner pair is capture group 1.
  QRegularExpression files(QStringLiteral(R"((:/style/[A-Za-z0-9_]+\.svg))"));
  int count = 0;
  for (const QRegularExpressionMatch& match : files.globalMatch(book)) {
    ++count;
    EXPECT_TRUE(QSvgRenderer(match.captured(1)).isValid()) << match.captured(1).toStdString();
  }
  EXPECT_GE(count, 9);
}

TEST(StyleBookTest, SideBarButtonsTakeTheirGlyphsAndTurnGreenWhileDown) {
  TScriptedDialogs dialogs;
  TForm1 form(dialogs);
  auto* btn1 = form.findChild<TSpeedButton*>(QStringLiteral("btn1"));
  auto* btn2 = form.findChild<TSpeedButton*>(QStringLiteral("btn2"));
  // Qt applies a style sheet on polishing, which must be forced here because the form is not
  // shown.
  form.ensurePolished();
  btn1->ensurePolished();
  btn2->ensurePolished();
  EXPECT_EQ(btn2->Glyph(), QStringLiteral(":/style/glyph_vector.svg"));
  EXPECT_EQ(btn2->DownGlyph(), QStringLiteral(":/style/glyph_vector_selected.svg"));
  EXPECT_EQ(btn1->TextColor(), QColor(0x72, 0x72, 0x72));
  EXPECT_EQ(btn1->DownTextColor(), QColor(0x32, 0xCD, 0x32));
  EXPECT_EQ(btn1->TransitionDuration(), 100);
  EXPECT_EQ(btn1->DownProgress(), 1);  // pressed from the start
  EXPECT_EQ(btn2->DownProgress(), 0);
}

}  // namespace
