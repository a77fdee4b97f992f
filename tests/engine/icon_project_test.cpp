// The icon project: its file read and written back, and its build as one plan of writes.
#include "engine/icon_project.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>
#include <tuple>

#include "platform/core/file_writer.h"
#include "platform/picture/bitmap.h"
#include "tests/engine/red_art.h"
#include "tests/engine/written_files.h"
#include "tests/solid_bitmap.h"

namespace {

// icon.padding and icon.trim are read, checked, and written back by the project writer.
TEST(IconProjectFile, PaddingTrimAndTheWriterRoundTrip) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  Solid(8, 8, kRed)->SaveToFile(folder.filePath(QStringLiteral("a.png")));
  struct TCase {
    QByteArray Icon;  // the icon object's keys beside the source
    double Padding;
    bool Trim;
    QString Problem;  // empty when it reads
  };
  const TCase cases[] = {
      {"", 0, false, {}},
      {R"(, "padding": 12.5, "trim": true)", 0.125, true, {}},
      {R"(, "padding": 30, "trim": false)", 0.3, false, {}},
      {R"(, "padding": 31)", 0, false, "icon.padding = 31: expected a percent from 0 to 30"},
      {R"(, "padding": -1)", 0, false, "icon.padding = -1: expected a percent from 0 to 30"},
      {R"(, "padding": "10")", 0, false, "icon.padding = \"10\": expected a percent"},
      {R"(, "trim": "yes")", 0, false, "icon.trim = \"yes\": expected true or false"},
      {R"(, "dark-background": "#12")", 0, false, "icon.dark-background = \"#12\": not a colour"},
      {R"(, "appearance": "night")", 0, false,
       "icon.appearance = \"night\": expected \"light\", \"dark\" or \"tinted\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Icon.toStdString());
    const QByteArray text = R"({"icon": {"source": "a.png")" + c.Icon + "}}";
    try {
      const TIconProject p = ParseIconProject(text, QStringLiteral("p.json"), dir.path());
      EXPECT_TRUE(c.Problem.isEmpty());
      EXPECT_DOUBLE_EQ(p.Padding, c.Padding);
      EXPECT_EQ(p.Trim, c.Trim);
    } catch (const EProjectError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("p.json:1: ") + c.Problem))
          << e.Message().toStdString();
      EXPECT_FALSE(c.Problem.isEmpty());
    }
  }

  // Every key the writer knows, read back from another folder.
  for (const QString& name : {QStringLiteral("b.png"), QStringLiteral("c.png")})
    Solid(8, 8, kRed)->SaveToFile(folder.filePath(name));
  ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
  TIconProject p = ParseIconProject(
      R"({"output": "out", "targets": ["android", "splash", "icons"],
          "icon": {"source": "a.png", "foreground": "b.png", "background": "c.png",
                   "dark": "b.png", "padding": 10, "trim": true,
                   "dark-background": "#101820", "appearance": "tinted"},
          "ios": {"sizes": "all"},
          "splash": {"source": "b.png", "background": "#123456", "fill": "cover",
                     "dark": {"source": "c.png", "background": "navy"}}})",
      QStringLiteral("p.json"), dir.path());
  const QString subFolder = folder.filePath(QStringLiteral("sub"));
  const TIconProject back =
      ParseIconProject(IconProjectJson(p, subFolder), QStringLiteral("p.json"), subFolder);
  EXPECT_EQ(IconProjectJson(back, subFolder), IconProjectJson(p, subFolder));
  EXPECT_EQ(back.OutputDir, p.OutputDir);
  EXPECT_EQ(back.Targets, p.Targets);
  EXPECT_EQ(std::tuple(back.Icons, back.Launch), std::tuple(p.Icons, p.Launch));
  EXPECT_EQ(QStringList({back.Source, back.Foreground, back.BackgroundPicture, back.Dark,
                         back.Monochrome, back.SplashSource, back.SplashDarkSource}),
            QStringList({p.Source, p.Foreground, p.BackgroundPicture, p.Dark, p.Monochrome,
                         p.SplashSource, p.SplashDarkSource}));
  EXPECT_DOUBLE_EQ(back.Padding, 0.1);
  EXPECT_TRUE(back.Trim);
  EXPECT_TRUE(back.IosAllSizes);
  EXPECT_EQ(back.SplashBackground, QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(back.SplashDarkBackground, QColor(Qt::darkBlue));
  EXPECT_EQ(back.DarkBackground, QColor(0x10, 0x18, 0x20));
  EXPECT_EQ(back.Appearance, TBundleAppearance::Tinted);
  // The icon's dark colour is the dark launch screens' where they name none of their own.
  EXPECT_EQ(ParseIconProject(R"({"icon": {"source": "a.png", "dark-background": "#101820"}})",
                             QStringLiteral("p.json"), dir.path())
                .SplashDarkBackground,
            QColor(0x10, 0x18, 0x20));
  EXPECT_EQ(back.SplashFill, TSplashFill::Cover);
  // A background colour, not a picture, stays a colour.
  p.BackgroundPicture.clear();
  p.Background = QColor(0xAB, 0xCD, 0xEF);
  EXPECT_EQ(ParseIconProject(IconProjectJson(p, subFolder), QStringLiteral("p.json"), subFolder)
                .Background,
            p.Background);
}

// Pictures by name, made without touching the disk: an opaque square, a logo on transparency.
std::unique_ptr<TObject> LoadByName(const QString& fileName) {
  if (fileName.endsWith(u"opaque.png")) return Solid(64, 64, 0xFF3366CC);
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter(&image).fillRect(QRect(16, 16, 32, 32), kRed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

// The total that progress is given is the number of files written and on disk, whatever the
// layers decide (an opaque source gets no themed-icon layer), also for a project made on the
// command line that puts every set in one folder.
TEST(ProjectBuild, PlannedFilesAreTheFilesWritten) {
  struct TCase {
    const char* Name;
    std::vector<TExportTarget> Targets;
    bool Sets;  // the window's two
    QString Source, Foreground, Monochrome, SplashDark;
    bool SetFolders = true;
    QStringList Sizes;
  };
  const std::vector<TExportTarget> all = ExportTargets();
  const TCase cases[] = {
      {"opaque source", all, true, QStringLiteral("opaque.png"), {}, {}, {}},
      {"logo on transparency", all, true, QStringLiteral("logo.png"), {}, {}, {}},
      {"layers",
       {TExportTarget::Ios, TExportTarget::Android, TExportTarget::Splash},
       false,
       QStringLiteral("opaque.png"),
       QStringLiteral("logo.png"),
       QStringLiteral("logo.png"),
       QStringLiteral("logo.png")},
      {"opaque android in one folder",
       {TExportTarget::Android},
       true,
       QStringLiteral("opaque.png"),
       {},
       {},
       {},
       false,
       {QStringLiteral("64 64"), QStringLiteral("30 20")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    TIconProject project;
    project.FileName = QStringLiteral("p.json");
    project.OutputDir = dir.filePath(QStringLiteral("out"));
    project.Targets = c.Targets;
    project.Icons = c.Sets;
    // Both of the window's sets at the same sizes in one folder would write each file twice.
    project.Launch = c.Sets && c.Sizes.isEmpty();
    project.Source = dir.filePath(c.Source);
    if (!c.Foreground.isEmpty()) project.Foreground = dir.filePath(c.Foreground);
    if (!c.Monochrome.isEmpty()) project.Monochrome = dir.filePath(c.Monochrome);
    if (!c.SplashDark.isEmpty()) project.SplashDarkSource = dir.filePath(c.SplashDark);
    project.SetFolders = c.SetFolders;
    project.Sizes = c.Sizes;
    int planned = -1;
    QStringList written;
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) {
      EXPECT_TRUE(written.isEmpty());
      planned = plan.FileCount();
    };
    events.OnFileWritten = [&](const QString& f) {
      written << QDir(project.OutputDir).relativeFilePath(f);
    };
    EXPECT_EQ(TProjectBuild(project).Run(LoadByName, events), TApplyResult::Written);
    written.sort();
    EXPECT_EQ(planned, written.size());
    EXPECT_EQ(written, FilesUnder(project.OutputDir));
    EXPECT_EQ(written.removeDuplicates(), 0);
  }
}

// Cancel, asked between two files, stops the build there without a failure: every file on
// disk was said, and nothing else (no temporary file) is in the folder.
TEST(ProjectBuild, CancelStopsBetweenFilesAndEveryFileWrittenIsSaid) {
  for (const int after : {0, 1, 7, 40}) {
    SCOPED_TRACE(after);
    QTemporaryDir dir;
    TIconProject project;
    project.FileName = QStringLiteral("p.json");
    project.OutputDir = dir.filePath(QStringLiteral("out"));
    project.Targets = ExportTargets();
    project.Icons = true;
    project.Source = dir.filePath(QStringLiteral("logo.png"));
    QStringList written;
    int planned = 0;
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) { planned = plan.FileCount(); };
    events.OnFileWritten = [&](const QString& f) {
      written << QDir(project.OutputDir).relativeFilePath(f);
    };
    events.CancelAsked = [&] { return written.size() >= after; };
    EXPECT_EQ(TProjectBuild(project).Run(LoadByName, events), TApplyResult::Cancelled);
    written.sort();
    EXPECT_GE(written.size(), after);
    EXPECT_LT(written.size(), planned);
    const QStringList onDisk = FilesUnder(project.OutputDir);
    EXPECT_EQ(written, onDisk);
    for (const QString& f : onDisk) EXPECT_FALSE(IsWriterTemporaryName(f)) << f.toStdString();
  }
}

}  // namespace
