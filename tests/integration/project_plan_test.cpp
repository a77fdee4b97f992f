#include "integration/project_plan.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "engine/export_targets.h"
#include "integration/html_edit.h"
#include "integration/project_check.h"
#include "tests/integration/apply_helper.h"
#include "tests/print_qt.h"

namespace {

QString Project(const char* name) {
  return QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(name);
}

// The project on disk with the plan's files over it, as an apply would leave it.
class TAppliedFiles : public TProjectFiles {
 public:
  TAppliedFiles(const QString& root, const TProjectPlan& plan) : FDisk(root) {
    // A launch picture drawn at the size of the one it replaces reads as that one.
    for (const TPlanStep& step : plan.Steps)
      if (!step.Picture.isValid()) FFiles[step.Path] = step.Bytes;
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

void WriteFile(const QTemporaryDir& dir, const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(dir.filePath(path)).absolutePath());
  QFile file(dir.filePath(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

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
      // Startup images where the icons go, in their folder.
      {"web-app", "public/startup/1170x2532.png", TPlanAction::Add},
      {"web-app", "public/startup/2532x1170-dark.png", TPlanAction::Add},
      {"flutter", "web/startup/2048x2732.png", TPlanAction::Add},
      // Launch screens: the Android 12 icon and colour, light and night by folder; the
      // splash library's theme edited where the project defines it, a platform theme copied
      // into values-v31 with the items.
      {"capacitor", "android/app/src/main/res/drawable-xxhdpi/splash_icon.png", TPlanAction::Add},
      {"capacitor", "android/app/src/main/res/drawable-night-mdpi/splash_icon.png",
       TPlanAction::Add},
      {"capacitor", "android/app/src/main/res/values/splash_background.xml", TPlanAction::Add},
      {"capacitor", "android/app/src/main/res/values-night/splash_background.xml",
       TPlanAction::Add},
      {"capacitor", "android/app/src/main/res/values/styles.xml", TPlanAction::Edit},
      {"capacitor", "android/app/src/main/res/drawable-land-xxxhdpi/splash.png",
       TPlanAction::Replace},
      {"react-native", "android/app/src/main/res/values-v31/splash_theme.xml", TPlanAction::Add},
      {"android-native", "app/src/main/res/values-v31/splash_theme.xml", TPlanAction::Add},
      // iOS: the image set the storyboard shows is filled; else ours beside the colour set.
      {"capacitor", "ios/App/App/Assets.xcassets/Splash.imageset/splash-2732x2732-1.png",
       TPlanAction::Replace},
      {"capacitor", "ios/App/App/Assets.xcassets/SplashBackground.colorset/Contents.json",
       TPlanAction::Add},
      {"flutter", "ios/Runner/Assets.xcassets/LaunchImage.imageset/LaunchImage.png",
       TPlanAction::Add},
      {"flutter", "ios/Runner/Assets.xcassets/LaunchImage.imageset/LaunchImage@3x.png",
       TPlanAction::Add},
      {"flutter", "ios/Runner/Assets.xcassets/LaunchImage.imageset/Contents.json",
       TPlanAction::Edit},
      {"react-native", "ios/HelloWorld/Images.xcassets/Splash.imageset/Splash@2x.png",
       TPlanAction::Add},
      {"react-native", "ios/HelloWorld/Images.xcassets/Splash.imageset/Contents.json",
       TPlanAction::Add},  // Expo: the pictures app.json names, ours in assets/ where it names
                           // none.
      {"expo-blank", "assets/icon.png", TPlanAction::Replace},
      {"expo-blank", "assets/android-icon-monochrome.png", TPlanAction::Replace},
      {"expo-blank", "assets/ios-icon-tinted.png", TPlanAction::Add},
      {"expo-blank", "assets/splash-icon.png", TPlanAction::Replace},
      {"expo-blank", "assets/splash-icon-dark.png", TPlanAction::Add},
      {"expo-blank", "app.json", TPlanAction::Edit},  // Desktop: Tauri's listed and default icons;
                                                      // Flutter's Windows icon and macOS set.
      {"tauri", "src-tauri/icons/32x32.png", TPlanAction::Replace},
      {"tauri", "src-tauri/icons/128x128@2x.png", TPlanAction::Add},
      {"tauri", "src-tauri/icons/icon.png", TPlanAction::Add},
      {"tauri", "src-tauri/icons/icon.icns", TPlanAction::Add},
      {"tauri", "src-tauri/icons/icon.ico", TPlanAction::Add},
      {"tauri", "src-tauri/icons/Square30x30Logo.png", TPlanAction::Add},
      {"tauri", "src-tauri/icons/Square284x284Logo.png", TPlanAction::Add},
      {"tauri", "src-tauri/icons/StoreLogo.png", TPlanAction::Add},
      {"flutter", "windows/runner/resources/app_icon.ico", TPlanAction::Replace},
      {"flutter", "macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_16.png",
       TPlanAction::Add},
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
  // The launch pictures a Capacitor theme shows, each at the size the project keeps it.
  EXPECT_EQ(capacitor.Step("android/app/src/main/res/drawable-port-xxhdpi/splash.png")->Picture,
            QSize(960, 1600));
  EXPECT_EQ(capacitor.Step("android/app/src/main/res/drawable/splash.png")->Picture,
            QSize(480, 320));
  EXPECT_TRUE(
      capacitor.Step("android/app/src/main/res/values/styles.xml")
          ->Diff.contains("     <style name=\"AppTheme.NoActionBarLaunch\" "
                          "parent=\"Theme.SplashScreen\">\n"
                          "         <item name=\"android:background\">@drawable/splash</item>\n"
                          "+        <item name=\"windowSplashScreenBackground\">@color/"
                          "splash_background</item>\n"
                          "+        <item name=\"windowSplashScreenAnimatedIcon\">@drawable/"
                          "splash_icon</item>\n"
                          "     </style>\n"))
      << capacitor.Text().toStdString();
  EXPECT_TRUE(capacitor.Step("android/app/src/main/res/values-night/splash_background.xml")
                  ->Bytes.contains("<color name=\"splash_background\">#010203</color>"));
  // A storyboard that stretches its image gets pictures of the size its set holds; one that
  // shows none stays the user's, and the note gives the text that would show ours.
  EXPECT_EQ(
      capacitor.Step("ios/App/App/Assets.xcassets/Splash.imageset/splash-2732x2732.png")->Picture,
      QSize(2732, 2732));
  EXPECT_TRUE(plans.at("flutter")
                  .Plan.Step("ios/Runner/Assets.xcassets/LaunchImage.imageset/LaunchImage.png")
                  ->Bytes.startsWith("picture ios/Splash.imageset/Splash.png"));
  const QStringList reactNative = plans.at("react-native").Plan.Notes;
  ASSERT_EQ(reactNative.size(), 1);
  EXPECT_TRUE(reactNative[0].startsWith(
      "ios/HelloWorld/LaunchScreen.storyboard shows no image of the asset catalog; to show the "
      "launch logo (Splash) on its colour (SplashBackground), replace its text with this:\n"
      "<?xml"));
  EXPECT_TRUE(reactNative[0].contains("image=\"Splash\""));
  EXPECT_FALSE(plans.at("react-native").Plan.Step("ios/HelloWorld/LaunchScreen.storyboard"));
  EXPECT_TRUE(plans.at("tauri")
                  .Plan.Step("src-tauri/icons/128x128@2x.png")
                  ->Bytes.startsWith("picture desktop/hicolor/256x256/"));
  EXPECT_EQ(plans.at("tauri").Plan.Step("src-tauri/icons/Square89x89Logo.png")->Bytes,
            "picture windows/Assets/Square89x89Logo.png");
  EXPECT_TRUE(plans.at("tauri").Plan.Notes.filter(QStringLiteral("no picture made")).isEmpty())
      << plans.at("tauri").Plan.Text().toStdString();
  // No 1024 px desktop picture is made for the set's largest entry: said, not guessed.
  EXPECT_TRUE(plans.at("flutter").Plan.Notes.contains(
      "macos/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json: no picture made for the "
      "1024 px entry 1"))
      << plans.at("flutter").Plan.Text().toStdString();
  // app.json names our pictures and colours; the background is the colour alone.
  const QByteArray expo = plans.at("expo-blank").Plan.Step("app.json")->Diff;
  for (const char* line :
       {"-        \"backgroundImage\": \"./assets/android-icon-background.png\",\n",
        "+        \"tinted\": \"./assets/ios-icon-tinted.png\"\n",
        "+        \"expo-splash-screen\",\n",
        "+          \"backgroundColor\": \"#F0E0D0\",\n"
        "+          \"image\": \"./assets/splash-icon.png\",\n"
        "+          \"dark\": {\n"
        "+            \"image\": \"./assets/splash-icon-dark.png\",\n"
        "+            \"backgroundColor\": \"#010203\"\n"})
    EXPECT_TRUE(expo.contains(line)) << line << expo.toStdString();
  // The user's own item goes with the theme into values-v31.
  EXPECT_EQ(plans.at("react-native")
                .Plan.Step("android/app/src/main/res/values-v31/splash_theme.xml")
                ->Bytes.toStdString(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<resources>\n"
            "    <style name=\"AppTheme\" parent=\"Theme.AppCompat.DayNight.NoActionBar\">\n"
            "        <!-- Customize your theme here. -->\n"
            "        <item name=\"android:editTextBackground\">@drawable/rn_edit_text_material"
            "</item>\n"
            "        <item name=\"android:windowSplashScreenBackground\">@color/"
            "splash_background</item>\n"
            "        <item name=\"android:windowSplashScreenAnimatedIcon\">@drawable/"
            "splash_icon</item>\n"
            "    </style>\n"
            "</resources>\n");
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
  // The block holds the startup images' links, reaching them from the page, and is all that
  // changes of the page.
  for (const auto& [name, page, href] : {std::tuple("web-app", "index.html", "/startup/"),
                                         std::tuple("flutter", "web/index.html", "startup/")}) {
    SCOPED_TRACE(name);
    const QByteArray planned = plans.at(name).Plan.Step(page)->Bytes;
    THtmlEdit html(planned);
    const QByteArrayList block = html.Block().value_or(QByteArrayList());
    EXPECT_TRUE(block.contains("<meta name=\"apple-mobile-web-app-capable\" content=\"yes\">"));
    EXPECT_TRUE(block.contains(
        "<link rel=\"apple-touch-startup-image\" media=\"screen and (device-width: 390px) and "
        "(device-height: 844px) and (-webkit-device-pixel-ratio: 3) and (orientation: landscape) "
        "and (prefers-color-scheme: dark)\" href=\"" +
        QByteArray(href) + "2532x1170-dark.png\">"))
        << planned.toStdString();
    // A link for each image, and an image for each link.
    const auto links = std::count_if(block.begin(), block.end(), [](const QByteArray& tag) {
      return tag.contains("apple-touch-startup-image");
    });
    const auto images = std::count_if(
        plans.at(name).Plan.Steps.begin(), plans.at(name).Plan.Steps.end(),
        [&](const TPlanStep& step) { return step.Path.contains(QStringLiteral("/startup/")); });
    EXPECT_EQ(links, images);
    EXPECT_GT(links, 0);
    html.RemoveBlock();
    EXPECT_EQ(html.Text(), TDiskProjectFiles(Project(name)).Read(page).value());
  }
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
  for (const char* name : {"react-native", "capacitor", "android-native", "xcode-native", "web-app",
                           "flutter", "expo-blank"}) {
    SCOPED_TRACE(name);
    const TPlanned first = PlanProject(name);
    EXPECT_TRUE(first.Plan.Changes());
    const TProjectPlan second =
        PlanIcons(first.Map, Produced(), TAppliedFiles(first.Map.Root, first.Plan));
    // Only the launch pictures the apply draws are drawn again.
    for (const TPlanStep& step : second.Steps)
      EXPECT_TRUE(step.Action == TPlanAction::Keep || step.Picture.isValid())
          << second.Text().toStdString();
    EXPECT_EQ(second.Steps.size(), first.Plan.Steps.size());
  }
}

// A layered icon reaches an Expo app as its bundle, which ios.icon names; a later plan without
// layers names pictures there again rather than a bundle no longer written.
TEST(ProjectPlan, ExpoTakesTheLayeredBundle) {
  const TProjectMap map = MapProject(Project("expo-blank"));
  std::vector<TProducedFile> layered = Produced();
  layered.push_back({"ios/AppIcon.icon/icon.json", "{}"});
  layered.push_back({"ios/AppIcon.icon/Assets/foreground.png", "picture"});
  const TProjectPlan plan = PlanIcons(map, layered, TDiskProjectFiles(map.Root));
  EXPECT_EQ(ActionOf(plan, "assets/AppIcon.icon/icon.json"), TPlanAction::Add);
  EXPECT_EQ(ActionOf(plan, "assets/AppIcon.icon/Assets/foreground.png"), TPlanAction::Add);
  ASSERT_TRUE(plan.Step("app.json"));
  EXPECT_TRUE(plan.Step("app.json")->Diff.contains("+      \"icon\": \"./assets/AppIcon.icon\"\n"))
      << plan.Text().toStdString();
  EXPECT_FALSE(plan.Step("assets/ios-icon-light.png"));

  const TProjectPlan flat = PlanIcons(map, Produced(), TAppliedFiles(map.Root, plan));
  ASSERT_TRUE(flat.Step("app.json"));
  EXPECT_TRUE(flat.Step("app.json")->Diff.contains("\"light\": \"./assets/ios-icon-light.png\""))
      << flat.Text().toStdString();
  EXPECT_TRUE(flat.Step("assets/ios-icon-light.png"));
}

// An Xcode project gets the layered bundle in the app's folder beside its catalog, named after
// the icon set the target builds; the note says the step left in Xcode until the project names
// the folder (or takes its folder's files as they are). Expo's comes through app.json instead.
TEST(ProjectPlan, XcodeProjectsTakeTheLayeredBundle) {
  const std::vector<TProducedFile> layered = Produced(QColor(0x10, 0x20, 0x30), false, true);
  QByteArray ours;
  for (const TProducedFile& file : layered)
    if (file.Path == u"ios/AppIcon.icon/icon.json") ours = file.Bytes;
  ASSERT_FALSE(ours.isEmpty());
  const struct {
    const char* project;
    const char* bundle;  // empty: none
    const char* addFilesTo;
  } cases[] = {
      {"react-native", "ios/HelloWorld/AppIcon.icon", "HelloWorld"},
      {"capacitor", "ios/App/App/AppIcon.icon", "App"},
      {"flutter", "ios/Runner/AppIcon.icon", "Runner"},
      {"xcode-native", "Sample/AppIcon-Brand.icon", "Sample"},
      {"expo-blank", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    const TProjectMap map = MapProject(Project(c.project));
    const TProjectPlan plan = PlanIcons(map, layered, TDiskProjectFiles(map.Root));
    const QString bundle = QString::fromLatin1(c.bundle);
    QStringList inBundles;
    for (const TPlanStep& step : plan.Steps)
      if (step.Path.contains(QStringLiteral(".icon/")) &&
          !step.Path.startsWith(QStringLiteral("assets/")))
        inBundles << step.Path;
    QStringList notes;
    for (const QString& note : plan.Notes)
      if (note.contains(QStringLiteral(".icon: "))) notes << note;
    if (bundle.isEmpty()) {
      EXPECT_EQ(inBundles, QStringList()) << plan.Text().toStdString();
      EXPECT_EQ(notes, QStringList());
      continue;
    }
    EXPECT_EQ(inBundles, QStringList({bundle + "/Assets/foreground.png", bundle + "/icon.json"}));
    ASSERT_TRUE(plan.Step(bundle + "/icon.json"));
    EXPECT_EQ(plan.Step(bundle + "/icon.json")->Action, TPlanAction::Add);
    EXPECT_EQ(plan.Step(bundle + "/icon.json")->Bytes, ours);
    EXPECT_EQ(notes, QStringList(bundle +
                                 ": one step left, in Xcode: add this folder to the "
                                 "app's target (File > Add Files to \"" +
                                 c.addFilesTo +
                                 "\"..., the app's target ticked). Xcode 26 then builds the "
                                 "app's icon from it; older Xcode keeps using " +
                                 QFileInfo(map.Ios->IconSet).completeBaseName() + ".appiconset"));
    EXPECT_TRUE(plan.Text().contains(notes.value(0)));
    // Planned again over what it wrote: nothing changes, and the step is still left.
    const TProjectPlan again = PlanIcons(map, layered, TAppliedFiles(map.Root, plan));
    EXPECT_EQ(again.Step(bundle + "/icon.json")->Action, TPlanAction::Keep);
    EXPECT_TRUE(again.Notes.contains(notes.value(0)));
  }

  // A project that names the folder, or whose app folder is synchronized with the target,
  // takes the bundle already: no step is left. A name that only ends like it is another file.
  class TWithProject : public TDiskProjectFiles {
   public:
    TWithProject(const QString& root, QByteArray pbxproj)
        : TDiskProjectFiles(root), FPbxproj(std::move(pbxproj)) {}
    std::optional<QByteArray> Read(const QString& path) const override {
      return path.endsWith(QStringLiteral("/project.pbxproj")) ? FPbxproj
                                                               : TDiskProjectFiles::Read(path);
    }

   private:
    QByteArray FPbxproj;
  };
  const TProjectMap map = MapProject(Project("xcode-native"));
  const QByteArray pbxproj =
      *TDiskProjectFiles(map.Root).Read(map.Ios->Project + "/project.pbxproj");
  const struct {
    const char* insert;
    bool left;
  } references[] = {
      {"\t\tA1 /* AppIcon-Brand.icon */ = {isa = PBXFileReference; lastKnownFileType = "
       "folder.iconcomposer.icon; path = \"AppIcon-Brand.icon\"; sourceTree = \"<group>\"; };\n",
       false},
      {"\t\tA2 /* Sample */ = {\n\t\t\tisa = PBXFileSystemSynchronizedRootGroup;\n\t\t\tpath "
       "= Sample;\n\t\t\tsourceTree = \"<group>\";\n\t\t};\n",
       false},
      {"\t\tA3 /* Old-AppIcon-Brand.icon */ = {isa = PBXFileReference; path = "
       "\"Old-AppIcon-Brand.icon\"; sourceTree = \"<group>\"; };\n",
       true},
      {"\t\tA4 /* Tests */ = {\n\t\t\tisa = PBXFileSystemSynchronizedRootGroup;\n\t\t\tpath "
       "= SampleTests;\n\t\t\tsourceTree = \"<group>\";\n\t\t};\n",
       true},
  };
  for (const auto& r : references) {
    SCOPED_TRACE(r.insert);
    QByteArray text = pbxproj;
    const qsizetype objects = text.indexOf("objects = {\n");
    ASSERT_GE(objects, 0);
    text.insert(objects + 12, r.insert);
    const TProjectPlan plan = PlanIcons(map, layered, TWithProject(map.Root, text));
    EXPECT_TRUE(plan.Step("Sample/AppIcon-Brand.icon/icon.json"));
    EXPECT_EQ(plan.Text().contains(QStringLiteral("one step left")), r.left)
        << plan.Text().toStdString();
  }

  // A set's name that a build setting computes, or that leads out of the folder, names no
  // bundle: none is written, and the note says why.
  for (const char* name : {"$(APP_ICON)", "../AppIcon"}) {
    SCOPED_TRACE(name);
    TProjectMap odd = map;
    odd.Ios->IconSetName = QString::fromLatin1(name);
    const TProjectPlan plan = PlanIcons(odd, layered, TDiskProjectFiles(odd.Root));
    for (const TPlanStep& step : plan.Steps)
      EXPECT_FALSE(step.Path.endsWith(QStringLiteral("/icon.json"))) << step.Path.toStdString();
    EXPECT_TRUE(plan.Notes.contains(QStringLiteral("Sample.xcodeproj names its icon set %1, which "
                                                   "is no folder's name; the layered icon bundle "
                                                   "is not written")
                                        .arg(QString::fromLatin1(name))))
        << plan.Text().toStdString();
  }
}

TEST(ProjectPlan, NamesWhatItLeavesAlone) {
  QTemporaryDir dir;
  auto write = [&](const QString& path, const QByteArray& bytes) { WriteFile(dir, path, bytes); };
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
  // Each note by its first line.
  QStringList notes;
  for (const QString& note : plan.Notes) notes << note.section(u'\n', 0, 0);
  EXPECT_EQ(notes,
            QStringList({"app/src/main/res/mipmap-hdpi/ic_launcher.png is left as it is: the "
                         "project has this picture as ic_launcher.webp",
                         "app/src/main/res/values/colors.xml is left alone: line 2: <color> is "
                         "not closed",
                         "app/src/main/AndroidManifest.xml gives the launcher no theme; the "
                         "Android launch screen is left alone",
                         "ios/A.xcodeproj has no launch storyboard; add LaunchScreen.storyboard "
                         "in Xcode with this:",
                         "ios/A/Assets.xcassets/AppIcon.appiconset/Contents.json is left alone: "
                         "line 1: a value expected"}));
  EXPECT_FALSE(plan.Step("ios/A/Assets.xcassets/AppIcon.appiconset/Contents.json"));
  EXPECT_FALSE(plan.Step("app/src/main/res/values/ic_launcher_background.xml"));
  EXPECT_FALSE(plan.Step("app/src/main/res/mipmap-hdpi/ic_launcher.png"));
  EXPECT_TRUE(plan.Step("app/src/main/res/mipmap-xhdpi/ic_launcher.png"));
}

// A folder's name reaches the page as a URL: a space, '&', '#' or a quote in it neither ends
// the attribute nor changes what the link points at, and the check finds the files it names.
TEST(ProjectPlan, APageLinksIntoAFolderOfAnyName) {
  QTemporaryDir dir;
  WriteFile(dir, "index.html",
            "<!doctype html>\n<html>\n<head>\n<link rel=\"manifest\" "
            "href=\"a%20%26%20%22b%22%231/site.webmanifest\">\n</head>\n</html>\n");
  WriteFile(dir, "a & \"b\"#1/site.webmanifest", "{\n  \"name\": \"A\",\n  \"icons\": []\n}\n");
  const TProjectMap map = MapProject(dir.path());
  ASSERT_TRUE(map.Web);
  EXPECT_EQ(map.Web->Manifest, QStringLiteral("a & \"b\"#1/site.webmanifest"));
  TProjectApply apply = PlanApply(dir.path());
  const TPlanStep* page = apply.Plan.Step(QStringLiteral("index.html"));
  ASSERT_TRUE(page);
  const QByteArrayList block = THtmlEdit(page->Bytes).Block().value_or(QByteArrayList());
  int links = 0;
  for (const QByteArray& tag : block)
    if (tag.startsWith("<link ")) {
      ++links;
      EXPECT_TRUE(tag.contains(" href=\"a%20%26%20%22b%22%231/")) << tag.toStdString();
    }
  EXPECT_GT(links, 0);
  ApplyProject(apply, {});
  for (const TFinding& finding : CheckProject(MapProject(dir.path())))
    EXPECT_NE(finding.Rule, QStringLiteral("web-page-links")) << finding.Message.toStdString();
}

// What the Android build's resource tool says of the Android part as an apply leaves it: each
// project's res/ compiled and linked with its manifest against the platform's resources. The
// libraries' themes and attributes the templates use stand in as a values file of their own.
TEST(ProjectPlan, TheAndroidBuildTakesThePlannedResources) {
  const QString aapt2 = QStandardPaths::findExecutable(QStringLiteral("aapt2"));
  QString framework = QStringLiteral("/usr/share/android-framework-res/framework-res.apk");
  if (aapt2.isEmpty() || !QFileInfo::exists(framework))
    GTEST_SKIP() << "aapt2 or the platform's framework-res.apk is not installed";
  const QByteArray libraries = R"(<resources>
    <attr name="colorPrimary" format="color" /><attr name="colorPrimaryDark" format="color" />
    <attr name="colorAccent" format="color" /><attr name="windowActionBar" format="boolean" />
    <attr name="windowNoTitle" format="boolean" />
    <attr name="windowSplashScreenBackground" format="color" />
    <attr name="windowSplashScreenAnimatedIcon" format="reference" />
    <attr name="postSplashScreenTheme" format="reference" />
    <color name="colorPrimary">#000000</color><color name="colorPrimaryDark">#000000</color>
    <color name="colorAccent">#000000</color>
    <dimen name="abc_edit_text_inset_bottom_material">0dp</dimen>
    <dimen name="abc_edit_text_inset_horizontal_material">0dp</dimen>
    <dimen name="abc_edit_text_inset_top_material">0dp</dimen>
    <drawable name="abc_textfield_default_mtrl_alpha">#000000</drawable>
    <drawable name="abc_textfield_activated_mtrl_alpha">#000000</drawable>
    <style name="Theme.AppCompat.Light.DarkActionBar" parent="" />
    <style name="Theme.AppCompat.DayNight.NoActionBar" parent="" />
    <style name="Theme.SplashScreen" parent="" />
</resources>
)";
  QProcess badging;
  badging.start(aapt2, {"dump", "badging", framework});
  badging.waitForFinished(60000);
  const QByteArray android12 =
      badging.readAllStandardOutput().contains("sdkVersion:'3")
          ? QByteArray()
          : "<resources>\n"
            "    <attr name=\"windowSplashScreenBackground\" format=\"color\" />\n"
            "    <attr name=\"windowSplashScreenAnimatedIcon\" format=\"reference\" />\n"
            "</resources>\n";
  for (const char* name : {"react-native", "capacitor", "android-native"}) {
    SCOPED_TRACE(name);
    QTemporaryDir dir;
    auto write = [&](const QString& path, const QByteArray& bytes) { WriteFile(dir, path, bytes); };
    // The template as an export into it leaves it.
    const QString project = dir.filePath(QStringLiteral("project"));
    ASSERT_TRUE(CopyTree(Project(name), project));
    const TProjectApply planned = PlanApply(project);
    ApplyProject(planned, {});
    const TAndroidPart& part = *planned.Map.Android;
    write(QStringLiteral("libraries/values/libraries.xml"), libraries);
    // The Gradle build gives the package and fills the placeholders.
    QByteArray manifest = *TDiskProjectFiles(planned.Map.Root).Read(part.Manifest);
    manifest.replace("${applicationId}", "com.example.app")
        .replace("${usesCleartextTraffic}", "false");
    if (!manifest.contains("package=\""))
      manifest.replace("<manifest ", "<manifest package=\"com.example.app\" ");
    write(QStringLiteral("Manifest.xml"), manifest);

    auto run = [&](const QStringList& arguments) {
      QProcess process;
      process.setWorkingDirectory(dir.path());
      process.setProcessChannelMode(QProcess::MergedChannels);
      process.start(aapt2, arguments);
      process.waitForFinished(120000);
      const QByteArray output = process.readAll();
      EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString() << "\n"
                                       << output.toStdString();
      return output;
    };
    run({"compile", "--dir", planned.Map.Absolute(part.Res), "-o", "res.zip"});
    run({"compile", "--dir", "libraries", "-o", "libraries.zip"});
    QStringList link = {"link", "-I", framework, "--manifest", "Manifest.xml", "-o", "app.apk"};
    if (!android12.isEmpty()) {
      // The Android 12 splash attributes, for a platform package older than Android 12.
      write(QStringLiteral("android12/values/attrs.xml"), android12);
      write(QStringLiteral("Android12.xml"),
            "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
            "package=\"android\" />");
      run({"compile", "--dir", "android12", "-o", "android12.zip"});
      run({"link", "-I", framework, "--manifest", "Android12.xml", "--package-id", "0x02",
           "--allow-reserved-package-id", "-o", "android12.apk", "android12.zip"});
      link << "-I"
           << "android12.apk";
    }
    run(link + QStringList{"res.zip", "libraries.zip"});
    // The launcher icon the package gives is the one the apply wrote.
    const QString badging = QString::fromUtf8(run({"dump", "badging", "app.apk"}));
    const QString icon = badging.section(QStringLiteral("application: "), 1)
                             .section(QStringLiteral("icon='"), 1)
                             .section(u'\'', 0, 0);
    ASSERT_TRUE(icon.startsWith(QStringLiteral("res/"))) << badging.toStdString();
    const TPlanStep* written = planned.Plan.Step(part.Res + icon.mid(3));
    ASSERT_TRUE(written) << icon.toStdString();
    EXPECT_NE(written->Action, TPlanAction::Keep);
    EXPECT_TRUE(TDiskProjectFiles(planned.Map.Root).Read(written->Path) == written->Bytes);
  }
}

}  // namespace
