/*
 * Drives the window's vector page through its buttons and checks the drawing in the preview area,
 * the boxes shown and the files written. The fixture shows the form and clicks btn2; tests then
 * put text in the memo, build it with ButtonLoadVector and export it with Button4. The scripted
 * dialogs supply the output directory and record each box, so a directory must be queued before an
 * export that will ask for one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_form.h"
#include "app/vector_preview.h"
#include "scripted_dialogs.h"

namespace {

const QString kPrefix = QStringLiteral("矢量图形格式不正确.");

// Well-formed object text whose class is not a control, so it gets past the parser and is refused
// by the cast.
const char* const kTimer =
    "object Timer1: TTimer\n"
    "  Interval = 500\n"
    "end\n";

// Twice as wide as high and filled with opaque red, so a picture of other proportions shows
// whether the drawing covers it.
const char* const kSquare =
    "object Square: TLayout\n"
    "  Size.Width = 40.0\n"
    "  Size.Height = 20.0\n"
    "  Size.PlatformDefault = False\n"
    "  object Box: TRectangle\n"
    "    Align = Client\n"
    "    Fill.Color = xFFFF0000\n"
    "  end\n"
    "end\n";

class VectorPageTest : public ::testing::Test {
 protected:
  // The size checks need a window that is really on screen. A failed ASSERT here makes gtest skip
  // the test body.
  void SetUp() override {
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Click("btn2");
  }

  TLayout& Area() {
    return Form.findChild<TVectorPreview*>(QStringLiteral("VectorPreview"))->Area();
  }
  QPlainTextEdit* Memo() { return Form.findChild<QPlainTextEdit*>(QStringLiteral("MemoVector")); }
  // Looked up by the base class, so one helper serves the different kinds of button; the name must
  // belong to an existing one. The tests check results right after the call, relying on the click
  // being handled before it returns.
  void Click(const char* name) {
    Form.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
  }
  int FilesIn(const QString& dir) { return int(QDir(dir).entryList(QDir::Files).size()); }

  // Must stay ahead of Form, which is built from it: members are initialised in order of
  // declaration and destroyed in reverse.
  TScriptedDialogs Dialogs;
  TForm1 Form{Dialogs};
  QTemporaryDir Out;
};

// The memo has text from the start, yet the area stays empty until the first click.
TEST_F(VectorPageTest, PreviewShowsOneDrawingThatFillsTheArea) {
  EXPECT_TRUE(Memo()->toPlainText().startsWith(QStringLiteral("object FVectorContainer: TLayout")));
  EXPECT_EQ(Area().ControlsCount(), 0);
  Click("ButtonLoadVector");
  Click("ButtonLoadVector");  // the first drawing goes before the second is built
  ASSERT_EQ(Area().ControlsCount(), 1);
  TControl* drawing = Area().Controls(0);
  EXPECT_EQ(drawing->Name(), QStringLiteral("CurrentVector"));
  EXPECT_EQ(drawing->Align(), TAlignLayout::Client);
  EXPECT_EQ(drawing->Width(), Area().Width());
  EXPECT_EQ(drawing->Height(), Area().Height());
  // Equal sizes alone would also hold for a collapsed area.
  EXPECT_GT(drawing->Width(), 100);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
}

struct TBadText {
  const char* Name;
  const char* Text;
  const char* Message;  // after the prefix
};

const TBadText kBadTexts[] = {
    {"empty", "", "OBJECT expected on line 1"},
    {"not a control", kTimer, "Invalid class typecast"},
};

// The first round builds the text the memo starts with, the second the square put back at the end
// of the first.
TEST_F(VectorPageTest, RefusedTextShowsThePrefixedMessageAndLeavesTheAreaEmpty) {
  for (const TBadText& c : kBadTexts) {
    SCOPED_TRACE(c.Name);
    Click("ButtonLoadVector");  // a good drawing first
    ASSERT_EQ(Area().ControlsCount(), 1);
    Memo()->setPlainText(QString::fromUtf8(c.Text));
    Click("ButtonLoadVector");
    // Comparing the whole list also proves that the good drawing before it raised no box.
    EXPECT_EQ(Dialogs.Boxes,
              QStringList{QStringLiteral("message: ") + kPrefix + QString::fromUtf8(c.Message)});
    EXPECT_EQ(Area().ControlsCount(), 0);
    // The record grows over the whole test, so each case has to start from an empty one.
    Dialogs.Boxes.clear();
    Memo()->setPlainText(QString::fromUtf8(kSquare));
  }
}

// Nothing has been previewed here, so Button4 itself has to build the memo's text before it
// exports.
TEST_F(VectorPageTest, ExportRightAfterStartBuildsTheSampleFirst) {
  Dialogs.Directories.push_back(Out.path());
  Click("Button4");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("message: Success")});
  EXPECT_EQ(Dialogs.DirectoryCaptions,
            QStringList{QStringLiteral("Please select output directory")});
  EXPECT_EQ(FilesIn(Out.path()), 19);
  // Files are named by width and height with a space between, so "29 29.png" must measure 29 by
  // 29.
  EXPECT_EQ(QImage(QDir(Out.path()).filePath(QStringLiteral("29 29.png"))).size(), QSize(29, 29));
  // The drawing is back as it was: aligned Client, filling the area.
  ASSERT_EQ(Area().ControlsCount(), 1);
  EXPECT_EQ(Area().Controls(0)->Align(), TAlignLayout::Client);
  EXPECT_EQ(Area().Controls(0)->Width(), Area().Width());
  EXPECT_EQ(Area().Controls(0)->Height(), Area().Height());
}

// No directory is queued, so opening the picker would fail the test by itself as well.
TEST_F(VectorPageTest, ExportWithBadTextShowsBothBoxesAndAsksNothing) {
  Memo()->setPlainText(QStringLiteral("object"));
  Click("Button4");
  ASSERT_EQ(Dialogs.Boxes.size(), 2);
  EXPECT_TRUE(Dialogs.Boxes[0].startsWith(QStringLiteral("message: ") + kPrefix));
  EXPECT_EQ(Dialogs.Boxes[1], QStringLiteral("message: 图形未载入"));
  EXPECT_TRUE(Dialogs.DirectoryCaptions.isEmpty());
}

// The memo is left with text that is no valid object, so a successful export can only come from
// the drawing already shown.
TEST_F(VectorPageTest, ExportUsesTheShownDrawingAndTheChosenSet) {
  Memo()->setPlainText(QString::fromUtf8(kSquare));
  Click("ButtonLoadVector");
  Memo()->setPlainText(QStringLiteral("edited but not previewed"));
  Form.findChild<QRadioButton*>(QStringLiteral("RadioButtonSplashImages"))->click();
  EXPECT_FALSE(Form.findChild<QRadioButton*>(QStringLiteral("RadioButtonIcons"))->isChecked());

  // The picker takes one answer per export: this one cancels, and the path queued further down
  // serves the second click.
  Dialogs.Directories.push_back(std::nullopt);  // cancel: nothing at all
  Click("Button4");
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());
  EXPECT_EQ(Area().ControlsCount(), 1);

  Dialogs.Directories.push_back(Out.path());
  Click("Button4");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("message: Success")});
  EXPECT_EQ(FilesIn(Out.path()), 18);
  // Cut fills a launch image with the red square, corner to corner.
  const QImage launch(QDir(Out.path()).filePath(QStringLiteral("320 480.png")));
  ASSERT_EQ(launch.size(), QSize(320, 480));
  // In proportion, 40 by 20 must grow 24 times, to 960 by 480, to cover 320 by 480. Fitted by
  // width it would grow 8 times, to 320 by 160, and leave these corners bare.
  EXPECT_EQ(launch.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(launch.pixelColor(318, 478), QColor(Qt::red));
}

TEST_F(VectorPageTest, MissingDirectoryShowsTheErrorAndKeepsTheDrawing) {
  Click("ButtonLoadVector");
  // A path inside the temporary directory that is never created.
  Dialogs.Directories.push_back(Out.filePath(QStringLiteral("gone")));
  Click("Button4");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: 导出目录不存在.")});
  ASSERT_EQ(Area().ControlsCount(), 1);
  EXPECT_EQ(Area().Controls(0)->Align(), TAlignLayout::Client);
}

TEST_F(VectorPageTest, AnExportThatFailsPartWayLeavesThePreviewAsItWas) {
  Click("ButtonLoadVector");
  // A folder in the place of a picture file: writing that size fails.
  ASSERT_TRUE(QDir(Out.path()).mkdir(QStringLiteral("120 120.png")));
  Dialogs.Directories.push_back(Out.path());
  Click("Button4");
  // One error and no message: the export must not report success after failing on a file.
  ASSERT_EQ(Dialogs.Errors.size(), 1);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  ASSERT_EQ(Area().ControlsCount(), 1);
  TControl* drawing = Area().Controls(0);
  // Alignment and size are both checked, since a failure must not leave the drawing with those of
  // a picture being written.
  EXPECT_EQ(drawing->Align(), TAlignLayout::Client);
  EXPECT_EQ(drawing->Width(), Area().Width());
  EXPECT_EQ(drawing->Height(), Area().Height());
}

}  // namespace
