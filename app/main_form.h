#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>

#include "app/lang.h"
#include "engine/image_size.h"

class IDialogs;
class QAbstractButton;
class TImageControl;
class TPlatformsPage;

// The window's fixed texts that its pages share: the folder dialog's caption and the box that
// says an export of icons is done.
const QString& SelectDirectoryCaption();
const QString& IconsDoneText();

namespace Ui {
class TForm1;
}

// The main window: a side bar of page buttons beside a page area with the bitmap, vector and
// read-me pages, and the Platforms page (app/platforms_page.h). Built from
// resources/forms/main_form.ui; the handlers carry the names of the controls and events they serve.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(IDialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // Runs once the window is built: makes the English texts active and, on macOS, maximises.
  void FormCreate();
  // A press on the window's background, with any button: the window follows the pointer
  // until the button is released.
  void FormMouseDown(const QPoint& globalPos);

  void btn1Click();
  void btn2Click();
  void btn3Click();
  void btn4Click();
  TPlatformsPage& PlatformsPage() { return *FPlatforms; }
  void LoadIconButtonClick();
  void LoadSplashButtonClick();
  void SaveIconButtonClick();
  void SaveSplashButtonClick();
  void Button2Click();
  void Button1Click();
  void ButtonLoadVectorClick();
  void Button4Click();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Connects a button's click to a handler; an exception leaving the handler is shown in the
  // error box.
  void Bind(QAbstractButton* button, void (TForm1::*handler)());
  void StartWindowDrag(const QPoint& globalPos);
  // Asks for a directory and writes one PNG per size of the list from the box's picture.
  void ExportBitmap(TImageControl& image, const QStringList& sizes, TResizeType resizeType,
                    const QString& doneMessage);

  std::unique_ptr<Ui::TForm1> FUi;
  TLang Lang1;
  IDialogs& FDialogs;
  std::unique_ptr<TPlatformsPage> FPlatforms;
  bool FDragging = false;
  QPoint FDragPointer;  // the pointer's screen position at the press
  QPoint FDragWindow;   // the window's position at the press
};
