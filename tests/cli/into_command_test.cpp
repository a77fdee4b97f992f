#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>

#include "tests/cli/run_export.h"
#include "tests/copy_tree.h"
#include "tests/print_qt.h"

namespace {

const QString kProjects = QStringLiteral(VANTELO_APP_PROJECTS);
const QString kPictures = QStringLiteral(VANTELO_PICTURES);

// Every file under a folder (the state folder left out) with its bytes, and its time when asked.
std::map<QString, QByteArray> Tree(const QString& root, bool times = false) {
  std::map<QString, QByteArray> tree;
  for (const QString& path : FilesUnder(root)) {
    if (path.startsWith(QStringLiteral(".vantelo/"))) continue;
    QFile file(root + u'/' + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    tree[path] = file.readAll();
    if (times)
      tree[path] +=
          QByteArray::number(QFileInfo(file).lastModified().toMSecsSinceEpoch()).prepend(' ');
  }
  return tree;
}

// Every folder under a folder, the state folder left out.
QStringList Folders(const QString& root) {
  QStringList folders;
  QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = QDir(root).relativeFilePath(it.next());
    if (path != u".vantelo" && !path.startsWith(QStringLiteral(".vantelo/"))) folders << path;
  }
  folders.sort();
  return folders;
}

QStringList Changed(const std::map<QString, QByteArray>& before,
                    const std::map<QString, QByteArray>& after) {
  QStringList changed;
  for (const auto& [path, bytes] : after)
    if (!before.count(path) || before.at(path) != bytes) changed << path;
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) changed << path;
  changed.sort();
  return changed;
}

// The files a printed plan changes: its add, replace, edit and remove lines.
QStringList PlannedChanges(const QString& out) {
  QStringList paths;
  for (const QString& line : Lines(out))
    for (const char* word : {"add ", "replace ", "edit ", "remove "})
      if (line.startsWith(QLatin1String(word)))
        paths
            << line.mid(qsizetype(std::strlen(word))).trimmed().section(QStringLiteral(" ("), 0, 0);
  paths.sort();
  return paths;
}

// An icon project of layers (so that every kind of file is made: adaptive layers, iOS
// appearances, the layered bundle) beside a copy of an app project, "app".
struct TIntoCase {
  QTemporaryDir Dir;
  QString App, Project;

  explicit TIntoCase(const QString& fixture) {
    App = Dir.filePath(QStringLiteral("app"));
    Project = Dir.filePath(QStringLiteral("vantelo.json"));
    EXPECT_TRUE(CopyTree(kProjects + u'/' + fixture, App));
    QFile file(Project);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"icon": {"source": "%1/icon_sample.png",
      "foreground": "%1/splash_sample.png", "background": "#204080"},
      "splash": {"source": "%1/splash_sample.png", "background": "#FFFFFF",
      "dark": {"background": "#101010"}}})")
                   .arg(kPictures)
                   .toUtf8());
  }
  TRun Build(QStringList extra = {}) const {
    return RunExport(QStringList{"build", Project, "--into", App} + extra);
  }
};

const char* const kFixtures[] = {"react-native", "capacitor", "expo-blank",   "flutter",
                                 "tauri",        "web-app",   "xcode-native", "android-native"};

class IntoProject : public ::testing::TestWithParam<const char*> {};

// A dry run prints the map's line and the plan and changes nothing; the apply then changes
// exactly the files the plan named; a second run changes nothing, not even a time; restore
// gives back the tree as it was; the project's output folder is never made.
TEST_P(IntoProject, PlanApplyAgainRestore) {
  const TIntoCase c(QString::fromLatin1(GetParam()));
  const auto original = Tree(c.App, true);
  const QStringList folders = Folders(c.App);

  const TRun dry = c.Build({"--dry-run"});
  ASSERT_EQ(dry.Status, 0) << dry.Err.toStdString();
  EXPECT_TRUE(Lines(dry.Out).value(0).contains(QStringLiteral(" project: ")) ||
              Lines(dry.Out).value(0).startsWith(QStringLiteral("Web app")))
      << dry.Out.toStdString();
  const QStringList planned = PlannedChanges(dry.Out);
  EXPECT_FALSE(planned.isEmpty()) << dry.Out.toStdString();
  EXPECT_EQ(Tree(c.App, true), original);
  EXPECT_FALSE(QFileInfo::exists(c.App + "/.vantelo"));

  const QStringList had = Lines(RunExport({"check", c.App}).Out);
  const TRun apply = c.Build();
  ASSERT_EQ(apply.Status, 0) << apply.Err.toStdString();
  EXPECT_EQ(PlannedChanges(apply.Out), planned);
  const auto applied = Tree(c.App, true);
  std::map<QString, QByteArray> before;  // the original's bytes, without the times
  for (const auto& [path, bytes] : original) before[path] = bytes.left(bytes.lastIndexOf(' '));
  EXPECT_EQ(Changed(before, Tree(c.App)), planned);
  // No error but those the project had before (a fixture cut to the files that name icons
  // lacks pictures its own manifest entries name).
  for (const QString& line : Lines(apply.Out))
    if (line.contains(QStringLiteral(": error: "))) {
      EXPECT_TRUE(had.contains(line)) << line.toStdString();
    }
  EXPECT_FALSE(QFileInfo::exists(c.Dir.filePath("assets")));

  const TRun again = c.Build();
  ASSERT_EQ(again.Status, 0) << again.Err.toStdString();
  EXPECT_TRUE(again.Out.contains(QStringLiteral("Nothing to change"))) << again.Out.toStdString();
  EXPECT_EQ(PlannedChanges(again.Out), QStringList());
  EXPECT_EQ(Tree(c.App, true), applied);

  const TRun restore = RunExport({"restore", c.App});
  ASSERT_EQ(restore.Status, 0) << restore.Err.toStdString();
  EXPECT_EQ(Folders(c.App), folders);
  EXPECT_EQ(Changed(before, Tree(c.App)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IntoProject, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           return QString::fromLatin1(info.param).remove(u'-').toStdString();
                         });

// The React Native template's icon set lists nine sizes and holds no picture, which its check
// calls an error; after the build into it the check finds none.
// So does one that lists an iPad's sizes too, some of which Xcode's list of every size lacks.
TEST(IntoProjectCommand, FillsTheEmptyIconSet) {
  for (bool ipad : {false, true}) {
    SCOPED_TRACE(ipad ? "with iPad sizes" : "as published");
    const TIntoCase c(QStringLiteral("react-native"));
    if (ipad) {
      QFile file(c.App + "/ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json");
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      QByteArray text = file.readAll();
      file.close();
      text.replace("\"images\" : [\n",
                   "\"images\" : [\n    {\"idiom\" : \"ipad\", \"scale\" : \"1x\", \"size\" : "
                   "\"20x20\"},\n    {\"idiom\" : \"ipad\", \"scale\" : \"1x\", \"size\" : "
                   "\"76x76\"},\n    {\"idiom\" : \"ipad\", \"scale\" : \"2x\", \"size\" : "
                   "\"83.5x83.5\"},\n");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(text);
    }
    ASSERT_EQ(RunExport({"check", c.App}).Status, 1);
    const TRun apply = c.Build();
    ASSERT_EQ(apply.Status, 0) << apply.Err.toStdString();
    EXPECT_FALSE(apply.Out.contains(QStringLiteral("no picture made"))) << apply.Out.toStdString();
    const TRun check = RunExport({"check", c.App});
    EXPECT_EQ(check.Status, 0) << check.Out.toStdString();
  }
}

// An Xcode project gets the layered bundle beside its catalog, and the dry run, the apply and
// every later run say the step left in Xcode while the project does not name the folder.
TEST(IntoProjectCommand, XcodeGetsTheLayeredBundle) {
  const TIntoCase c(QStringLiteral("react-native"));
  const QString bundle = QStringLiteral("ios/HelloWorld/AppIcon.icon");
  const QString step = bundle + QStringLiteral(": one step left, in Xcode: add this folder");
  const TRun dry = c.Build({"--dry-run"});
  ASSERT_EQ(dry.Status, 0) << dry.Err.toStdString();
  EXPECT_TRUE(Lines(dry.Out).contains("add     " + bundle + "/icon.json")) << dry.Out.toStdString();
  EXPECT_TRUE(dry.Out.contains(step)) << dry.Out.toStdString();
  const TRun apply = c.Build();
  ASSERT_EQ(apply.Status, 0) << apply.Err.toStdString();
  EXPECT_TRUE(apply.Out.contains(step));
  QFile json(c.App + u'/' + bundle + QStringLiteral("/icon.json"));
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
  EXPECT_TRUE(root.value(u"groups").isArray());
  EXPECT_TRUE(QFileInfo::exists(c.App + u'/' + bundle + QStringLiteral("/Assets/foreground.png")));
  const TRun again = c.Build();
  EXPECT_TRUE(again.Out.contains(QStringLiteral("Nothing to change"))) << again.Out.toStdString();
  EXPECT_TRUE(again.Out.contains(step));
}

// Tauri's Windows Store tiles, its usual ones and one its config lists, are drawn at the
// sizes their names give, the art on the icon's colour inside the tile's margin.
TEST(IntoProjectCommand, TauriTilesAtTheirSizes) {
  const TIntoCase c(QStringLiteral("tauri"));
  QFile config(c.App + QStringLiteral("/src-tauri/tauri.conf.json"));
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  QByteArray text = config.readAll();
  config.close();
  text.replace("\"icons/icon.ico\"", "\"icons/icon.ico\",\n      \"icons/Wide310x150Logo.png\"");
  ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
  config.write(text);
  config.close();
  const TRun run = c.Build();
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const struct {
    const char* name;
    QSize size;
  } tiles[] = {
      {"Square30x30Logo", {30, 30}},     {"Square44x44Logo", {44, 44}},
      {"Square71x71Logo", {71, 71}},     {"Square89x89Logo", {89, 89}},
      {"Square107x107Logo", {107, 107}}, {"Square142x142Logo", {142, 142}},
      {"Square150x150Logo", {150, 150}}, {"Square284x284Logo", {284, 284}},
      {"Square310x310Logo", {310, 310}}, {"StoreLogo", {50, 50}},
      {"Wide310x150Logo", {310, 150}},
  };
  const QRgb plate = qRgb(0x20, 0x40, 0x80);
  for (const auto& tile : tiles) {
    SCOPED_TRACE(tile.name);
    const QImage image(c.App + QStringLiteral("/src-tauri/icons/%1.png").arg(tile.name));
    ASSERT_EQ(image.size(), tile.size);
    const int w = image.width(), h = image.height();
    for (const QPoint& edge : {QPoint(0, 0), QPoint(0, h / 2), QPoint(w / 2, 0),
                               QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
      EXPECT_EQ(image.pixel(edge), plate) << edge.x() << ',' << edge.y();
    EXPECT_NE(image.pixel(w / 2, h / 2), plate);
  }
  EXPECT_FALSE(run.Out.contains(QStringLiteral("no picture made"))) << run.Out.toStdString();
}

// A folder that is no app project is refused with one line before anything is read or
// written; so is restore, and a project with nothing to restore.
TEST(IntoProjectCommand, RefusesWhatIsNoAppProject) {
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("empty"));
  QDir().mkpath(empty);
  // The project file does not exist either: the folder is said first.
  const TRun run = RunExport({"build", dir.filePath("none.json"), "--into", empty});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(Lines(run.Err).size(), 1) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.isEmpty());
  EXPECT_EQ(FilesUnder(dir.path()), QStringList());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"empty"});

  const TRun restore = RunExport({"restore", empty});
  EXPECT_EQ(restore.Status, 2);
  EXPECT_EQ(Lines(restore.Err).size(), 1) << restore.Err.toStdString();
  const TIntoCase c(QStringLiteral("web-app"));
  const TRun nothing = RunExport({"restore", c.App});
  EXPECT_EQ(nothing.Status, 2);
  EXPECT_TRUE(nothing.Err.contains(QStringLiteral("Nothing to restore")))
      << nothing.Err.toStdString();
  EXPECT_EQ(RunExport({"restore"}).Status, 2);
  EXPECT_EQ(RunExport({"build", c.Project, "--dry-run"}).Status, 2);
}

// A file that does not parse is named and left as it is; the rest is written.
TEST(IntoProjectCommand, NamesAFileThatDoesNotParse) {
  const TIntoCase c(QStringLiteral("web-app"));
  const QString manifest = c.App + QStringLiteral("/public/site.webmanifest");
  QFile file(manifest);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{\"icons\": [\n");
  file.close();
  const TRun run = c.Build();
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("public/site.webmanifest is left alone: line 2")))
      << run.Out.toStdString();
  EXPECT_EQ(Tree(c.App).at(QStringLiteral("public/site.webmanifest")), "{\"icons\": [\n");
  EXPECT_TRUE(QFileInfo::exists(c.App + QStringLiteral("/public/icon-512.png")));
}

// "into" in the project file, relative to it, does what --into does; the option wins.
TEST(IntoProjectCommand, IntoKeyOfTheProjectFile) {
  const TIntoCase c(QStringLiteral("web-app"));
  QFile file(c.Project);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.close();
  text.insert(1, "\"into\": \"elsewhere\", ");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  const TRun option = c.Build({"--dry-run"});
  EXPECT_EQ(option.Status, 0) << option.Err.toStdString();
  text.replace("elsewhere", "app");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  const TRun key = RunExport({"build", c.Project, "--dry-run"});
  EXPECT_EQ(key.Status, 0) << key.Err.toStdString();
  EXPECT_EQ(key.Out, option.Out);
}

}  // namespace
