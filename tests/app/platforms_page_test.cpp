#include "app/platforms_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "app/image_control.h"
#include "app/main_form.h"
#include "app/platform_previews.h"
#include "drop_files.h"
#include "engine/platform_views.h"
#include "engine/preview_sheet.h"
#include "engine/target_exporter.h"
#include "integration/project_apply.h"
#include "integration/project_check.h"
#include "integration/project_export.h"
#include "scripted_dialogs.h"
#include "vector/source_file.h"
#include "vector/svg_image.h"

namespace {

enum class TKind { Picture, Svg, Drawing };

// The page's wells and the project key each fills.
struct TWellCase {
  const char* Box;
  QString TIconProject::*Path;
  bool Clearable;
};

const TWellCase kWells[] = {
    {"IconWell", &TIconProject::Source, false},
    {"ForegroundWell", &TIconProject::Foreground, true},
    {"BackgroundWell", &TIconProject::BackgroundPicture, true},
    {"MonochromeWell", &TIconProject::Monochrome, true},
    {"DarkWell", &TIconProject::Dark, true},
    {"TintedWell", &TIconProject::Tinted, true},
    {"SplashWell", &TIconProject::SplashSource, true},
    {"SplashDarkWell", &TIconProject::SplashDarkSource, true},
};

class PlatformsPageTest : public ::testing::Test {
 protected:
  template <class T = QWidget>
  T* Child(const QString& name) {
    T* child = Form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  void Click(const QString& name) { Child<QAbstractButton>(name)->click(); }
  TPlatformsPage& Page() { return Form.PlatformsPage(); }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = Dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A red disc on transparency, or a square of one colour to its edges.
  QString Picture(const QString& name, int side = 64, bool fullBleed = false) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(fullBleed ? QColor(Qt::darkCyan) : QColor(Qt::transparent));
    if (!fullBleed) {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(Qt::red);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QRectF(side * 0.3, side * 0.3, side * 0.4, side * 0.4));
    }
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  QString Source(TKind kind, const QString& base) {
    switch (kind) {
      case TKind::Picture:
        return Picture(base + QStringLiteral(".png"));
      case TKind::Svg:
        return Write(base + QStringLiteral(".svg"),
                     R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                     R"(<rect x="20" y="10" width="160" height="80" fill="#0A84FF"/></svg>)");
      case TKind::Drawing: {
        QFile sample(QStringLiteral(":/drawings/sample_drawing.txt"));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        return Write(base + QStringLiteral(".txt"), sample.readAll());
      }
    }
    return {};
  }
  // Loads a file into a well through its Load button and the scripted open-file dialog.
  void Load(const char* box, const QString& path) {
    Dialogs.Files.push_back(path);
    Click(QString::fromLatin1(box) + QStringLiteral("Load"));
  }
  // Every file under a folder, relative to it, with its bytes.
  static std::map<QString, QByteArray> Files(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
  }
  // A copy of one of the app projects the integration tests hold, in the test's folder.
  QString AppProject(const QString& name) {
    const QString from = QStringLiteral(VANTELO_APP_PROJECTS "/") + name;
    const QString to = Dir.filePath(name);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = to + u'/' + QDir(from).relativeFilePath(file);
      EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
      EXPECT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
    return to;
  }
  void CheckOnly(std::initializer_list<const char*> targets) {
    for (const char* name :
         {"TargetIos", "TargetAndroid", "TargetWeb", "TargetDesktop", "TargetMacos",
          "TargetWindows", "TargetSplash", "TargetIcons", "TargetLaunch"})
      Child<QCheckBox>(QString::fromLatin1(name))
          ->setChecked(std::find_if(targets.begin(), targets.end(), [&](const char* t) {
                         return qstrcmp(t, name) == 0;
                       }) != targets.end());
  }

  TScriptedDialogs Dialogs;
  TForm1 Form{Dialogs};
  QTemporaryDir Dir;
};

TEST_F(PlatformsPageTest, EachWellTakesEachKindOfSourceKeepsItsOldOneOnARefusalAndClears) {
  const QString refused = Write(QStringLiteral("not a picture.png"), "just some words");
  for (const TWellCase& well : kWells) {
    SCOPED_TRACE(well.Box);
    auto* box = Child<TImageControl>(QString::fromLatin1(well.Box));
    for (const TKind kind : {TKind::Picture, TKind::Svg, TKind::Drawing}) {
      const QString path = Source(kind, QString::fromLatin1(well.Box) + QString::number(int(kind)));
      Load(well.Box, path);
      EXPECT_EQ(box->FileName(), path);
      EXPECT_EQ(Page().Project().*well.Path, path);
      EXPECT_EQ(box->Vector() == nullptr, kind == TKind::Picture);
      EXPECT_EQ(box->Svg() != nullptr, kind == TKind::Svg);
    }
    const QString kept = box->FileName();
    Load(well.Box, refused);
    EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: Loading bitmap failed (") +
                                         refused + QStringLiteral(").")});
    Dialogs.Boxes.clear();
    EXPECT_EQ(Page().Project().*well.Path, kept);
    ASSERT_NE(box->Vector(), nullptr);  // still the drawing

    // Every well but the icon's can be emptied: its layer is then not given.
    auto* clear =
        Form.findChild<QPushButton*>(QString::fromLatin1(well.Box) + QStringLiteral("Clear"));
    EXPECT_EQ(clear != nullptr, well.Clearable);
    if (!clear) continue;
    clear->click();
    EXPECT_TRUE((Page().Project().*well.Path).isEmpty());
    EXPECT_EQ(box->Vector(), nullptr);
  }
  EXPECT_TRUE(Dialogs.Boxes.isEmpty());

  // A drawing dropped on a well is taken by its text, whatever its name; other text is not.
  auto* icon = Child<TImageControl>(QStringLiteral("IconWell"));
  EXPECT_TRUE(DropFiles(icon, {Source(TKind::Drawing, QStringLiteral("dropped"))}));
  EXPECT_TRUE(icon->FileName().endsWith(QStringLiteral("dropped.txt")));
  EXPECT_FALSE(DropFiles(icon, {Write(QStringLiteral("notes.txt"), "some notes")}));
  EXPECT_TRUE(icon->FileName().endsWith(QStringLiteral("dropped.txt")));
}

// A well shows its layer on the preview sheet's checkerboard, so that white art on
// transparency shows; an empty well is plain.
TEST_F(PlatformsPageTest, WellsShowTheirLayerOnACheckerboard) {
  auto* well = Child<TImageControl>(QStringLiteral("ForegroundWell"));
  const auto darkSquares = [&] {
    const QImage shown = well->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += shown.pixel(x, y) == TPreviewSheet::CheckDark;
    return dark;
  };
  EXPECT_EQ(darkSquares(), 0);
  Load("ForegroundWell", Picture(QStringLiteral("logo.png")));
  EXPECT_GT(darkSquares(), 1000);
  Click(QStringLiteral("ForegroundWellClear"));
  EXPECT_EQ(darkSquares(), 0);
}

TEST_F(PlatformsPageTest, SaveThenOpenGivesTheSameProject) {
  Load("IconWell", Source(TKind::Svg, QStringLiteral("icon")));
  Load("ForegroundWell", Source(TKind::Drawing, QStringLiteral("logo")));
  Load("MonochromeWell", Source(TKind::Picture, QStringLiteral("mono")));
  Load("SplashWell", Source(TKind::Picture, QStringLiteral("splash")));
  Load("SplashDarkWell", Source(TKind::Svg, QStringLiteral("splash-dark")));
  Dialogs.Colours = {QColor(0x0A, 0x84, 0xFF), QColor(0x12, 0x34, 0x56), QColor(0x10, 0x10, 0x10)};
  Click(QStringLiteral("BackgroundColourButton"));
  Click(QStringLiteral("SplashColourButton"));
  Click(QStringLiteral("SplashDarkColourButton"));
  Child<QSlider>(QStringLiteral("PaddingSlider"))->setValue(12);
  CheckOnly({"TargetAndroid", "TargetSplash", "TargetIcons"});
  const TIconProject before = Page().Project();

  const QString file = Dir.filePath(QStringLiteral("saved/vantelo.json"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  Dialogs.SaveFiles.push_back(file);
  Click(QStringLiteral("SaveProjectButton"));
  ASSERT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();

  // Another window opens it, as the command line reads it.
  TForm1 other(Dialogs);
  Dialogs.Files.push_back(file);
  other.findChild<QPushButton*>(QStringLiteral("OpenProjectButton"))->click();
  ASSERT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
  const TIconProject after = other.PlatformsPage().Project();
  const TIconProject read = ReadIconProject(file);
  for (const TIconProject* p : {&after, &read}) {
    for (const TWellCase& well : kWells) EXPECT_EQ(p->*well.Path, before.*well.Path) << well.Box;
    EXPECT_EQ(p->Background, before.Background);
    EXPECT_EQ(p->SplashBackground, before.SplashBackground);
    EXPECT_EQ(p->SplashDarkBackground, QColor(0x10, 0x10, 0x10));
    EXPECT_DOUBLE_EQ(p->Padding, 0.12);
    EXPECT_EQ(p->Targets, (std::vector{TExportTarget::Android, TExportTarget::Splash}));
    EXPECT_TRUE(p->Icons);
    EXPECT_FALSE(p->Launch);
    EXPECT_EQ(p->OutputDir, Dir.filePath(QStringLiteral("saved/assets")));
  }
  EXPECT_EQ(other.findChild<QSlider*>(QStringLiteral("PaddingSlider"))->value(), 12);

  // A file that is no project: the reader's message, and the page as it was.
  const QString broken = Write(QStringLiteral("broken.json"), "{\"icon\": ");
  Dialogs.Files.push_back(broken);
  other.findChild<QPushButton*>(QStringLiteral("OpenProjectButton"))->click();
  ASSERT_EQ(Dialogs.Errors.size(), 1);
  EXPECT_TRUE(Dialogs.Errors.first().startsWith(broken)) << Dialogs.Errors.first().toStdString();
  EXPECT_EQ(other.PlatformsPage().Project().Source, before.Source);

  // A project whose layer no longer loads: that file's message, and every well as it was (the
  // foreground left out here stays out, though the file gives one before its broken splash).
  Dialogs.Errors.clear();
  other.findChild<QPushButton*>(QStringLiteral("ForegroundWellClear"))->click();
  const TIconProject shown = other.PlatformsPage().Project();
  QFile::remove(before.SplashSource);
  QFile(before.SplashSource).open(QIODevice::WriteOnly);  // now empty: no picture
  Dialogs.Files.push_back(file);
  other.findChild<QPushButton*>(QStringLiteral("OpenProjectButton"))->click();
  ASSERT_EQ(Dialogs.Errors.size(), 1);
  EXPECT_TRUE(Dialogs.Errors.first().contains(before.SplashSource));
  for (const TWellCase& well : kWells)
    EXPECT_EQ(other.PlatformsPage().Project().*well.Path, shown.*well.Path) << well.Box;
}

// The dark icon's colour is the project's icon.dark-background: the iOS dark preview shows it,
// Save writes it and Open reads it; cleared, the key is left out and nothing else changes.
TEST_F(PlatformsPageTest, DarkIconColourIsTheProjectsDarkBackgroundAndClearLeavesItOut) {
  Load("IconWell", Source(TKind::Svg, QStringLiteral("icon")));
  Load("ForegroundWell", Picture(QStringLiteral("logo.png"), 256));
  auto* previews = Child<TPlatformPreviews>(QStringLiteral("PlatformPreviews"));
  const auto& views = PlatformViews();
  const int dark = int(
      std::find_if(views.begin(), views.end(),
                   [](const TPlatformViewData& v) { return v.View == TPlatformView::IosDark; }) -
      views.begin());
  // A point of the icon's ground, between its edge and the art.
  const auto ground = [&] {
    Page().WaitForPreviews();
    const QImage picture = previews->Picture(dark);
    return picture.pixelColor(picture.width() / 6, picture.height() / 2);
  };
  const QColor none = ground();
  EXPECT_FALSE(Page().Project().DarkBackground);

  const QColor green(0x10, 0x60, 0x30);
  Dialogs.Colours = {std::nullopt, green};
  Click(QStringLiteral("DarkBackgroundColourButton"));  // cancelled: still none
  EXPECT_FALSE(Page().Project().DarkBackground);
  Click(QStringLiteral("DarkBackgroundColourButton"));
  EXPECT_EQ(Page().Project().DarkBackground, green);
  EXPECT_EQ(ground(), green);

  const auto save = [&](const QString& name) {
    const QString file = Dir.filePath(name);
    Dialogs.SaveFiles.push_back(file);
    Click(QStringLiteral("SaveProjectButton"));
    QFile saved(file);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    return saved.readAll();
  };
  const QByteArray with = save(QStringLiteral("with.json"));
  EXPECT_EQ(ReadIconProject(Dir.filePath(QStringLiteral("with.json"))).DarkBackground, green);
  TForm1 other(Dialogs);
  Dialogs.Files.push_back(Dir.filePath(QStringLiteral("with.json")));
  other.findChild<QPushButton*>(QStringLiteral("OpenProjectButton"))->click();
  EXPECT_EQ(other.PlatformsPage().Project().DarkBackground, green);

  Click(QStringLiteral("DarkBackgroundColourClear"));
  EXPECT_FALSE(Page().Project().DarkBackground);
  EXPECT_EQ(ground(), none);
  const QByteArray without = save(QStringLiteral("without.json"));
  QList<QByteArray> lines = with.split('\n');
  lines.removeIf([](const QByteArray& line) { return line.contains("\"dark-background\""); });
  EXPECT_EQ(without, lines.join('\n'));
  EXPECT_EQ(lines.size(), with.split('\n').size() - 1);

  // Opening a project without the key clears the colour the page had.
  Dialogs.Files.push_back(Dir.filePath(QStringLiteral("without.json")));
  other.findChild<QPushButton*>(QStringLiteral("OpenProjectButton"))->click();
  EXPECT_FALSE(other.PlatformsPage().Project().DarkBackground);
  EXPECT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
}

TEST_F(PlatformsPageTest, ExportWritesTheCheckedTargetsAsTheBuildDoesAndCancelStopsBetweenFiles) {
  Load("IconWell", Source(TKind::Svg, QStringLiteral("icon")));
  Load("MonochromeWell", Source(TKind::Picture, QStringLiteral("mono")));
  CheckOnly({"TargetAndroid", "TargetWeb"});

  // What the command line's build writes for the same project.
  TIconProject project = Page().Project();
  project.FileName = QStringLiteral("vantelo.json");
  project.OutputDir = Dir.filePath(QStringLiteral("build"));
  TProjectBuild(project).Run(LoadSourceFile, {});
  const std::map<QString, QByteArray> built = Files(project.OutputDir);
  ASSERT_GT(built.size(), 10u);

  const QString out = Dir.filePath(QStringLiteral("page"));
  ASSERT_TRUE(QDir().mkpath(out));
  Dialogs.Directories.push_back(out);
  Click(QStringLiteral("ExportProjectButton"));
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("message: Success")});
  EXPECT_EQ(Dialogs.DirectoryCaptions,
            QStringList{QStringLiteral("Please select output directory")});
  EXPECT_EQ(Files(out), built);
  EXPECT_EQ(Dialogs.ProgressSteps, int(built.size()));  // the bar counts the files

  // Cancelled part-way: the files written are whole and the build's, every one of them is
  // counted in what the page says, and nothing else is left (no temporary file).
  Dialogs.Boxes.clear();
  Dialogs.Reports = 0;
  Dialogs.CancelAfterReports = 6;
  const QString cancelled = Dir.filePath(QStringLiteral("cancelled"));
  ASSERT_TRUE(QDir().mkpath(cancelled));
  Dialogs.Directories.push_back(cancelled);
  Click(QStringLiteral("ExportProjectButton"));
  const std::map<QString, QByteArray> partial = Files(cancelled);
  EXPECT_EQ(Dialogs.Boxes,
            QStringList{QStringLiteral("message: Export stopped: %1 files were written to %2.")
                            .arg(partial.size())
                            .arg(QDir::toNativeSeparators(cancelled))});
  EXPECT_GE(partial.size(), 4u);
  EXPECT_LT(partial.size(), built.size());
  for (const auto& [name, bytes] : partial) {
    ASSERT_TRUE(built.count(name)) << name.toStdString();
    EXPECT_EQ(bytes, built.at(name)) << name.toStdString();
  }
}

// The dialog's rows are the command's findings, in its order.
void ExpectTheFindings(const std::vector<TFindingRow>& rows, const std::vector<TFinding>& command) {
  ASSERT_EQ(rows.size(), command.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Path, command[i].Path);
    EXPECT_EQ(rows[i].Severity, SeverityName(command[i].Severity));
    EXPECT_EQ(rows[i].Message, command[i].Message);
    EXPECT_EQ(rows[i].Rule, command[i].Rule);
  }
}

// The window lists what the command's check prints, in its order, each finding with its rule, the
// picture it is about, and whether an export mends it; a folder that is no app project is
// refused in the error box.
TEST_F(PlatformsPageTest, CheckProjectListsTheCommandsFindings) {
  struct TCase {
    const char* Project;
    const char* Summary;
    const char* Rule;  // of a finding the case looks at
    const char* Path;
    bool Picture;
    bool Mends;
  };
  const TCase cases[] = {
      // The template's icon set lists every size and holds no picture.
      {"react-native", "React Native project: 1 error, 0 warnings", "ios-icon-files",
       "ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json", false, true},
      // Its launcher foreground reaches beyond the safe zone: the art is the user's.
      {"capacitor", "Capacitor project: 0 errors, 1 warning", "android-safe-zone",
       "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Project);
    const QString dir = AppProject(QString::fromLatin1(c.Project));
    Dialogs.Findings.clear();
    Dialogs.Directories.push_back(dir);
    Click(QStringLiteral("CheckAppProjectButton"));
    EXPECT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
    ASSERT_EQ(Dialogs.Findings.size(), 1);
    const auto& [summary, rows] = Dialogs.Findings.front();
    EXPECT_EQ(summary, QString::fromLatin1(c.Summary));

    const std::vector<TFinding> command = CheckProject(MapProject(dir));
    ExpectTheFindings(rows, command);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TFindingRow& r) {
      return r.Rule == QLatin1String(c.Rule);
    });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->Path, QString::fromLatin1(c.Path));
    EXPECT_EQ(!row->Picture.isNull(), c.Picture);
    EXPECT_LE(std::max(row->Picture.width(), row->Picture.height()), 48);
    EXPECT_EQ(row->Mends,
              c.Mends ? QStringLiteral("An export into the project mends this.") : QString());
  }
  // The picker starts where the last check was.
  EXPECT_EQ(Dialogs.DirectoryRoots.back(), Dir.filePath(QStringLiteral("react-native")));

  const QString empty = Dir.filePath(QStringLiteral("empty"));
  ASSERT_TRUE(QDir().mkpath(empty));
  QString refusal;
  try {
    MapProject(empty);
  } catch (const ENotAnAppProject& e) {
    refusal = e.Message();
  }
  ASSERT_FALSE(refusal.isEmpty());
  Dialogs.Findings.clear();
  Dialogs.Directories.push_back(empty);
  Click(QStringLiteral("CheckAppProjectButton"));
  EXPECT_EQ(Dialogs.Boxes, QStringList{QStringLiteral("error: ") + ErrorBoxText(refusal)});
  EXPECT_TRUE(Dialogs.Findings.isEmpty());
}

// The project's files, without the state folder an export keeps there.
std::map<QString, QByteArray> ProjectFiles(const std::map<QString, QByteArray>& files) {
  std::map<QString, QByteArray> project;
  for (const auto& [name, bytes] : files)
    if (!name.startsWith(QStringLiteral(".vantelo/"))) project[name] = bytes;
  return project;
}

// A plan as the dialog shows it, in the words of the command's dry run: the rows, the notes and
// the diffs.
QString PlanText(const TPlanView& view) {
  QString text;
  for (const QString& line : view.Files) text += line + u'\n';
  for (const QString& note : view.Notes) text += note + u'\n';
  for (const QString& diff : view.Diffs) text += diff;
  return text;
}

// Export into project… shows the plan the command's dry run prints and writes what the command
// writes; Cancel under the plan writes nothing, a second export changes nothing and says so,
// and Restore gives the project back.
TEST_F(PlatformsPageTest, ExportIntoProjectShowsTheCommandsPlanAppliesItAndRestores) {
  Load("IconWell", Source(TKind::Svg, QStringLiteral("icon")));
  Load("SplashWell", Source(TKind::Picture, QStringLiteral("splash")));
  const QString dir = AppProject(QStringLiteral("react-native"));
  const std::map<QString, QByteArray> original = Files(dir);

  // What the command line plans and writes for the same icon project, in a copy of its own.
  const QString reference = Dir.filePath(QStringLiteral("reference"));
  ASSERT_TRUE(QDir(Dir.path()).rename(QStringLiteral("react-native"), QStringLiteral("reference")));
  ASSERT_EQ(AppProject(QStringLiteral("react-native")), dir);
  const TProjectMap map = MapProject(reference);
  const TProjectApply expected =
      ReconcilePlan(map, PlanProjectExport(Page().Project(), map, LoadSourceFile, {}), {});
  ASSERT_TRUE(expected.Plan.Changes());

  // Cancelled while the plan is made, and under the plan: nothing is written.
  Dialogs.CancelAfterReports = 0;
  Dialogs.Directories = {dir, dir, dir};
  Dialogs.PlanAnswers = {TPlanAnswer::Cancel, TPlanAnswer::Apply};
  Click(QStringLiteral("ExportIntoProjectButton"));
  EXPECT_TRUE(Dialogs.Plans.isEmpty());
  Dialogs.CancelAfterReports.reset();
  Click(QStringLiteral("ExportIntoProjectButton"));
  EXPECT_TRUE(Files(dir) == original);
  Click(QStringLiteral("ExportIntoProjectButton"));
  EXPECT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
  ASSERT_EQ(Dialogs.Plans.size(), 2);
  EXPECT_FALSE(Dialogs.ForcedPlans.back());  // no file of the user's to replace
  const TPlanView& view = Dialogs.Plans.back();
  EXPECT_EQ(view.Project, QStringLiteral("React Native project: android/app (Android), "
                                         "ios/HelloWorld (iOS, icon set AppIcon)"));
  EXPECT_EQ(view.Project, map.Describe());
  // The rows, the notes and the diffs are the dry run's text, line for line.
  EXPECT_EQ(PlanText(view), expected.Plan.Text());
  EXPECT_TRUE(std::any_of(view.Diffs.begin(), view.Diffs.end(),
                          [](const QString& diff) { return !diff.isEmpty(); }));
  EXPECT_EQ(view.Warnings, expected.Warnings);

  const TApplySummary written = ApplyProject(expected, {});
  EXPECT_TRUE(ProjectFiles(Files(dir)) == ProjectFiles(Files(reference)));
  // Success, with the command's check of what was written: nothing left to report here.
  const TProjectMap after = MapProject(reference);
  ASSERT_TRUE(CheckProject(after).empty());
  ASSERT_EQ(Dialogs.Findings.size(), 1);
  EXPECT_EQ(
      Dialogs.Findings.front().first,
      QStringLiteral("Success: %1.\nChecked after writing — React Native project: no findings")
          .arg(written.Text()));
  EXPECT_TRUE(Dialogs.Findings.front().second.empty());
  EXPECT_TRUE(ProjectFiles(Files(dir)) != original);
  EXPECT_EQ(Dialogs.ProgressSteps,
            int(expected.Plan.Steps.size()) -
                int(std::count_if(
                    expected.Plan.Steps.begin(), expected.Plan.Steps.end(),
                    [](const TPlanStep& step) { return step.Action == TPlanAction::Keep; })));

  // Again: nothing to change, and the page says so in the summary's words.
  Dialogs.Boxes.clear();
  Dialogs.Directories = {dir};
  Dialogs.PlanAnswers = {TPlanAnswer::Apply};
  Click(QStringLiteral("ExportIntoProjectButton"));
  ASSERT_EQ(Dialogs.Boxes.size(), 1);
  EXPECT_TRUE(Dialogs.Boxes.front().startsWith(QStringLiteral("message: Nothing to change")))
      << Dialogs.Boxes.front().toStdString();

  // Restore asks first; the picker starts at the folder last used.
  Dialogs.Boxes.clear();
  Dialogs.Directories = {dir, dir};
  Dialogs.Confirms = {false, true};
  Click(QStringLiteral("RestoreAppProjectButton"));
  EXPECT_TRUE(ProjectFiles(Files(dir)) != original);
  Click(QStringLiteral("RestoreAppProjectButton"));
  EXPECT_EQ(Dialogs.DirectoryRoots.back(), dir);
  EXPECT_TRUE(ProjectFiles(Files(dir)) == original);
  ASSERT_EQ(Dialogs.Questions.size(), 2);
  EXPECT_EQ(Dialogs.Boxes,
            QStringList{QStringLiteral("message: Restored %1 as it was before the last export "
                                       "into it.")
                            .arg(QDir::toNativeSeparators(dir))});

  // Cancelled between two files: the page says how far it went, and Restore still gives the
  // project back.
  Dialogs.Boxes.clear();
  Dialogs.Reports = 0;
  Dialogs.CancelAfterReports = 4;
  Dialogs.Directories = {dir, dir};
  Dialogs.PlanAnswers = {TPlanAnswer::Apply};
  Dialogs.Confirms = {true};
  Click(QStringLiteral("ExportIntoProjectButton"));
  Dialogs.CancelAfterReports.reset();
  const std::map<QString, QByteArray> partial = ProjectFiles(Files(dir));
  EXPECT_TRUE(partial != original);
  EXPECT_LT(partial.size() - original.size(),
            ProjectFiles(Files(reference)).size() - original.size());
  ASSERT_EQ(Dialogs.Boxes.size(), 1);
  EXPECT_TRUE(Dialogs.Boxes.front().startsWith(QStringLiteral("message: Export stopped: ")))
      << Dialogs.Boxes.front().toStdString();
  Click(QStringLiteral("RestoreAppProjectButton"));
  EXPECT_TRUE(ProjectFiles(Files(dir)) == original);

  // A project that no export went into has nothing to put back, and is not asked about.
  Dialogs.Boxes.clear();
  const QString fresh = AppProject(QStringLiteral("capacitor"));
  Dialogs.Directories = {fresh};
  Click(QStringLiteral("RestoreAppProjectButton"));
  ASSERT_EQ(Dialogs.Boxes.size(), 1);
  EXPECT_TRUE(Dialogs.Boxes.front().startsWith(QStringLiteral("error: Nothing to restore in")))
      << Dialogs.Boxes.front().toStdString();
  EXPECT_EQ(Dialogs.Questions.size(), 3);
}

// After an apply the page shows the command's check of what it wrote, findings in its order;
// a picture the user changed since is kept and said, and replaced only where the user asks
// for the forced plan, which is shown before it is applied.
TEST_F(PlatformsPageTest, ExportIntoProjectChecksWhatItWroteAndReplacesChangedFilesWhenAsked) {
  Load("IconWell", Source(TKind::Svg, QStringLiteral("icon")));
  const QString dir = AppProject(QStringLiteral("web-app"));
  ASSERT_TRUE(QDir(Dir.path()).rename(QStringLiteral("web-app"), QStringLiteral("reference")));
  const QString reference = Dir.filePath(QStringLiteral("reference"));
  ASSERT_EQ(AppProject(QStringLiteral("web-app")), dir);

  // The command's apply and check, in the reference copy.
  const TProjectMap map = MapProject(reference);
  const TApplySummary written = ApplyProject(
      ReconcilePlan(map, PlanProjectExport(Page().Project(), map, LoadSourceFile, {}), {}), {});
  const TProjectMap after = MapProject(reference);
  const std::vector<TFinding> command = CheckProject(after);
  ASSERT_GE(command.size(), 2u);  // the page's own icon links and manifest entries are missing

  const std::map<QString, QByteArray> original = Files(dir);
  Dialogs.Directories = {dir};
  Dialogs.PlanAnswers = {TPlanAnswer::Apply};
  Click(QStringLiteral("ExportIntoProjectButton"));
  EXPECT_TRUE(Dialogs.Boxes.isEmpty()) << Dialogs.Boxes.join(u'\n').toStdString();
  ASSERT_EQ(Dialogs.Findings.size(), 1);
  const auto [summary, rows] = Dialogs.Findings.front();
  EXPECT_EQ(summary, QStringLiteral("Success: %1.\nChecked after writing — %2")
                         .arg(written.Text(), CheckSummary(after, command)));
  ExpectTheFindings(rows, command);
  const std::map<QString, QByteArray> ours = ProjectFiles(Files(dir));
  EXPECT_TRUE(ours == ProjectFiles(Files(reference)));

  // The user draws over one of the pictures written: the next plan keeps it and says so, and
  // offers the plan that replaces it, which is the command's with --force.
  const auto added = std::find_if(ours.begin(), ours.end(), [&](const auto& file) {
    return file.first.endsWith(QStringLiteral(".png")) && !original.count(file.first);
  });
  ASSERT_NE(added, ours.end());
  const QString changed = added->first;
  const QString drawn = Picture(QStringLiteral("drawn.png"), 32, true);
  QFile::remove(QDir(dir).filePath(changed));
  ASSERT_TRUE(QFile::copy(drawn, QDir(dir).filePath(changed)));
  const QByteArray userBytes = ProjectFiles(Files(dir)).at(changed);
  const TProjectMap mapped = MapProject(dir);
  const TProjectApply expected =
      ReconcilePlan(mapped, PlanProjectExport(Page().Project(), mapped, LoadSourceFile, {}), {});
  const TProjectApply forced = ReconcilePlan(
      mapped, PlanProjectExport(Page().Project(), mapped, LoadSourceFile, {}), {.Force = true});
  ASSERT_EQ(expected.Plan.Step(changed)->Action, TPlanAction::Keep);
  ASSERT_EQ(forced.Plan.Step(changed)->Action, TPlanAction::Replace);

  Dialogs.Findings.clear();
  Dialogs.Directories = {dir, dir};
  Dialogs.PlanAnswers = {TPlanAnswer::Apply, TPlanAnswer::ApplyForced};
  Click(QStringLiteral("ExportIntoProjectButton"));
  const TPlanView& kept = Dialogs.Plans.back();
  EXPECT_EQ(PlanText(kept), expected.Plan.Text());
  EXPECT_EQ(kept.Warnings, expected.Warnings);
  EXPECT_TRUE(kept.Files.contains(QStringLiteral("keep    ") + changed));
  ASSERT_TRUE(Dialogs.ForcedPlans.back());
  const TPlanView& offered = *Dialogs.ForcedPlans.back();
  EXPECT_EQ(PlanText(offered), forced.Plan.Text());
  EXPECT_TRUE(offered.Files.contains(QStringLiteral("replace ") + changed));
  EXPECT_TRUE(offered.Warnings.isEmpty());
  // Applied as it was: the user's picture stays, and nothing else had to change.
  EXPECT_EQ(ProjectFiles(Files(dir)).at(changed), userBytes);
  ASSERT_EQ(Dialogs.Boxes.size(), 1);
  EXPECT_TRUE(Dialogs.Boxes.front().startsWith(QStringLiteral("message: Nothing to change")))
      << Dialogs.Boxes.front().toStdString();

  // Forced: Vantelo's picture again, the rest as it was, and the check after it.
  Click(QStringLiteral("ExportIntoProjectButton"));
  EXPECT_TRUE(ProjectFiles(Files(dir)) == ours);
  ASSERT_EQ(Dialogs.Findings.size(), 1);
  EXPECT_TRUE(Dialogs.Findings.front().first.startsWith(
      QStringLiteral("Success: 0 added, 1 replaced, 0 edited, 0 removed, ")))
      << Dialogs.Findings.front().first.toStdString();
  EXPECT_EQ(Dialogs.Findings.front().second.size(), command.size());
}

TEST_F(PlatformsPageTest, PreviewsShowEveryViewAndPaddingBringsTheArtInsideTheMasks) {
  auto* previews = Child<TPlatformPreviews>(QStringLiteral("PlatformPreviews"));
  ASSERT_EQ(previews->Count(), int(PlatformViews().size()));
  Load("IconWell", Picture(QStringLiteral("square.png"), 1024, true));
  Page().WaitForPreviews();
  const auto index = [](TPlatformView view) {
    const auto& views = PlatformViews();
    return int(std::find_if(views.begin(), views.end(),
                            [view](const TPlatformViewData& v) { return v.View == view; }) -
               views.begin());
  };
  const auto caption = [&](TPlatformView view) { return previews->Caption(index(view)); };
  for (int i = 0; i < previews->Count(); ++i) {
    SCOPED_TRACE(PlatformViews()[size_t(i)].Name.toStdString());
    EXPECT_FALSE(previews->Picture(i).isNull());
    EXPECT_FALSE(previews->Caption(i).isEmpty());
  }
  // A full-bleed square of one colour has no art for a mask to cut: its corners are the
  // platform's.
  EXPECT_EQ(caption(TPlatformView::IosLight), QStringLiteral("fits"));
  EXPECT_EQ(caption(TPlatformView::AndroidCircle), QStringLiteral("fits"));
  // A square logo on transparency as large as its picture loses its corners to the launcher's
  // circle, by the figure the command line reports (measured on the full source, not the
  // previews' reduced copy) ...
  QImage logo(1024, 1024, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter(&logo).fillRect(8, 8, 1008, 1008, Qt::darkCyan);
  const QString logoFile = Dir.filePath(QStringLiteral("logo.png"));
  ASSERT_TRUE(logo.save(logoFile));
  Load("IconWell", logoFile);
  Page().WaitForPreviews();
  std::unique_ptr<TObject> full = LoadSourceFile(Page().Project().Source);
  TTargetExporter exporter;
  exporter.SetSource(full.get());
  exporter.SetOptions(ProjectTargetOptions(Page().Project()));
  const double cut = MaskCut(exporter, TPlatformView::AndroidCircle);
  EXPECT_GT(cut, MaskCutShown);
  EXPECT_EQ(caption(TPlatformView::AndroidCircle), CutCaption(cut));
  // The safe-zone toggle outlines each masked view's zone.
  Click(QStringLiteral("SafeZonesCheckBox"));
  EXPECT_TRUE(previews->ShowsSafeZones());
  EXPECT_FALSE(previews->SafeZone(index(TPlatformView::AndroidCircle)).isEmpty());
  // ... and padding brings it inside.
  Child<QSlider>(QStringLiteral("PaddingSlider"))->setValue(30);
  Page().WaitForPreviews();
  EXPECT_EQ(caption(TPlatformView::AndroidCircle), QStringLiteral("fits"));
  EXPECT_EQ(Child<QLabel>(QStringLiteral("PaddingValue"))->text(), QStringLiteral("30 %"));
}

}  // namespace
