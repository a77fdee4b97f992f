#include "integration/project_plan.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "engine/export_targets.h"
#include "tests/print_qt.h"

namespace {

QString Project(const char* name) {
  return QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(name);
}

// The files the Android, iOS and web exports make, by their real names; a picture's bytes
// stand for it by its path, metadata is the export's own text.
std::vector<TProducedFile> Produced(QColor background = QColor(0x10, 0x20, 0x30)) {
  TTargetOptions options;
  options.Background = background;
  options.IosDark = options.IosTinted = true;
  std::vector<TProducedFile> produced;
  for (TExportTarget target : {TExportTarget::Android, TExportTarget::Ios, TExportTarget::Web})
    for (const TPlannedFile& file : PlanTarget(target, options)) {
      const QString path = TargetFolder(target) + u'/' + file.Path;
      produced.push_back(
          {path, file.Kind == TFileKind::Text ? file.Text : "picture " + path.toUtf8()});
    }
  return produced;
}

// The project on disk with the plan's files over it, as an apply would leave it.
class TAppliedFiles : public TProjectFiles {
 public:
  TAppliedFiles(const QString& root, const TProjectPlan& plan) : FDisk(root) {
    for (const TPlanStep& step : plan.Steps) FFiles[step.Path] = step.Bytes;
  }
  std::optional<QByteArray> Read(const QString& path) const override {
    const auto it = FFiles.find(path);
    return it != FFiles.end() ? std::optional(it->second) : FDisk.Read(path);
  }
  QStringList List(const QString& dir) const override {
    QStringList names = FDisk.List(dir);
    for (const auto& [path, bytes] : FFiles)
      if (path.startsWith(dir + u'/')) {
        const QString name = path.mid(dir.size() + 1).section(u'/', 0, 0);
        if (!names.contains(name)) names << name;
      }
    return names;
  }

 private:
  TDiskProjectFiles FDisk;
  std::map<QString, QByteArray> FFiles;
};

struct TPlanned {
  TProjectMap Map;
  TProjectPlan Plan;
};

TPlanned PlanProject(const char* name) {
  TProjectMap map = MapProject(Project(name));
  TProjectPlan plan = PlanIcons(map, Produced(), TDiskProjectFiles(map.Root));
  return {std::move(map), std::move(plan)};
}

TPlanAction ActionOf(const TProjectPlan& plan, const QString& path) {
  const TPlanStep* step = plan.Step(path);
  EXPECT_TRUE(step) << path.toStdString() << " is not in the plan:\n" << plan.Text().toStdString();
  return step ? step->Action : TPlanAction::Keep;
}

// The files go where the project's own names say, each as added, replaced or edited.
TEST(ProjectPlan, FillsWhatTheProjectReferences) {
  const struct {
    const char* project;
    const char* path;
    TPlanAction action;
  } cases[] = {
      // React Native: the manifest's names, the old list of iOS sizes named by us.
      {"react-native", "android/app/src/main/res/mipmap-hdpi/ic_launcher.png",
       TPlanAction::Replace},
      {"react-native", "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_round.png",
       TPlanAction::Replace},
      {"react-native", "android/app/src/main/res/mipmap-mdpi/ic_launcher_foreground.png",
       TPlanAction::Add},
      {"react-native", "android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml",
       TPlanAction::Add},
      {"react-native", "android/app/src/main/res/values/ic_launcher_background.xml",
       TPlanAction::Add},
      {"react-native", "android/app/src/main/ic_launcher-playstore.png", TPlanAction::Add},
      {"react-native", "ios/HelloWorld/Images.xcassets/AppIcon.appiconset/AppIcon-40.png",
       TPlanAction::Add},
      {"react-native", "ios/HelloWorld/Images.xcassets/AppIcon.appiconset/AppIcon-1024.png",
       TPlanAction::Add},
      {"react-native", "ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json",
       TPlanAction::Edit},
      // Capacitor: the colour edited where the template defines it, the set's own file name.
      {"capacitor", "android/app/src/main/res/values/ic_launcher_background.xml",
       TPlanAction::Edit},
      {"capacitor", "android/app/src/main/res/mipmap-anydpi-v26/ic_launcher_round.xml",
       TPlanAction::Replace},
      {"capacitor", "ios/App/App/Assets.xcassets/AppIcon.appiconset/AppIcon-512@2x.png",
       TPlanAction::Replace},
      {"capacitor", "ios/App/App/Assets.xcassets/AppIcon.appiconset/AppIcon-1024-tinted.png",
       TPlanAction::Add},
      // Our own names follow the manifest's: launcher, launcher_round, launcher_background.
      {"android-native", "app/src/main/res/mipmap-xhdpi/launcher.png", TPlanAction::Add},
      {"android-native", "app/src/main/res/mipmap-xhdpi/launcher_round.png", TPlanAction::Add},
      {"android-native", "app/src/main/res/mipmap-xhdpi/launcher_monochrome.png", TPlanAction::Add},
      {"android-native", "app/src/main/res/mipmap-anydpi-v26/launcher.xml", TPlanAction::Replace},
      {"android-native", "app/src/main/res/values/launcher_background.xml", TPlanAction::Add},
      // A set of its own name, its two entries filled.
      {"xcode-native", "Sample/Assets.xcassets/AppIcon-Brand.appiconset/AppIcon-1024-dark.png",
       TPlanAction::Add},
      {"xcode-native", "Sample/Assets.xcassets/AppIcon-Brand.appiconset/Contents.json",
       TPlanAction::Edit},
      // A web app: icons beside its manifest, both text files edited.
      {"web-app", "public/icon-192.png", TPlanAction::Add},
      {"web-app", "public/site.webmanifest", TPlanAction::Edit},
      {"web-app", "index.html", TPlanAction::Edit},
      {"flutter", "web/favicon.ico", TPlanAction::Add},
  };
  std::map<std::string, TPlanned> plans;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    auto it = plans.find(c.project);
    if (it == plans.end()) it = plans.emplace(c.project, PlanProject(c.project)).first;
    EXPECT_EQ(ActionOf(it->second.Plan, QString::fromLatin1(c.path)), c.action) << c.path;
  }

  // What the edits and our own files say.
  const TProjectPlan& capacitor = plans.at("capacitor").Plan;
  EXPECT_EQ(capacitor.Step("android/app/src/main/res/values/ic_launcher_background.xml")
                ->Diff.toStdString(),
            "--- a/android/app/src/main/res/values/ic_launcher_background.xml\n"
            "+++ b/android/app/src/main/res/values/ic_launcher_background.xml\n"
            "@@ -1,4 +1,4 @@\n"
            " <?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            " <resources>\n"
            "-    <color name=\"ic_launcher_background\">#FFFFFF</color>\n"
            "+    <color name=\"ic_launcher_background\">#102030</color>\n"
            " </resources>\n"
            "\\ No newline at end of file\n");
  const QByteArray adaptive = plans.at("android-native")
                                  .Plan.Step("app/src/main/res/mipmap-anydpi-v26/launcher.xml")
                                  ->Bytes;
  EXPECT_TRUE(adaptive.contains("@mipmap/launcher_foreground")) << adaptive.toStdString();
  EXPECT_TRUE(adaptive.contains("@color/launcher_background"));
  EXPECT_TRUE(plans.at("android-native")
                  .Plan.Step("app/src/main/res/values/launcher_background.xml")
                  ->Bytes.contains("<color name=\"launcher_background\">#102030</color>"));
  const QByteArray web = plans.at("web-app").Plan.Step("index.html")->Bytes;
  EXPECT_TRUE(
      web.contains("    <!-- vantelo -->\r\n    <link rel=\"icon\" href=\"/favicon.ico\" "
                   "sizes=\"any\">\r\n"))
      << web.toStdString();
  EXPECT_EQ(
      plans.at("web-app").Plan.Notes,
      QStringList("index.html keeps a link of its own that browsers may prefer to Vantelo's "
                  "icons: <link rel=\"icon\" type=\"image/svg+xml\" href=\"/favicon.svg\" />"));
  EXPECT_TRUE(plans.at("capacitor").Plan.Notes.isEmpty());
  const QByteArray manifest = plans.at("web-app").Plan.Step("public/site.webmanifest")->Bytes;
  EXPECT_TRUE(manifest.contains(
      "\t\t{ \"src\": \"/logo-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\" },\n"
      "\t\t{ \"src\": \"icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\" },\n"))
      << manifest.toStdString();
  const QByteArray contents =
      plans.at("react-native")
          .Plan.Step("ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json")
          ->Bytes;
  EXPECT_TRUE(
      contents.contains("      \"size\" : \"20x20\",\n      \"filename\" : \"AppIcon-40.png\"\n"))
      << contents.toStdString();
}

// Planning again over what the plan wrote changes nothing: every step is kept.
TEST(ProjectPlan, ASecondPlanKeepsEverything) {
  for (const char* name :
       {"react-native", "capacitor", "android-native", "xcode-native", "web-app", "flutter"}) {
    SCOPED_TRACE(name);
    const TPlanned first = PlanProject(name);
    EXPECT_TRUE(first.Plan.Changes());
    const TProjectPlan second =
        PlanIcons(first.Map, Produced(), TAppliedFiles(first.Map.Root, first.Plan));
    EXPECT_FALSE(second.Changes()) << second.Text().toStdString();
    EXPECT_EQ(second.Steps.size(), first.Plan.Steps.size());
  }
}

TEST(ProjectPlan, NamesWhatItLeavesAlone) {
  QTemporaryDir dir;
  auto write = [&](const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(dir.filePath(path)).absolutePath());
    QFile file(dir.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write("app/build.gradle", "apply plugin: 'com.android.application'\n");
  write("app/src/main/AndroidManifest.xml",
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
        "    <application android:label=\"A\">\n    </application>\n</manifest>\n");
  write("app/src/main/res/values/colors.xml",
        "<resources>\n  <color name=\"ic_launcher_background\">");
  write("app/src/main/res/mipmap-hdpi/ic_launcher.webp", "RIFF");
  write("ios/A.xcodeproj/project.pbxproj", "{}");
  write("ios/A/Assets.xcassets/AppIcon.appiconset/Contents.json", "{\"images\": [}");
  const TProjectMap map = MapProject(dir.path());
  const TProjectPlan plan = PlanIcons(map, Produced(), TDiskProjectFiles(map.Root));
  // A manifest without an icon gets the usual one.
  ASSERT_TRUE(plan.Step("app/src/main/AndroidManifest.xml"));
  EXPECT_TRUE(plan.Step("app/src/main/AndroidManifest.xml")
                  ->Diff.contains("+    <application android:label=\"A\" "
                                  "android:icon=\"@mipmap/ic_launcher\">\n"));
  EXPECT_EQ(plan.Notes,
            QStringList({"app/src/main/res/mipmap-hdpi/ic_launcher.png is left as it is: the "
                         "project has this picture as ic_launcher.webp",
                         "app/src/main/res/values/colors.xml is left alone: line 2: <color> is "
                         "not closed",
                         "ios/A/Assets.xcassets/AppIcon.appiconset/Contents.json is left alone: "
                         "line 1: a value expected"}));
  EXPECT_FALSE(plan.Step("ios/A/Assets.xcassets/AppIcon.appiconset/Contents.json"));
  EXPECT_FALSE(plan.Step("app/src/main/res/values/ic_launcher_background.xml"));
  EXPECT_FALSE(plan.Step("app/src/main/res/mipmap-hdpi/ic_launcher.png"));
  EXPECT_TRUE(plan.Step("app/src/main/res/mipmap-xhdpi/ic_launcher.png"));
}

}  // namespace
