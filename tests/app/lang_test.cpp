/*
 * Tests the switching of the main window's language by tables of "designed text=shown text" rows.
 * The window is built with Chinese texts and shows English under the table the program starts
 * with. The tests load other tables through LoadLangFromStrings and read the controls back by
 * object name, covering a full table, an empty one, a partial one and none at all.
 */
#include "app/lang.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTabWidget>

#include "app/main_form.h"
#include "scripted_dialogs.h"

namespace {

// Control is the object name in the window; both texts are UTF-8.
struct TShownText {
  const char* Control;
  const char* Designed;
  const char* English;
};

// The designed text is what a table matches, not the control, so controls designed alike, such as
// the two "载入" buttons, also share their translation.
const TShownText kTexts[] = {
    {"btn1", "位图", "Bitmap"},
    {"btn2", "矢量", "Vector"},
    {"btn3", "说明", "ReadMe"},
    {"Label1", "程序图标", "Icon"},
    {"Label2", "启动画面", "Splash Image"},
    {"LoadIconButton", "载入", "Load"},
    {"LoadSplashButton", "载入", "Load"},
    {"SaveIconButton", "导出", "Export"},
    {"SaveSplashButton", "导出", "Export"},
    {"Button2", "打开网址", "Open URL"},
    {"Button1", "打开网址", "Open URL"},
    {"Label6", "Firemonkey矢量图形：", "Firemonkey Vector"},
    {"ButtonLoadVector", "预览", "Preview"},
    {"RadioButtonIcons", "图标", "Icon"},
    {"RadioButtonSplashImages", "启动画面", "Splash Image"},
    {"Button4", "导出", "Export"},
    {"Label3",
     "通过这个程序，可以生成Delphi 10.1 Berlin "
     "IOS和Android程序所需要的全部分辨率的图标和启动界面。",
     "Icons of all sizes  required by Delphi 10.1 Berlin Android And IOS Apps are supported."},
    {"Label4",
     "点击“载入”选取一个图片（最好是正方形且分辨率为512*"
     "512，然后点击\"导出“，选取输出的目录和文件名"
     "即可，输出文件名为：尺寸.png）",
     "Click 'load' to load a image ( with 1024*1024 size is better), and then click Export, "
     "choose the output directory."},
    {"Label5",
     "点击“载入”选取一个图片（分辨率最好大于2k，然后点击\"导出“，选取输出的目录即可，输出文件名格式"
     "为："
     "宽 高.png）",
     "Click 'load' to load a image ( better larger than 2k ), and then click Export, choose the "
     "output directory."},
};

// The loaded table outlasts the window of a single test, so TearDown has to put the English one
// back.
class LangTest : public ::testing::Test {
 protected:
  // Whatever a test did, the next window starts from the program's own table.
  void TearDown() override { LoadLangFromStrings(TLang().LangStr(QStringLiteral("en"))); }

  // Labels and buttons have no common class with a text, so it is read through the "text"
  // property. A missing control records a failure and yields an empty string, letting the
  // remaining rows run.
  QString Shown(const char* name) const {
    const QObject* control = Form.findChild<QObject*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control ? control->property("text").toString() : QString();
  }
  QString TabText(const char* page) const {
    auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    return pages->tabText(pages->indexOf(Form.findChild<QWidget*>(QString::fromLatin1(page))));
  }

  // Must come before Form, which is constructed with a reference to it and is destroyed first.
  TScriptedDialogs Dialogs;
  TForm1 Form{Dialogs};
};

TEST_F(LangTest, TheWindowStartsInEnglish) {
  for (const TShownText& row : kTexts)
    EXPECT_EQ(Shown(row.Control), QString::fromUtf8(row.English)) << row.Control;
  EXPECT_EQ(TabText("TabItemBitmap"), QStringLiteral("Bitmap"));
  EXPECT_EQ(TabText("TabItemVector"), QStringLiteral("Vector"));
  EXPECT_EQ(TabText("TabItemReadme"), QStringLiteral("TabItemReadme"));  // no row
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Vantelo"));
}

TEST_F(LangTest, MemosKeepTheirLinesInEitherLanguage) {
  auto memo_text = [this](const char* name) {
    return Form.findChild<QPlainTextEdit*>(QString::fromLatin1(name))->toPlainText();
  };
  // Label3 is designed with the same opening words and is translated, while the memo keeps its
  // Chinese text under the English table.
  EXPECT_TRUE(memo_text("Memo2").startsWith(QStringLiteral("通过这个程序")));
  EXPECT_EQ(memo_text("Memo2").split(u'\n').size(), 13);
  EXPECT_TRUE(memo_text("Memo3").startsWith(QStringLiteral("可配合：https://")));
  EXPECT_TRUE(memo_text("MemoVector").startsWith(QStringLiteral("object FVectorContainer")));
  const QString memo = memo_text("Memo1");
  EXPECT_TRUE(memo.startsWith(
      QStringLiteral("要生成Windows的ICO图标和Mac OX X的ICNS、HQX图标，建议使用：")));
  EXPECT_TRUE(
      memo.contains(QStringLiteral("\nTo generate Windows ICO and Mac OX X ICNS Icons, use: ")));
}

TEST_F(LangTest, AWithdrawnTableGivesBackTheDesignedTexts) {
  // An empty list is a table without rows: it replaces the English one, and every text falls back
  // to its design.
  LoadLangFromStrings(QStringList{});
  for (const TShownText& row : kTexts)
    EXPECT_EQ(Shown(row.Control), QString::fromUtf8(row.Designed)) << row.Control;

  // A table replaces the active one as a whole; texts are matched whole and with case.
  LoadLangFromStrings(QStringList{QStringLiteral("位图=Pictures"), QStringLiteral("导出=x=y"),
                                  QStringLiteral("载=partial"), QStringLiteral("no equals")});
  // A row is split at its first equals sign, so "导出=x=y" shows "x=y". The row for "载" leaves "载入"
  // alone, and "矢量", which has no row now, shows its designed text rather than the earlier
  // "Vector".
  EXPECT_EQ(Shown("btn1"), QStringLiteral("Pictures"));
  EXPECT_EQ(Shown("SaveIconButton"), QStringLiteral("x=y"));
  EXPECT_EQ(Shown("LoadIconButton"), QStringLiteral("载入"));
  EXPECT_EQ(Shown("btn2"), QStringLiteral("矢量"));
}

TEST_F(LangTest, NoTableChangesNothing) {
  // LangStr has no table for "fr" and returns an empty optional. Unlike an empty list, loading
  // that keeps the active table, so btn1 stays English.
  LoadLangFromStrings(TLang().LangStr(QStringLiteral("fr")));
  EXPECT_EQ(Shown("btn1"), QStringLiteral("Bitmap"));
  EXPECT_FALSE(TLang().LangStr(QStringLiteral("fr")).has_value());
}

}  // namespace
