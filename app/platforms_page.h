#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "engine/icon_project.h"

class IDialogs;
class QAbstractButton;
class TImageControl;
class TPreviewWorker;

namespace Ui {
class TForm1;
}

// The Platforms page: the icon project's layers in wells, its colours, padding and targets;
// Open and Save of its project file; the previews of what each platform shows; Export of the
// checked targets; and an app project's check, an export into it, and its restore. Its controls are
// the window's (resources/forms/main_form.ui); the work is the engine's.
class TPlatformsPage : public QObject {
  Q_OBJECT

 public:
  TPlatformsPage(Ui::TForm1& ui, IDialogs& dialogs, QObject* parent = nullptr);
  ~TPlatformsPage() override;

  // The project as the page shows it: the wells' files, the colours, padding and targets, and
  // what an opened file held beyond them. Paths are absolute.
  TIconProject Project() const;
  // Shows a project: every well loads its file, or is cleared where the project gives none.
  void SetProject(const TIconProject& project);

  void OpenProjectButtonClick();
  void SaveProjectButtonClick();
  void ExportProjectButtonClick();
  // An app project's folder: its icons checked, an export written into it, or put back.
  void CheckAppProjectButtonClick();
  void ExportIntoProjectButtonClick();
  void RestoreAppProjectButtonClick();
  void BackgroundColourButtonClick();
  // The dark iOS icon's ground: a colour, or none (the art on transparency).
  void DarkBackgroundColourButtonClick();
  void DarkBackgroundColourClearClick();
  void SplashColourButtonClick();
  void SplashDarkColourButtonClick();
  void PaddingSliderChange();
  void SafeZonesCheckBoxClick();

  // Waits until the previews asked for so far are drawn, and shows them (for the tests).
  void WaitForPreviews();

 private:
  void Bind(QAbstractButton* button, void (TPlatformsPage::*handler)());
  void ShowColours();
  // Asks the worker for previews of the project as it now stands.
  void Refresh();

  Ui::TForm1& FUi;
  IDialogs& FDialogs;
  // What the page keeps beyond its controls: the colours, and what an opened project held that
  // the page has no control for (the splash's fill, the iOS set's form, the output folder).
  TIconProject FProject;
  QString FProjectFile;  // the file last opened or saved, proposed by the next Save
  QString FAppDir;       // the app project folder last checked, exported into or restored
  std::unique_ptr<TPreviewWorker> FPreviews;
};
