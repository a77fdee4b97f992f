#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/image_control.h"
#include "drop_files.h"
#include "scripted_dialogs.h"
#include "vector/svg_image.h"

namespace {

class MainFormTest : public ::testing::Test {
 protected:
  template <class T = QWidget>
  T* Child(const char* name) {
    T* child = Form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // A click as the user makes it: the handler runs behind the window's error catch.
  void Click(const char* name) { Child<QAbstractButton>(name)->click(); }

  QStringList FilesIn(const QString& dir) const {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
  }

  static bool Drop(TImageControl* box, const QStringList& files) { return DropFiles(box, files); }

  TScriptedDialogs Dialogs;
  TForm1 Form{Dialogs};
  QTemporaryDir Out;
};

struct TExportCase {
  const char* Button;
  const char* Image;
  int Files;
  const char* Message;
  const char* FirstFile;  // the first size of the list
  QSize FirstSize;
};

const TExportCase kExports[] = {
    {"SaveIconButton", "IconImage", 19, "Success", "180 180.png", {180, 180}},
    {"SaveSplashButton", "SplashImage", 18, "保存成功!", "320 480.png", {320, 480}},
};

TEST_F(MainFormTest, ExportWritesEverySizeOfTheBuiltInPictureAndSaysSo) {
  for (const TExportCase& c : kExports) {
    SCOPED_TRACE(c.Button);
    QTemporaryDir out;
    const QImage before = Child<TImageControl>(c.Image)->Bitmap().Image();
    Dialogs.Directories.push_back(out.path());
    Click(c.Button);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join(u'\n').toStdString();
    EXPECT_EQ(Dialogs.DirectoryCaptions.takeLast(),
              QStringLiteral("Please select output directory"));
    EXPECT_EQ(Dialogs.Messages, QStringList{QString::fromUtf8(c.Message)});
    Dialogs.Messages.clear();
    EXPECT_EQ(FilesIn(out.path()).size(), c.Files);
    const QImage first(QDir(out.path()).filePath(QString::fromUtf8(c.FirstFile)));
    EXPECT_EQ(first.size(), c.FirstSize);
    // The export leaves the box's picture as it was.
    EXPECT_EQ(Child<TImageControl>(c.Image)->Bitmap().Image(), before);
  }
}

TEST_F(MainFormTest, CancelledDirectoryPickerWritesAndShowsNothing) {
  for (const char* button : {"SaveIconButton", "SaveSplashButton"}) {
    Dialogs.Directories.push_back(std::nullopt);
    Click(button);
  }
  EXPECT_EQ(Dialogs.DirectoryCaptions.size(), 2);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());
  EXPECT_TRUE(FilesIn(Out.path()).isEmpty());
}

TEST_F(MainFormTest, MissingDirectoryShowsTheConverterErrorWithAFullStop) {
  const QString missing = Out.filePath(QStringLiteral("gone"));
  Dialogs.Directories.push_back(missing);
  Click("SaveSplashButton");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: 导出目录不存在.")});
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_TRUE(FilesIn(Out.path()).isEmpty());
}

TEST_F(MainFormTest, LoadReplacesThePictureOnlyWithADecodedOne) {
  auto* icon = Child<TImageControl>("IconImage");
  const QImage sample = icon->Bitmap().Image();

  // Cancel keeps the picture and shows nothing.
  Dialogs.Files.push_back(QString());
  Click("LoadIconButton");
  EXPECT_EQ(icon->Bitmap().Image(), sample);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());
  ASSERT_FALSE(Dialogs.FileFilters.isEmpty());
  EXPECT_TRUE(Dialogs.FileFilters.first().first().startsWith(QStringLiteral("All Files (")));
  EXPECT_TRUE(Dialogs.FileFilters.first().contains(QStringLiteral("PNG Images (*.png)")));

  // A file that is not a picture: the error names it and the picture stays.
  const QString text = Out.filePath(QStringLiteral("not a picture.png"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("just some words, no pixels");
  file.close();
  Dialogs.Files.push_back(text);
  Click("LoadIconButton");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: Loading bitmap failed (") + text +
                                       QStringLiteral(").")});
  EXPECT_EQ(icon->Bitmap().Image(), sample);

  // A picture replaces it, in the box that was asked for only.
  const QString picture = Out.filePath(QStringLiteral("red.PNG"));
  QImage red(40, 20, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(picture, "PNG"));
  const QImage splash = Child<TImageControl>("SplashImage")->Bitmap().Image();
  Dialogs.Files.push_back(picture);
  Click("LoadIconButton");
  EXPECT_EQ(icon->Bitmap().Width(), 40);
  EXPECT_EQ(icon->Bitmap().Height(), 20);
  EXPECT_EQ(Child<TImageControl>("SplashImage")->Bitmap().Image(), splash);
  EXPECT_EQ(Dialogs.Boxes.size(), 1);
}

TEST_F(MainFormTest, AClickOnTheBoxOrADroppedPictureFileLoadsIt) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  auto* splash = Child<TImageControl>("SplashImage");
  const QString picture = Out.filePath(QStringLiteral("blue.bmp"));
  QImage blue(30, 60, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(picture, "BMP"));

  // A click on the picture opens the same dialog as the Load button.
  Dialogs.Files.push_back(picture);
  QTest::mouseClick(splash, Qt::LeftButton, {}, splash->BoxRect().center());
  EXPECT_EQ(Dialogs.FileFilters.size(), 1);
  EXPECT_EQ(splash->Bitmap().Width(), 30);

  // A dropped file of a known format is decoded into the box; the first of several counts.
  const QString other = Out.filePath(QStringLiteral("green.png"));
  QImage green(10, 10, QImage::Format_ARGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(other, "PNG"));
  EXPECT_TRUE(Drop(splash, {other, picture}));
  EXPECT_EQ(splash->Bitmap().Width(), 10);
  // A file of no known picture format is not taken.
  EXPECT_FALSE(Drop(splash, {Out.filePath(QStringLiteral("notes.txt"))}));
  EXPECT_EQ(splash->Bitmap().Width(), 10);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());
}

TEST_F(MainFormTest, SideBarButtonsSwitchPagesAsOneRadioGroup) {
  auto* pages = Child<QTabWidget>("TabControl1");
  auto* btn1 = Child<QToolButton>("btn1");
  auto* btn2 = Child<QToolButton>("btn2");
  auto* btn3 = Child<QToolButton>("btn3");
  EXPECT_FALSE(pages->tabBar()->isVisibleTo(&Form));
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabItemBitmap"));
  EXPECT_TRUE(btn1->isChecked());
  EXPECT_FALSE(btn2->isChecked() || btn3->isChecked());

  btn1->click();  // pressing the pressed one keeps it pressed
  EXPECT_TRUE(btn1->isChecked());
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabItemBitmap"));

  btn2->click();
  EXPECT_TRUE(btn2->isChecked());
  EXPECT_FALSE(btn1->isChecked());
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabItemVector"));

  btn3->click();
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabItemReadme"));
  EXPECT_FALSE(btn2->isChecked());

  Click("btn4");
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabItemPlatforms"));
  EXPECT_FALSE(btn3->isChecked());
}

// The tab widget under the page area turns pages on Ctrl+Tab; here only the side bar may.
TEST_F(MainFormTest, CtrlTabLeavesThePageAndItsButtonAsTheyWere) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  auto* pages = Child<QTabWidget>("TabControl1");
  const struct {
    const char* Button;  // the side-bar button pressed first
    const char* Page;
    const char* Focus;  // a control of that page holding the focus
  } kPages[] = {
      {"btn1", "TabItemBitmap", "SaveIconButton"},
      {"btn2", "TabItemVector", "Button4"},
      {"btn4", "TabItemPlatforms", "ExportProjectButton"},
  };
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } kKeys[] = {
      {Qt::Key_Tab, Qt::ControlModifier},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
  };
  for (const auto& page : kPages) {
    Click(page.Button);
    QWidget* focus = Child(page.Focus);
    for (const auto& key : kKeys) {
      SCOPED_TRACE(testing::Message()
                   << page.Focus << " key " << key.Key << " modifiers " << key.Modifiers.toInt());
      focus->setFocus();
      QTest::keyClick(focus, key.Key, key.Modifiers);
      EXPECT_EQ(pages->currentWidget()->objectName(), QString::fromLatin1(page.Page));
      EXPECT_TRUE(Child<QToolButton>(page.Button)->isChecked());
    }
  }
}

// Sends a mouse event through the application, as a press or move of the user would come.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint& global) {
  const QPointF local = widget->mapFromGlobal(global);
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(MainFormTest, ABackgroundPressWithAnyButtonDragsTheWindow) {
  Form.move(100, 100);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    const QPoint start = Form.pos();
    QWidget* label = Child<QLabel>("Label3");
    const QPoint press = label->mapToGlobal(QPoint(5, 5));
    SendMouse(label, QEvent::MouseButtonPress, button, button, press);
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, button, press + QPoint(30, 12));
    SendMouse(label, QEvent::MouseButtonRelease, button, Qt::NoButton, press + QPoint(30, 12));
    EXPECT_EQ(Form.pos(), start + QPoint(30, 12)) << button;
  }

  // A press on a control is the control's own and does not drag.
  const QPoint start = Form.pos();
  QWidget* export_button = Child("SaveIconButton");
  const QPoint press = export_button->mapToGlobal(QPoint(5, 5));
  SendMouse(export_button, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, press);
  SendMouse(export_button, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, press + QPoint(40, 0));
  SendMouse(export_button, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
            press + QPoint(40, 0));
  EXPECT_EQ(Form.pos(), start);
}

TEST_F(MainFormTest, WindowHasItsDesignedSize) {
  EXPECT_EQ(Form.size(), QSize(987, 623));
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Vantelo"));
}

// SVG documents as the page's source: loaded by the Load button, a click or a drop, shown at
// the box's size, exported afresh at every size, and refused like any bad picture.
class SvgSourceTest : public MainFormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Out.isValid());
    // A wide document: blue, with a red bar across its middle.
    Document = Write("wide.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                     "<rect width='200' height='100' fill='#00f'/>"
                     "<rect y='40' width='200' height='20' fill='#f00'/></svg>");
  }

  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = Out.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QString Document;
};

TEST_F(SvgSourceTest, LoadedByTheButtonAndExportedAtEverySize) {
  auto* icon = Child<TImageControl>("IconImage");
  auto* splash = Child<TImageControl>("SplashImage");
  Dialogs.Files.push_back(Document);
  Click("LoadIconButton");
  EXPECT_TRUE(Dialogs.FileFilters.first().contains(QStringLiteral("SVG Images (*.svg)")));
  EXPECT_TRUE(Dialogs.FileFilters.first().first().contains(QStringLiteral("*.svgz")));
  ASSERT_NE(icon->Svg(), nullptr);
  EXPECT_EQ(icon->Svg()->NaturalSize(), QSizeF(200, 100));
  Dialogs.Files.push_back(Document);
  Click("LoadSplashButton");
  ASSERT_NE(splash->Svg(), nullptr);

  const QString icons = QDir(Out.path()).filePath(QStringLiteral("icons"));
  const QString launch = QDir(Out.path()).filePath(QStringLiteral("launch"));
  ASSERT_TRUE(QDir().mkpath(icons) && QDir().mkpath(launch));
  Dialogs.Directories = {icons, launch};
  Click("SaveIconButton");
  Click("SaveSplashButton");
  EXPECT_EQ(Dialogs.Boxes, (QStringList{QStringLiteral("message: Success"),
                                        QStringLiteral("message: 保存成功!")}));
  EXPECT_EQ(QDir(icons).entryList(QDir::Files).size(), 19);
  EXPECT_EQ(QDir(launch).entryList(QDir::Files).size(), 18);

  // The icon is fitted with transparent bands; the launch image covered and cut, the red bar
  // across its middle at the full resolution of the size.
  const QImage icon180(QDir(icons).filePath(QStringLiteral("180 180.png")));
  EXPECT_EQ(qAlpha(icon180.pixel(90, 44)), 0);
  EXPECT_EQ(icon180.pixel(90, 46), 0xFF0000FFu);
  EXPECT_EQ(icon180.pixel(90, 90), 0xFFFF0000u);
  const QImage large(QDir(launch).filePath(QStringLiteral("2048 1536.png")));
  ASSERT_EQ(large.size(), QSize(2048, 1536));
  EXPECT_EQ(large.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(large.pixel(1024, 768 - 153), 0xFFFF0000u);  // the bar is 307 rows high
  EXPECT_EQ(large.pixel(1024, 768 - 155), 0xFF0000FFu);
}

TEST_F(SvgSourceTest, ClickAndDropLoadItAndTheBoxDrawsItAtItsSize) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  auto* splash = Child<TImageControl>("SplashImage");
  Dialogs.Files.push_back(Document);
  QTest::mouseClick(splash, Qt::LeftButton, {}, splash->BoxRect().center());
  ASSERT_NE(splash->Svg(), nullptr);

  auto* icon = Child<TImageControl>("IconImage");
  EXPECT_TRUE(Drop(icon, {Document}));
  ASSERT_NE(icon->Svg(), nullptr);
  // Shown in the box, at its size: the red bar is a fifth of the drawn height, sharp. The
  // window is grabbed whole, so the box is painted at its place in the window.
  const QImage shown = Form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect box = icon->BoxRect().translated(icon->mapTo(&Form, QPoint()));
  int red = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const QRgb p = shown.pixel(box.center().x(), y);
    if (qRed(p) > 250 && qBlue(p) < 5) ++red;
  }
  EXPECT_NEAR(red, (box.width() - 2 * icon->PictureInset()) / 10.0, 2);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());
}

TEST_F(SvgSourceTest, RefusedDocumentKeepsThePicture) {
  auto* icon = Child<TImageControl>("IconImage");
  const QImage sample = icon->Bitmap().Image();
  const QString bad = Write("bad.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0'/>");
  Dialogs.Files.push_back(bad);
  Click("LoadIconButton");
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: Loading bitmap failed (") + bad +
                                       QStringLiteral(").")});
  EXPECT_EQ(icon->Svg(), nullptr);
  EXPECT_EQ(icon->Bitmap().Image(), sample);

  // An SVG document in place stays when the next file is refused, and goes when a bitmap
  // replaces it.
  Dialogs.Files.push_back(Document);
  Click("LoadIconButton");
  Dialogs.Files.push_back(bad);
  Click("LoadIconButton");
  ASSERT_NE(icon->Svg(), nullptr);
  EXPECT_EQ(icon->Svg()->NaturalSize(), QSizeF(200, 100));
  const QString png = QDir(Out.path()).filePath(QStringLiteral("small.png"));
  QImage(8, 8, QImage::Format_ARGB32).save(png);
  Dialogs.Files.push_back(png);
  Click("LoadIconButton");
  EXPECT_EQ(icon->Svg(), nullptr);
  EXPECT_EQ(icon->Bitmap().Width(), 8);
}

}  // namespace
