#include "integration/project_map.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/print_qt.h"

namespace {

QString Project(const char* name) {
  return QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Each kind of project the map knows, from the templates and the small hand-made projects.
TEST(ProjectMap, DescribesEachKind) {
  struct Case {
    const char* project;
    const char* described;
  };
  const Case cases[] = {
      {"react-native",
       "React Native project: android/app (Android), ios/HelloWorld (iOS, icon set AppIcon)"},
      {"capacitor",
       "Capacitor project: android/app (Android), ios/App/App (iOS, icon set AppIcon)"},
      {"expo-blank", "Expo project: app.json (Expo)"},
      {"android-native", "Android project: app (Android)"},
      {"xcode-native", "Xcode project: Sample (iOS, icon set AppIcon-Brand)"},
      {"web-app", "Web app: index.html, public/site.webmanifest (web)"},
      {"flutter",
       "Flutter project: android/app (Android), ios/Runner (iOS, icon set AppIcon), macos/Runner "
       "(macOS, icon set AppIcon), web/index.html, web/manifest.json (web), "
       "windows/runner/resources (Windows)"},
      {"tauri",
       "Tauri project: src-tauri/gen/android/app (Android), index.html (web), src-tauri/icons "
       "(Tauri)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    EXPECT_EQ(MapProject(Project(c.project)).Describe(), QString::fromUtf8(c.described));
  }
}

// What the checks and the exports read from a map: the manifest's names, the catalog and its
// icon set, the plist and storyboard.
TEST(ProjectMap, ReadsWhatTheProjectNames) {
  const TProjectMap rn = MapProject(Project("react-native"));
  ASSERT_TRUE(rn.Android && rn.Ios);
  EXPECT_EQ(rn.Android->Manifest, "android/app/src/main/AndroidManifest.xml");
  EXPECT_EQ(rn.Android->Res, "android/app/src/main/res");
  EXPECT_EQ(rn.Android->Icon, (TResourceRef{"mipmap", "ic_launcher"}));
  EXPECT_EQ(rn.Android->RoundIcon.Text(), "@mipmap/ic_launcher_round");
  EXPECT_EQ(rn.Android->LauncherTheme, "AppTheme");
  EXPECT_EQ(rn.Android->Problem, "");
  EXPECT_EQ(rn.Ios->Project, "ios/HelloWorld.xcodeproj");
  EXPECT_EQ(rn.Ios->AssetCatalog, "ios/HelloWorld/Images.xcassets");
  EXPECT_EQ(rn.Ios->IconSet, "ios/HelloWorld/Images.xcassets/AppIcon.appiconset");
  EXPECT_EQ(rn.Ios->InfoPlist, "ios/HelloWorld/Info.plist");
  EXPECT_EQ(rn.Ios->LaunchStoryboardName, "LaunchScreen");
  EXPECT_EQ(rn.Ios->LaunchStoryboard, "ios/HelloWorld/LaunchScreen.storyboard");
  EXPECT_EQ(rn.Absolute(rn.Ios->InfoPlist), rn.Root + "/ios/HelloWorld/Info.plist");

  const TProjectMap capacitor = MapProject(Project("capacitor"));
  ASSERT_TRUE(capacitor.Ios);
  EXPECT_EQ(capacitor.LayoutConfig, "capacitor.config.json");
  EXPECT_EQ(capacitor.Ios->LaunchStoryboard, "ios/App/App/Base.lproj/LaunchScreen.storyboard");
  EXPECT_EQ(capacitor.Android->Icon.Text(), "@mipmap/ic_launcher");

  // The launcher activity's own theme wins over the application's; the catalog holding the
  // named icon set wins over the preview catalog; a generated Info.plist's storyboard is read
  // from the build settings.
  const TProjectMap native = MapProject(Project("android-native"));
  EXPECT_EQ(native.Android->Icon.Text(), "@mipmap/launcher");
  EXPECT_EQ(native.Android->ApplicationTheme, "Theme.Sample");
  EXPECT_EQ(native.Android->LauncherTheme, "Theme.Sample.Starting");
  const TProjectMap xcode = MapProject(Project("xcode-native"));
  EXPECT_EQ(xcode.Ios->IconSet, "Sample/Assets.xcassets/AppIcon-Brand.appiconset");
  EXPECT_EQ(xcode.Ios->InfoPlist, "");
  EXPECT_EQ(xcode.Ios->LaunchStoryboard, "Sample/Base.lproj/LaunchScreen.storyboard");

  const TProjectMap tauri = MapProject(Project("tauri"));
  ASSERT_TRUE(tauri.Tauri);
  EXPECT_EQ(tauri.Tauri->Config, "src-tauri/tauri.conf.json");
  EXPECT_EQ(tauri.Tauri->BundleIcons.size(), 5);
  EXPECT_EQ(tauri.Tauri->BundleIcons.value(3), "src-tauri/icons/icon.icns");
  const TProjectMap flutter = MapProject(Project("flutter"));
  EXPECT_TRUE(flutter.Mac && flutter.Mac->Mac);
  EXPECT_EQ(flutter.Android->LauncherTheme, "LaunchTheme");
  const TProjectMap expo = MapProject(Project("expo-blank"));
  ASSERT_TRUE(expo.Expo);
  EXPECT_EQ(expo.Expo->AssetsDir, "assets");
}

TEST(ProjectMap, OverridesNameTheParts) {
  const TProjectMap flavour =
      MapProject(Project("android-native"), {.Android = QStringLiteral("app/src/free")});
  EXPECT_EQ(flavour.Describe(), "Android project: app/src/free (Android)");
  EXPECT_EQ(flavour.Android->Res, "app/src/free/res");
  // A flavour without its own manifest uses the main one's names.
  EXPECT_EQ(flavour.Android->Manifest, "app/src/main/AndroidManifest.xml");
  EXPECT_EQ(flavour.Android->Icon.Text(), "@mipmap/launcher");

  const TProjectMap web = MapProject(Project("flutter"), {.Web = Project("web-app/public")});
  EXPECT_EQ(web.Web->Manifest, "../web-app/public/site.webmanifest");

  try {
    MapProject(Project("react-native"), {.Ios = QStringLiteral("android")});
    FAIL() << "an --ios folder without an Xcode project was taken";
  } catch (const ENotAnAppProject& e) {
    EXPECT_EQ(e.Message(), "--ios android: no Xcode project (*.xcodeproj) there");
  }
}

// A Capacitor config in JSON names its platforms' folders.
TEST(ProjectMap, FollowsTheCapacitorConfig) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("capacitor.config.json"),
            "{\"android\": {\"path\": \"native/droid\"}, \"ios\": {\"path\": \"native/apple\"}}");
  WriteFile(dir.filePath("native/droid/app/build.gradle"),
            "apply plugin: 'com.android.application'\n");
  WriteFile(dir.filePath("native/droid/app/src/main/AndroidManifest.xml"), "<manifest/>\n");
  WriteFile(dir.filePath("native/apple/App/App.xcodeproj/project.pbxproj"), "{}");
  WriteFile(dir.filePath("native/apple/App/App/Assets.xcassets/Contents.json"), "{}");
  WriteFile(dir.filePath("android/app/build.gradle"), "");  // not the one the config names
  WriteFile(dir.filePath("android/app/src/main/AndroidManifest.xml"), "<manifest/>\n");
  EXPECT_EQ(MapProject(dir.path()).Describe(),
            "Capacitor project: native/droid/app (Android), native/apple/App/App (iOS, icon set "
            "AppIcon)");
}

TEST(ProjectMap, RefusesWhatIsNoAppProject) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("notes.txt"), "hello\n");
  WriteFile(dir.filePath("manifest.json"), "{\"version\": 2}\n");  // not a web manifest
  try {
    MapProject(dir.path());
    FAIL() << "a folder of notes was taken for an app project";
  } catch (const ENotAnAppProject& e) {
    EXPECT_TRUE(e.Message().startsWith(dir.path() + " is not an app project: looked for an "
                                                    "Android app module"))
        << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(u'\n'));
  }
  EXPECT_THROW(MapProject(dir.filePath("missing")), ENotAnAppProject);

  // A framework without any of its platforms added says so.
  WriteFile(dir.filePath("capacitor.config.json"), "{\"appId\": \"a.b\"}\n");
  try {
    MapProject(dir.path());
    FAIL();
  } catch (const ENotAnAppProject& e) {
    EXPECT_TRUE(e.Message().startsWith(dir.path() + " is a Capacitor project with no part"))
        << e.Message().toStdString();
  }
}

// A manifest or plist that does not parse is mapped with its problem named, so that the
// report can name the file and leave it alone.
TEST(ProjectMap, NamesFilesThatDoNotParse) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("app/build.gradle"), "apply plugin: 'com.android.application'\n");
  WriteFile(dir.filePath("app/src/main/AndroidManifest.xml"),
            "<manifest><application android:icon=\"@mipmap/x\"></manifest>\n");
  WriteFile(dir.filePath("ios/A.xcodeproj/project.pbxproj"), "{ INFOPLIST_FILE = A/Info.plist; }");
  WriteFile(dir.filePath("ios/A/Info.plist"), "bplist00\x01\x02");
  const TProjectMap map = MapProject(dir.path());
  EXPECT_EQ(map.Describe(), "Android project: app (Android), ios/A (iOS, icon set AppIcon)");
  ASSERT_EQ(map.Problems().size(), 2);
  EXPECT_TRUE(map.Problems()[0].startsWith("app/src/main/AndroidManifest.xml does not parse"))
      << map.Problems()[0].toStdString();
  EXPECT_TRUE(map.Android->Icon.IsEmpty());
  EXPECT_EQ(map.Problems()[1], "ios/A/Info.plist is a binary property list");
}

// A launch screen without a storyboard: Info.plist's UILaunchScreen and the image it names,
// read from the top-level dictionary only.
TEST(ProjectMap, ReadsTheLaunchScreenKey) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("A.xcodeproj/project.pbxproj"), "{ INFOPLIST_FILE = A/Info.plist; }");
  WriteFile(dir.filePath("A/Info.plist"),
            "<plist><dict><key>Nested</key><dict><key>UIImageName</key><string>No</string>"
            "</dict><key>UILaunchScreen</key><dict><key>UIColorName</key><string>Back</string>"
            "<key>UIImageName</key><string>Logo</string></dict></dict></plist>\n");
  const TProjectMap map = MapProject(dir.path());
  ASSERT_TRUE(map.Ios);
  EXPECT_TRUE(map.Ios->HasLaunchScreenKey);
  EXPECT_EQ(map.Ios->LaunchScreenImage, "Logo");
  EXPECT_TRUE(map.Ios->LaunchStoryboardName.isEmpty());

  WriteFile(dir.filePath("A/Info.plist"),
            "<plist><dict><key>UILaunchStoryboardName</key><string>Launch</string></dict>"
            "</plist>\n");
  const TProjectMap storyboard = MapProject(dir.path());
  EXPECT_FALSE(storyboard.Ios->HasLaunchScreenKey);
  EXPECT_EQ(storyboard.Ios->LaunchStoryboardName, "Launch");
  // Found beside Info.plist when the catalog is elsewhere.
  WriteFile(dir.filePath("Assets.xcassets/AppIcon.appiconset/Contents.json"), "{}");
  WriteFile(dir.filePath("A/Launch.storyboard"), "<document/>");
  EXPECT_EQ(MapProject(dir.path()).Ios->LaunchStoryboard, "A/Launch.storyboard");
}

}  // namespace

// A link's path as a browser reads it: escapes decoded, a '%' that starts none kept.
TEST(ProjectMap, LinkPathDecodesOnlyEscapes) {
  const struct {
    const char* href;
    const char* path;
  } cases[] = {
      {"icons/a.png", "icons/a.png"},
      {"my%20icons/a.png", "my icons/a.png"},
      {"a%20%26%20%22b%22%231/", "a & \"b\"#1/"},
      {"100%.png", "100%.png"},
      {"a%zz/b", "a%zz/b"},
      {"a%2", "a%2"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinkPath(QString::fromUtf8(c.href)), QString::fromUtf8(c.path)) << c.href;
}
