#include "app/platforms_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <atomic>
#include <optional>

#include "app/dialogs.h"
#include "app/error_box.h"
#include "app/image_control.h"
#include "app/main_form.h"
#include "app/platform_previews.h"
#include "app/preview_worker.h"
#include "engine/preview_sheet.h"
#include "integration/project_apply.h"
#include "integration/project_check.h"
#include "integration/project_export.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "ui_main_form.h"
#include "vector/source_file.h"

namespace {

const QString kProjectFilter = QStringLiteral("Vantelo projects (*.json)");
const QString kDefaultProjectName = QStringLiteral("vantelo.json");
const QString kNoIcon =
    QStringLiteral("Load a picture, SVG document or drawing into the Icon well first.");
const QString kNoTargets = QStringLiteral("Check at least one target to export.");
const QString kExporting = QStringLiteral("Writing the checked targets…");
const QString kPaddingValue = QStringLiteral("%1 %");
const QString kDefaultOutput = QStringLiteral("assets");
const QString kCannotSave = QStringLiteral("Cannot save the project as %1: %2.");

const QString kSelectAppProject = QStringLiteral("Select the app project's folder");
const QString kChecking = QStringLiteral("Checking the app project…");
const QString kExportMends = QStringLiteral("An export into the project mends this.");
constexpr int kThumbnailSide = 48;
const QString kPlanning = QStringLiteral("Working out what the export changes in the project…");
const QString kWritingInto = QStringLiteral("Writing into the app project…");
const QString kIntoStopped = QStringLiteral(
    "Export stopped: %1 files were written into %2. Restore puts the project back "
    "as it was.");
// The apply's summary and the check of what it wrote, as the command prints them after an apply.
const QString kAppliedChecked = QStringLiteral("%1: %2.\nChecked after writing — %3");
const QString kRestoreQuestion = QStringLiteral(
    "Put %1 back as it was before the last export into it? The files that export "
    "added are removed, the ones it changed are put back.");
const QString kRestoring = QStringLiteral("Restoring the app project…");
const QString kRestored = QStringLiteral("Restored %1 as it was before the last export into it.");

// Said when the export is cancelled: how many files it wrote, and where.
const QString kExportStopped = QStringLiteral("Export stopped: %1 files were written to %2.");

// A well of the page and the project's key it fills; the icon's well cannot be cleared.
struct TWell {
  TImageControl* Ui::TForm1::*Box;
  QPushButton* Ui::TForm1::*Load;
  QPushButton* Ui::TForm1::*Clear;
  TIconLayer Layer;
};

// The project's member holding a well's file.
QString TIconProject::*WellFile(const TWell& well) {
  return IconLayerFacts(well.Layer).File;
}

const TWell kWells[] = {
    {&Ui::TForm1::IconWell, &Ui::TForm1::IconWellLoad, nullptr, TIconLayer::Source},
    {&Ui::TForm1::ForegroundWell, &Ui::TForm1::ForegroundWellLoad, &Ui::TForm1::ForegroundWellClear,
     TIconLayer::Foreground},
    {&Ui::TForm1::BackgroundWell, &Ui::TForm1::BackgroundWellLoad, &Ui::TForm1::BackgroundWellClear,
     TIconLayer::Background},
    {&Ui::TForm1::MonochromeWell, &Ui::TForm1::MonochromeWellLoad, &Ui::TForm1::MonochromeWellClear,
     TIconLayer::Monochrome},
    {&Ui::TForm1::DarkWell, &Ui::TForm1::DarkWellLoad, &Ui::TForm1::DarkWellClear,
     TIconLayer::Dark},
    {&Ui::TForm1::TintedWell, &Ui::TForm1::TintedWellLoad, &Ui::TForm1::TintedWellClear,
     TIconLayer::Tinted},
    {&Ui::TForm1::SplashWell, &Ui::TForm1::SplashWellLoad, &Ui::TForm1::SplashWellClear,
     TIconLayer::Splash},
    {&Ui::TForm1::SplashDarkWell, &Ui::TForm1::SplashDarkWellLoad, &Ui::TForm1::SplashDarkWellClear,
     TIconLayer::SplashDark},
};

// A target check box: a platform target, or one of the window's two sets.
struct TTargetBox {
  QCheckBox* Ui::TForm1::*Box;
  std::optional<TExportTarget> Target;
  bool TIconProject::*Set;
};

const TTargetBox kTargetBoxes[] = {
    {&Ui::TForm1::TargetIos, TExportTarget::Ios, nullptr},
    {&Ui::TForm1::TargetAndroid, TExportTarget::Android, nullptr},
    {&Ui::TForm1::TargetWeb, TExportTarget::Web, nullptr},
    {&Ui::TForm1::TargetDesktop, TExportTarget::Desktop, nullptr},
    {&Ui::TForm1::TargetMacos, TExportTarget::Macos, nullptr},
    {&Ui::TForm1::TargetWindows, TExportTarget::Windows, nullptr},
    {&Ui::TForm1::TargetSplash, TExportTarget::Splash, nullptr},
    {&Ui::TForm1::TargetIcons, std::nullopt, &TIconProject::Icons},
    {&Ui::TForm1::TargetLaunch, std::nullopt, &TIconProject::Launch},
};

// The colour as a swatch on its button, outlined so that white shows on the white button; no
// colour shows the preview sheet's checkerboard, as the layer is then on transparency.
QIcon Swatch(const std::optional<QColor>& colour) {
  QPixmap pixmap(36, 16);
  pixmap.fill(colour.value_or(QColor::fromRgb(TPreviewSheet::CheckLight)));
  QPainter painter(&pixmap);
  if (!colour) {
    constexpr int side = TPreviewSheet::CheckSide / 2;
    for (int y = 0; y < pixmap.height(); y += side)
      for (int x = (y / side % 2) * side; x < pixmap.width(); x += 2 * side)
        painter.fillRect(x, y, side, side, QColor::fromRgb(TPreviewSheet::CheckDark));
  }
  painter.setPen(QColor(0, 0, 0, 64));
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

// A finding as its dialog lists it: the picture file it is about shown small.
TFindingRow FindingRow(const TProjectMap& map, const TFinding& finding) {
  TFindingRow row{{},
                  finding.Path,
                  SeverityName(finding.Severity),
                  finding.Message,
                  finding.Rule,
                  finding.ExportMends ? kExportMends : QString()};
  const QString path = map.Absolute(finding.Path);
  if (finding.Path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
      QFileInfo(path).isFile()) {
    try {
      TBitmap picture;
      picture.LoadFromFile(path);
      row.Picture = picture.Image();
      if (std::max(row.Picture.width(), row.Picture.height()) > kThumbnailSide)
        row.Picture = row.Picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
    } catch (const Exception&) {
      // A picture that does not decode has a finding of its own; it is listed without one.
    }
  }
  return row;
}

// The command's check of an app project, its findings in its order as the findings dialog
// lists them (the pictures read meanwhile); returns the line that sums them up.
QString CheckAppProject(const QString& directory, std::vector<TFindingRow>& rows) {
  const TProjectMap map = MapProject(directory);
  const std::vector<TFinding> findings = CheckProject(map);
  for (const TFinding& finding : findings) rows.push_back(FindingRow(map, finding));
  return CheckSummary(map, findings);
}

// Whether the forced plan writes a file that the plan keeps: one the user changed since.
bool ForceReplaces(const TProjectPlan& plan, const TProjectPlan& forced) {
  return !std::equal(plan.Steps.begin(), plan.Steps.end(), forced.Steps.begin(), forced.Steps.end(),
                     [](const TPlanStep& a, const TPlanStep& b) {
                       return a.Path == b.Path && a.Action == b.Action;
                     });
}

}  // namespace

TPlatformsPage::TPlatformsPage(Ui::TForm1& ui, IDialogs& dialogs, QObject* parent)
    : QObject(parent), FUi(ui), FDialogs(dialogs) {
  // A new project writes the platform sets and their launch screens.
  for (const TTargetBox& box : kTargetBoxes) (FUi.*box.Box)->setChecked(box.Target.has_value());

  for (const TWell& well : kWells) {
    TImageControl* box = FUi.*well.Box;
    box->SetDialogs(&FDialogs);
    connect(box, &TImageControl::Changed, this, &TPlatformsPage::Refresh);
    connect(FUi.*well.Load, &QAbstractButton::clicked, this,
            [this, box] { Guarded(FDialogs, [box] { box->ShowOpenDialog(); }); });
    if (well.Clear) connect(FUi.*well.Clear, &QAbstractButton::clicked, box, &TImageControl::Clear);
  }
  Bind(FUi.OpenProjectButton, &TPlatformsPage::OpenProjectButtonClick);
  Bind(FUi.SaveProjectButton, &TPlatformsPage::SaveProjectButtonClick);
  Bind(FUi.ExportProjectButton, &TPlatformsPage::ExportProjectButtonClick);
  Bind(FUi.CheckAppProjectButton, &TPlatformsPage::CheckAppProjectButtonClick);
  Bind(FUi.ExportIntoProjectButton, &TPlatformsPage::ExportIntoProjectButtonClick);
  Bind(FUi.RestoreAppProjectButton, &TPlatformsPage::RestoreAppProjectButtonClick);
  Bind(FUi.BackgroundColourButton, &TPlatformsPage::BackgroundColourButtonClick);
  Bind(FUi.DarkBackgroundColourButton, &TPlatformsPage::DarkBackgroundColourButtonClick);
  Bind(FUi.DarkBackgroundColourClear, &TPlatformsPage::DarkBackgroundColourClearClick);
  Bind(FUi.SplashColourButton, &TPlatformsPage::SplashColourButtonClick);
  Bind(FUi.SplashDarkColourButton, &TPlatformsPage::SplashDarkColourButtonClick);
  Bind(FUi.SafeZonesCheckBox, &TPlatformsPage::SafeZonesCheckBoxClick);
  connect(FUi.PaddingSlider, &QSlider::valueChanged, this,
          [this] { Guarded(FDialogs, [this] { PaddingSliderChange(); }); });
  QStringList names;
  for (const TPlatformViewData& v : PlatformViews()) names << v.Name;
  FUi.PlatformPreviews->SetNames(names);
  FPreviews = std::make_unique<TPreviewWorker>(
      this, [this](TPlatformView view, const std::optional<TPlatformPreview>& preview,
                   const QString& caption) {
        const auto& views = PlatformViews();
        const int index = int(std::find_if(views.begin(), views.end(),
                                           [view](const auto& v) { return v.View == view; }) -
                              views.begin());
        TPlatformPreviews& previews = *FUi.PlatformPreviews;
        if (preview)
          previews.SetPicture(index, preview->Picture, preview->SafeZone, caption);
        else
          previews.SetPicture(index, previews.Picture(index), previews.SafeZone(index), caption);
      });
  ShowColours();
  Refresh();
}

TPlatformsPage::~TPlatformsPage() = default;

void TPlatformsPage::Bind(QAbstractButton* button, void (TPlatformsPage::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { Guarded(FDialogs, [this, handler] { (this->*handler)(); }); });
}

TIconProject TPlatformsPage::Project() const {
  TIconProject project = FProject;
  for (const TWell& well : kWells) project.*WellFile(well) = (FUi.*well.Box)->FileName();
  project.Targets.clear();
  for (TExportTarget target : ExportTargets())
    for (const TTargetBox& box : kTargetBoxes)
      if (box.Target == target && (FUi.*box.Box)->isChecked()) project.Targets.push_back(target);
  for (const TTargetBox& box : kTargetBoxes)
    if (box.Set) project.*box.Set = (FUi.*box.Box)->isChecked();
  return project;
}

void TPlatformsPage::SetProject(const TIconProject& project) {
  // Every layer is tried before any well changes, so that a file which no longer loads leaves
  // the page as it was rather than half the old project and half the new.
  for (const TWell& well : kWells)
    if (!(project.*WellFile(well)).isEmpty()) LoadSourceFile(project.*WellFile(well));
  for (const TWell& well : kWells) {
    TImageControl* box = FUi.*well.Box;
    const QString& path = project.*WellFile(well);
    if (path.isEmpty())
      box->Clear();
    else
      box->LoadFromFile(path);
  }
  for (const TTargetBox& box : kTargetBoxes)
    (FUi.*box.Box)
        ->setChecked(
            box.Target ? std::count(project.Targets.begin(), project.Targets.end(), *box.Target) > 0
                       : project.*box.Set);
  FProject = project;
  FUi.PaddingSlider->setValue(int(std::lround(project.Padding * 100)));
  ShowColours();
  Refresh();
}

void TPlatformsPage::OpenProjectButtonClick() {
  const QString fileName = FDialogs.OpenFile({kProjectFilter});
  if (fileName.isEmpty()) return;
  SetProject(ReadIconProject(fileName));
  FProjectFile = fileName;
}

void TPlatformsPage::SaveProjectButtonClick() {
  TIconProject project = Project();
  if (project.Source.isEmpty()) {
    FDialogs.ShowMessage(kNoIcon);
    return;
  }
  const QString fileName = FDialogs.SaveFile(
      {kProjectFilter}, FProjectFile.isEmpty() ? kDefaultProjectName : FProjectFile);
  if (fileName.isEmpty()) return;
  const QString folder = QFileInfo(fileName).absolutePath();
  // A new project writes its sets beside it, where vantelo-export build puts them by default.
  if (project.OutputDir.isEmpty()) project.OutputDir = QDir(folder).filePath(kDefaultOutput);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(IconProjectJson(project, folder)) < 0 ||
      !file.commit())
    throw Exception(kCannotSave.arg(fileName, file.errorString()));
  FProject.OutputDir = project.OutputDir;
  FProjectFile = fileName;
}

void TPlatformsPage::ExportProjectButtonClick() {
  TIconProject project = Project();
  if (project.Source.isEmpty()) {
    FDialogs.ShowMessage(kNoIcon);
    return;
  }
  if (project.Targets.empty() && !project.Icons && !project.Launch) {
    FDialogs.ShowMessage(kNoTargets);
    return;
  }
  QString directory;
  if (!FDialogs.SelectDirectory(SelectDirectoryCaption(), QString(), directory)) return;
  project.OutputDir = directory;
  if (project.FileName.isEmpty()) project.FileName = kDefaultProjectName;
  // The steps are the files, counted once the sources are loaded. A cancel stops the export
  // between two files: each file is whole on disk, and every one written is counted.
  int written = 0;
  TApplyResult result = TApplyResult::Written;
  FDialogs.RunWithProgress(kExporting, 1, [&](IProgress& progress) {
    // The worker loads its own copies of the sources: the wells' stay on the window's thread.
    TProjectBuild build(project);
    std::atomic<bool> cancelled = false;
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) { progress.SetSteps(plan.FileCount()); };
    events.OnSetBegins = [&](const TPlannedSet& set) {
      if (!progress.Report(written, set.Name)) cancelled = true;
    };
    events.OnFileWritten = [&](const QString& fileName) {
      if (!progress.Report(++written, QDir(directory).relativeFilePath(fileName))) cancelled = true;
    };
    events.CancelAsked = [&] { return bool(cancelled); };
    result = build.Run(LoadSourceFile, events);
  });
  if (result == TApplyResult::Cancelled) {
    FDialogs.ShowMessage(kExportStopped.arg(written).arg(QDir::toNativeSeparators(directory)));
    return;
  }
  FDialogs.ShowMessage(IconsDoneText());
}

void TPlatformsPage::CheckAppProjectButtonClick() {
  QString directory;
  if (!FDialogs.SelectDirectory(kSelectAppProject, FAppDir, directory)) return;
  FAppDir = directory;
  QString summary;
  std::vector<TFindingRow> rows;
  FDialogs.RunWithProgress(kChecking, 1,
                           [&](IProgress&) { summary = CheckAppProject(directory, rows); });
  FDialogs.ShowFindings(summary, rows);
}

void TPlatformsPage::ExportIntoProjectButtonClick() {
  const TIconProject project = Project();
  if (project.Source.isEmpty()) {
    FDialogs.ShowMessage(kNoIcon);
    return;
  }
  QString directory;
  if (!FDialogs.SelectDirectory(kSelectAppProject, FAppDir, directory)) return;
  FAppDir = directory;

  // The whole plan is made, and checked against what an export wrote before, before the user
  // sees it; nothing is written until Apply. Where it keeps files the user changed since, the
  // plan that replaces them is made too, to be offered beside it.
  std::optional<TProjectApply> apply;
  std::optional<TProjectApply> forced;
  QStringList said;  // what the sets fell back to, the masks' cuts
  FDialogs.RunWithProgress(kPlanning, 1, [&](IProgress& progress) {
    const TProjectMap map = MapProject(directory);
    TWriteEvents events;
    events.OnNote = [&](const QString& note) { said << note; };
    events.OnWarning = [&](const QString& warning) { said << warning; };
    events.CancelAsked = [&] { return progress.Cancelled(); };
    try {
      TProjectPlan plan = PlanProjectExport(project, map, LoadSourceFile, events);
      apply = ReconcilePlan(map, plan, {});
      if (!apply->Warnings.isEmpty()) {
        forced = ReconcilePlan(map, std::move(plan), {.Force = true});
        if (!ForceReplaces(apply->Plan, forced->Plan)) forced.reset();
      }
    } catch (const EProjectExportCancelled&) {
    }
  });
  if (!apply) return;
  const auto view = [&said](const TProjectApply& a) {
    TPlanView v{a.Map.Describe(), {}, {}, a.Plan.Notes, a.Warnings + said};
    for (const TPlanStep& step : a.Plan.Steps) {
      v.Files << step.Line();
      v.Diffs << (step.Action == TPlanAction::Edit ? QString::fromUtf8(step.Diff) : QString());
    }
    return v;
  };
  const TPlanAnswer answer =
      FDialogs.ConfirmPlan(view(*apply), forced ? std::optional(view(*forced)) : std::nullopt);
  if (answer == TPlanAnswer::Cancel) return;
  const TProjectApply& chosen = answer == TPlanAnswer::ApplyForced ? *forced : *apply;

  // As the page's Export: the bar counts the files, a cancel stops between two of them. Then,
  // as the command does, the project as it now is is checked.
  int written = 0;
  TApplySummary summary;
  QString checked;
  std::vector<TFindingRow> rows;
  FDialogs.RunWithProgress(kWritingInto, 1, [&](IProgress& progress) {
    std::atomic<bool> cancelled = false;
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) { progress.SetSteps(plan.FileCount()); };
    events.OnFileWritten = [&](const QString& fileName) {
      if (!progress.Report(++written, QDir(directory).relativeFilePath(fileName))) cancelled = true;
    };
    events.CancelAsked = [&] { return bool(cancelled); };
    summary = ApplyProject(chosen, events);
    if (!summary.Cancelled && summary.Changed()) checked = CheckAppProject(directory, rows);
  });
  if (summary.Cancelled)
    FDialogs.ShowMessage(kIntoStopped.arg(written).arg(QDir::toNativeSeparators(directory)));
  else if (!summary.Changed())
    FDialogs.ShowMessage(summary.Text());
  else
    FDialogs.ShowFindings(kAppliedChecked.arg(IconsDoneText(), summary.Text(), checked), rows);
}

void TPlatformsPage::RestoreAppProjectButtonClick() {
  QString directory;
  if (!FDialogs.SelectDirectory(kSelectAppProject, FAppDir, directory)) return;
  FAppDir = directory;
  MapProject(directory);  // a folder that is no app project is refused as the export refuses it
  // Says why there is nothing to put back, before asking.
  if (!CanRestore(directory)) RestoreProject(directory);
  const QString shown = QDir::toNativeSeparators(directory);
  if (!FDialogs.Confirm(kRestoreQuestion.arg(shown))) return;
  FDialogs.RunWithProgress(kRestoring, 1, [&](IProgress&) { RestoreProject(directory); });
  FDialogs.ShowMessage(kRestored.arg(shown));
}

void TPlatformsPage::BackgroundColourButtonClick() {
  if (const std::optional<QColor> colour = FDialogs.SelectColour(FProject.Background)) {
    FProject.Background = *colour;
    ShowColours();
    Refresh();
  }
}

void TPlatformsPage::DarkBackgroundColourButtonClick() {
  // None starts the picker at the dark launch screens' colour, the nearest dark the page has.
  if (const std::optional<QColor> colour =
          FDialogs.SelectColour(FProject.DarkBackground.value_or(FProject.SplashDarkBackground))) {
    FProject.DarkBackground = *colour;
    ShowColours();
    Refresh();
  }
}

void TPlatformsPage::DarkBackgroundColourClearClick() {
  FProject.DarkBackground.reset();
  ShowColours();
  Refresh();
}

void TPlatformsPage::SplashColourButtonClick() {
  if (const std::optional<QColor> colour = FDialogs.SelectColour(FProject.SplashBackground)) {
    FProject.SplashBackground = *colour;
    ShowColours();
    Refresh();
  }
}

void TPlatformsPage::SplashDarkColourButtonClick() {
  if (const std::optional<QColor> colour = FDialogs.SelectColour(FProject.SplashDarkBackground)) {
    FProject.SplashDarkBackground = *colour;
    ShowColours();
    Refresh();
  }
}

void TPlatformsPage::ShowColours() {
  FUi.BackgroundColourButton->setIcon(Swatch(FProject.Background));
  FUi.DarkBackgroundColourButton->setIcon(Swatch(FProject.DarkBackground));
  FUi.SplashColourButton->setIcon(Swatch(FProject.SplashBackground));
  FUi.SplashDarkColourButton->setIcon(Swatch(FProject.SplashDarkBackground));
}

void TPlatformsPage::PaddingSliderChange() {
  FUi.PaddingValue->setText(kPaddingValue.arg(FUi.PaddingSlider->value()));
  FProject.Padding = FUi.PaddingSlider->value() / 100.0;
  Refresh();
}

void TPlatformsPage::SafeZonesCheckBoxClick() {
  FUi.PlatformPreviews->SetShowSafeZones(FUi.SafeZonesCheckBox->isChecked());
}

void TPlatformsPage::Refresh() {
  FPreviews->Request(Project(), FUi.PlatformPreviews->CellSide());
}

void TPlatformsPage::WaitForPreviews() {
  FPreviews->WaitUntilIdle();
  QCoreApplication::sendPostedEvents(this);
}
