#include "app/main_form.h"

#include <QAbstractButton>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>

#include "app/dialogs.h"
#include "app/error_box.h"
#include "app/links.h"
#include "app/open_browser.h"
#include "app/platforms_page.h"
#include "app/vector_preview.h"
#include "engine/icon_converter.h"
#include "platform/core/exception.h"
#include "ui_main_form.h"
#include "vector/component_helper.h"

namespace {

const QString kSelectDirectoryCaption = QStringLiteral("Please select output directory");
const QString kIconsDone = QStringLiteral("Success");
const QString kLaunchImagesDone = QStringLiteral("保存成功!");

const QString kVectorNotLoaded = QStringLiteral("图形未载入");
const QString kCurrentVector = QStringLiteral("CurrentVector");

const QString kIconSample = QStringLiteral(":/pictures/icon_sample.png");
const QString kSplashSample = QStringLiteral(":/pictures/splash_sample.png");
const QString kStyleBook = QStringLiteral(":/style/stylebook.qss");
const QString kSampleDrawing = QStringLiteral(":/drawings/sample_drawing.txt");

// Memo1's lines; each ends with the online converter's address.
const QString kConverterLineChinese =
    QStringLiteral("要生成Windows的ICO图标和Mac OX X的ICNS、HQX图标，建议使用：");
const QString kConverterLineEnglish =
    QStringLiteral("To generate Windows ICO and Mac OX X ICNS Icons, use: ");
// Memo3's line around the companion tool's address.
const QString kCompanionLineBefore = QStringLiteral("可配合：");
const QString kCompanionLineAfter = QStringLiteral("使用");

QString ReadResourceText(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

const QString& SelectDirectoryCaption() {
  return kSelectDirectoryCaption;
}
const QString& IconsDoneText() {
  return kIconsDone;
}

TForm1::TForm1(IDialogs& dialogs, QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<Ui::TForm1>()), FDialogs(dialogs) {
  FUi->setupUi(this);
  setStyleSheet(ReadResourceText(kStyleBook));

  FUi->IconImage->SetDialogs(&FDialogs);
  FUi->SplashImage->SetDialogs(&FDialogs);
  FUi->IconImage->LoadFromFile(kIconSample);
  FUi->SplashImage->LoadFromFile(kSplashSample);

  FUi->Memo1->setPlainText(kConverterLineChinese + OnlineConverterUrl() + u'\n' +
                           kConverterLineEnglish + OnlineConverterUrl());
  FUi->Memo3->setPlainText(kCompanionLineBefore + CompanionDownloadUrl() + kCompanionLineAfter);
  FUi->MemoVector->setPlainText(ReadResourceText(kSampleDrawing));
  FUi->Splitter1->setStretchFactor(1, 1);
  FUi->Splitter1->setSizes({409, width() - FUi->pnl1->width() - 409});

  // A press on a button is the button's, whichever mouse button: it never drags the window.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    button->setAttribute(Qt::WA_NoMousePropagation);

  Bind(FUi->btn1, &TForm1::btn1Click);
  Bind(FUi->btn2, &TForm1::btn2Click);
  Bind(FUi->btn3, &TForm1::btn3Click);
  Bind(FUi->btn4, &TForm1::btn4Click);
  Bind(FUi->LoadIconButton, &TForm1::LoadIconButtonClick);
  Bind(FUi->LoadSplashButton, &TForm1::LoadSplashButtonClick);
  Bind(FUi->SaveIconButton, &TForm1::SaveIconButtonClick);
  Bind(FUi->SaveSplashButton, &TForm1::SaveSplashButtonClick);
  Bind(FUi->Button2, &TForm1::Button2Click);
  Bind(FUi->Button1, &TForm1::Button1Click);
  Bind(FUi->ButtonLoadVector, &TForm1::ButtonLoadVectorClick);
  Bind(FUi->Button4, &TForm1::Button4Click);
  FPlatforms = std::make_unique<TPlatformsPage>(*FUi, FDialogs);

  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());

  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::Bind(QAbstractButton* button, void (TForm1::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { Guarded(FDialogs, [this, handler] { (this->*handler)(); }); });
}

void TForm1::FormCreate() {
  LoadLangFromStrings(Lang1.LangStr(QStringLiteral("en")));
#ifdef Q_OS_MACOS
  setWindowState(windowState() | Qt::WindowMaximized);
#endif
}

void TForm1::btn1Click() {
  FUi->TabControl1->setCurrentWidget(FUi->TabItemBitmap);
}
void TForm1::btn2Click() {
  FUi->TabControl1->setCurrentWidget(FUi->TabItemVector);
}
void TForm1::btn3Click() {
  FUi->TabControl1->setCurrentWidget(FUi->TabItemReadme);
}

void TForm1::btn4Click() {
  FUi->TabControl1->setCurrentWidget(FUi->TabItemPlatforms);
}

void TForm1::LoadIconButtonClick() {
  FUi->IconImage->ShowOpenDialog();
}
void TForm1::LoadSplashButtonClick() {
  FUi->SplashImage->ShowOpenDialog();
}

void TForm1::SaveIconButtonClick() {
  ExportBitmap(*FUi->IconImage, IconSizes(), TResizeType::Fit, kIconsDone);
}

void TForm1::SaveSplashButtonClick() {
  ExportBitmap(*FUi->SplashImage, LaunchImageSizes(), TResizeType::Cut, kLaunchImagesDone);
}

void TForm1::ExportBitmap(TImageControl& image, const QStringList& sizes, TResizeType resizeType,
                          const QString& doneMessage) {
  QString directory;
  if (!FDialogs.SelectDirectory(kSelectDirectoryCaption, QString(), directory)) return;
  {
    TIconConverter converter;
    converter.SetSource(image.Source());
    converter.SetOutputResolutions(TImageSizesHelper::Create(sizes));
    converter.SetOutputDir(directory);
    converter.SetResizeType(resizeType);
    ApplySet(directory, converter.PlanSet(QString()), {});
  }
  FDialogs.ShowMessage(doneMessage);
}

void TForm1::Button2Click() {
  OpenBrowser(OnlineConverterUrl());
}
void TForm1::Button1Click() {
  OpenBrowser(CompanionDownloadUrl());
}

void TForm1::ButtonLoadVectorClick() {
  TLayout& area = FUi->VectorPreview->Area();
  // The drawing shown so far goes first, so a failed preview leaves the area empty.
  while (area.ControlsCount() > 0) delete area.Controls(area.ControlsCount() - 1);
  try {
    std::unique_ptr<TComponent> root =
        TComponentHelper::CreateFromDfmString(FUi->MemoVector->toPlainText());
    TControl* drawing = As<TControl>(root.get());
    drawing->SetName(kCurrentVector);
    drawing->SetParent(&area);
    root.release();  // the area holds it now
    drawing->SetAlign(TAlignLayout::Client);
  } catch (const Exception& e) {
    FUi->VectorPreview->TreeChanged();
    FDialogs.ShowMessage(VectorFormatWrongText(e.Message()));
    return;
  }
  FUi->VectorPreview->TreeChanged();
}

void TForm1::Button4Click() {
  TLayout& area = FUi->VectorPreview->Area();
  if (area.ControlsCount() == 0) ButtonLoadVectorClick();
  if (area.ControlsCount() == 0) {
    FDialogs.ShowMessage(kVectorNotLoaded);
    return;
  }
  QString directory;
  if (!FDialogs.SelectDirectory(kSelectDirectoryCaption, QString(), directory)) return;
  {
    TIconConverter converter;
    converter.SetSource(area.Controls(0));
    if (FUi->RadioButtonIcons->isChecked()) {
      converter.SetOutputResolutions(TImageSizesHelper::Create(IconSizes()));
      converter.SetResizeType(TResizeType::Fit);
    } else if (FUi->RadioButtonSplashImages->isChecked()) {
      converter.SetOutputResolutions(TImageSizesHelper::Create(LaunchImageSizes()));
      converter.SetResizeType(TResizeType::Cut);
    }
    converter.SetOutputDir(directory);
    ApplySet(directory, converter.PlanSet(QString()), {});
  }
  FUi->VectorPreview->TreeChanged();
  FDialogs.ShowMessage(kIconsDone);
}

void TForm1::FormMouseDown(const QPoint& globalPos) {
  StartWindowDrag(globalPos);
}

void TForm1::StartWindowDrag(const QPoint& globalPos) {
  FDragging = true;
  FDragPointer = globalPos;
  FDragWindow = pos();
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) FUi->retranslateUi(this);
  QWidget::changeEvent(event);
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  // Presses reach the window only where no control took them: the background.
  FormMouseDown(event->globalPosition().toPoint());
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging) move(FDragWindow + event->globalPosition().toPoint() - FDragPointer);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) FDragging = false;
}
