#include "integration/project_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "integration/project_apply.h"
#include "integration/project_export.h"
#include "platform/picture/bitmap.h"
#include "tests/copy_tree.h"
#include "tests/print_qt.h"

namespace {

QString Project(const char* name) {
  return QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(name);
}

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// A square picture: a backdrop (transparent unless opaque) with a centred disc of `share` of
// the side in blue; opaque pictures are written without an alpha channel.
void Picture(const QString& path, int side, double share = 0.5, bool opaque = false,
             QColor backdrop = Qt::transparent) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(side, side, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  image.fill(opaque && backdrop.alpha() == 0 ? QColor(Qt::white) : backdrop);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x60, 0xC0));
    const double d = side * share;
    painter.drawEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
  }
  ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

void Rect(const QString& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(image.save(path, "PNG"));
}

// An ICO's directory with pictures of these sides (the pictures themselves left out: the
// check reads the directory).
QByteArray Ico(std::initializer_list<int> sides) {
  QByteArray bytes("\0\0\1\0", 4);
  bytes.append(char(sides.size())).append('\0');
  for (int side : sides) {
    QByteArray entry(16, '\0');
    entry[0] = entry[1] = char(side == 256 ? 0 : side);
    bytes += entry;
  }
  return bytes;
}

QByteArray Icns(std::initializer_list<const char*> types) {
  QByteArray body;
  for (const char* type : types) body += QByteArray(type) + QByteArray("\0\0\0\x08", 4);
  const quint32 length = quint32(8 + body.size());
  QByteArray header("icns");
  for (int shift : {24, 16, 8, 0}) header.append(char((length >> shift) & 0xff));
  return header + body;
}

const char* const kAndroid = "src-tauri/gen/android/app/src/main/";
const char* const kApple = "src-tauri/gen/apple/";
const char* const kIconSet = "src-tauri/gen/apple/Assets.xcassets/AppIcon.appiconset/";

QByteArray IconSetJson(const QByteArray& entries) {
  return "{\"images\": [" + entries + "], \"info\": {\"version\": 1, \"author\": \"xcode\"}}\n";
}
const QByteArray kSoundIconSet = IconSetJson(
    "{\"filename\": \"icon-120.png\", \"idiom\": \"iphone\", \"scale\": \"2x\", \"size\": "
    "\"60x60\"},"
    "{\"filename\": \"icon-1024.png\", \"idiom\": \"ios-marketing\", \"scale\": \"1x\", "
    "\"size\": \"1024x1024\"},"
    "{\"idiom\": \"universal\", \"platform\": \"ios\", \"size\": \"1024x1024\", \"appearances\": "
    "[{\"appearance\": \"luminosity\", \"value\": \"dark\"}]}");

QByteArray Adaptive(bool background, bool monochrome) {
  return QByteArray(
             "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">") +
         (background ? "<background android:drawable=\"@color/back\"/>" : "") +
         "<foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>" +
         (monochrome ? "<monochrome android:drawable=\"@mipmap/ic_launcher_foreground\"/>" : "") +
         "</adaptive-icon>\n";
}

QByteArray Manifest(const QByteArray& roundIcon = "@mipmap/ic_launcher_round") {
  return "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">"
         "<application android:icon=\"@mipmap/ic_launcher\" android:roundIcon=\"" +
         roundIcon +
         "\" android:theme=\"@style/Theme.App\"><activity android:name=\".Main\" "
         "android:theme=\"@style/Theme.App.Starting\"><intent-filter><action "
         "android:name=\"android.intent.action.MAIN\"/><category "
         "android:name=\"android.intent.category.LAUNCHER\"/></intent-filter></activity>"
         "</application></manifest>\n";
}

QByteArray WebManifest(const QByteArray& icons) {
  return "{\"name\": \"Sample\", \"icons\": [" + icons + "]}\n";
}
const QByteArray kSoundIcons =
    "{\"src\": \"icons/icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"},"
    "{\"src\": \"/icons/icon-512.png\", \"sizes\": \"512x512\", \"purpose\": \"any\"},"
    "{\"src\": \"icons/maskable.png\", \"sizes\": \"192x192\", \"purpose\": \"maskable\"}";

QByteArray IndexHtml(const QByteArray& touchIcon = "icons/icon-192.png") {
  return "<!doctype html><html><head>\n<link rel=\"icon\" href=\"favicon.png\">\n"
         "<link rel=\"apple-touch-icon\" href=\"" +
         touchIcon +
         "\">\n<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
         "<link rel=\"apple-touch-startup-image\" media=\"(device-width: 20px) and "
         "(device-height: 40px) and (-webkit-device-pixel-ratio: 2) and (orientation: "
         "portrait)\" href=\"startup.png\">\n</head></html>\n";
}

// A Tauri project with its mobile builds, a page and a manifest, every rule satisfied.
void WriteSoundProject(const QDir& dir) {
  const auto at = [&](const QString& path) { return dir.filePath(path); };
  Write(at("src-tauri/tauri.conf.json"),
        "{\"bundle\": {\"icon\": [\"icons/32x32.png\", \"icons/icon.ico\", "
        "\"icons/icon.icns\"]}}\n");
  Picture(at("src-tauri/icons/32x32.png"), 32);
  Write(at("src-tauri/icons/icon.ico"), Ico({16, 32, 48, 256}));
  Write(at("src-tauri/icons/icon.icns"),
        Icns({"icp4", "ic11", "icp5", "ic12", "ic07", "ic13", "ic08", "ic14", "ic09", "ic10"}));
  // Android
  const QString android = QString::fromLatin1(kAndroid);
  Write(at("src-tauri/gen/android/app/build.gradle.kts"),
        "plugins { id(\"com.android.application\") }\n");
  Write(at(android + "AndroidManifest.xml"), Manifest());
  const std::pair<const char*, int> densities[] = {
      {"mdpi", 1}, {"hdpi", 0}, {"xhdpi", 2}, {"xxhdpi", 3}, {"xxxhdpi", 4}};
  for (const auto& [name, scale] : densities) {
    const double s = scale == 0 ? 1.5 : scale;
    const QString folder = android + "res/mipmap-" + QString::fromLatin1(name) + "/";
    Picture(at(folder + "ic_launcher.png"), int(48 * s));
    Picture(at(folder + "ic_launcher_round.png"), int(48 * s));
    Picture(at(folder + "ic_launcher_foreground.png"), int(108 * s), 0.5);
  }
  Write(at(android + "res/mipmap-anydpi-v26/ic_launcher.xml"), Adaptive(true, true));
  Write(at(android + "res/mipmap-anydpi-v26/ic_launcher_round.xml"), Adaptive(true, true));
  Write(at(android + "res/values/themes.xml"),
        "<resources><style name=\"Theme.App\" parent=\"Theme.Material3\"/>"
        "<style name=\"Theme.App.Starting\" parent=\"Theme.SplashScreen\"><item "
        "name=\"windowSplashScreenAnimatedIcon\">@drawable/splash_icon</item></style>"
        "</resources>\n");
  Picture(at(android + "res/drawable-xxxhdpi/splash_icon.png"), 288, 0.5);
  Picture(at(android + "ic_launcher-playstore.png"), 512);
  // iOS
  const QString apple = QString::fromLatin1(kApple);
  Write(at(apple + "app.xcodeproj/project.pbxproj"), "{ INFOPLIST_FILE = app_iOS/Info.plist; }");
  Write(at(apple + "app_iOS/Info.plist"),
        "<plist><dict><key>UILaunchStoryboardName</key><string>LaunchScreen</string></dict>"
        "</plist>\n");
  Write(at(apple + "app_iOS/LaunchScreen.storyboard"),
        "<document><scenes><scene><objects><imageView image=\"Splash\"/></objects></scene>"
        "</scenes><resources><image name=\"Splash\" width=\"100\" height=\"100\"/><image "
        "name=\"xmark\" catalog=\"system\"/></resources></document>\n");
  const QString iconSet = QString::fromLatin1(kIconSet);
  Write(at(iconSet + "Contents.json"), kSoundIconSet);
  Picture(at(iconSet + "icon-120.png"), 120);
  Picture(at(iconSet + "icon-1024.png"), 1024, 0.5, true);
  Write(at(apple + "Assets.xcassets/Splash.imageset/Contents.json"),
        "{\"images\": [{\"idiom\": \"universal\", \"filename\": \"splash.png\"}]}\n");
  Picture(at(apple + "Assets.xcassets/Splash.imageset/splash.png"), 100);
  // Web
  Write(at("index.html"), IndexHtml());
  Picture(at("favicon.png"), 32);
  Rect(at("startup.png"), 40, 80);
  Write(at("manifest.webmanifest"), WebManifest(kSoundIcons));
  Picture(at("icons/icon-192.png"), 192);
  Picture(at("public/icons/icon-512.png"), 512);
  Picture(at("icons/maskable.png"), 192, 0.5, true, QColor(0xF0, 0xE0, 0xA0));
}

class ProjectCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FSound = new QTemporaryDir;
    WriteSoundProject(QDir(FSound->path()));
  }
  static void TearDownTestSuite() {
    delete FSound;
    FSound = nullptr;
  }
  static QTemporaryDir* FSound;
};
QTemporaryDir* ProjectCheck::FSound = nullptr;

QString Lines(const std::vector<TFinding>& findings) {
  QStringList lines;
  for (const TFinding& f : findings) lines << FindingLine(f, f.Path);
  return lines.join(u'\n');
}

TEST_F(ProjectCheck, SoundProjectHasNoFinding) {
  const TProjectMap map = MapProject(FSound->path());
  ASSERT_EQ(map.Layout, TProjectLayout::Tauri);
  ASSERT_TRUE(map.Android && map.Ios && map.Web && map.Tauri) << map.Describe().toStdString();
  const auto findings = CheckProject(map);
  EXPECT_TRUE(findings.empty()) << Lines(findings).toStdString();
}

// One fault per rule, made in a copy of the sound project: the rule reports it at the file
// where it lies, and no other rule says anything.
TEST_F(ProjectCheck, EachRuleFindsItsFault) {
  using TBreak = std::function<void(const QDir&)>;
  const QString android = QString::fromLatin1(kAndroid), apple = QString::fromLatin1(kApple),
                iconSet = QString::fromLatin1(kIconSet);
  struct Case {
    const char* rule;
    QString path;
    TBreak fault;
    const char* says = "";
  };
  const Case cases[] = {
      {"project-readable", android + "AndroidManifest.xml",
       [&](const QDir& d) { Write(d.filePath(android + "AndroidManifest.xml"), "<manifest>"); }},
      {"ios-icon-files", iconSet + "icon-120.png",
       [&](const QDir& d) { QFile::remove(d.filePath(iconSet + "icon-120.png")); }},
      {"ios-icon-files", iconSet + "Contents.json",
       [&](const QDir& d) {
         Write(d.filePath(iconSet + "Contents.json"),
               IconSetJson("{\"idiom\": \"iphone\", \"scale\": \"2x\", \"size\": \"60x60\"},"
                           "{\"idiom\": \"ios-marketing\", \"size\": \"1024x1024\"}"));
       },
       "lists 2 sizes and holds no picture"},
      {"ios-icon-size", iconSet + "icon-120.png",
       [&](const QDir& d) { Picture(d.filePath(iconSet + "icon-120.png"), 114); },
       "114 x 114 px where 60x60@2x iphone asks for 120 x 120"},
      {"ios-store-icon-alpha", iconSet + "icon-1024.png",
       [&](const QDir& d) { Picture(d.filePath(iconSet + "icon-1024.png"), 1024, 0.5); }},
      // The single-size form: a universal 1024 is the store's icon.
      {"ios-store-icon-alpha", iconSet + "icon-1024.png",
       [&](const QDir& d) {
         Write(d.filePath(iconSet + "Contents.json"),
               IconSetJson("{\"filename\": \"icon-1024.png\", \"idiom\": \"universal\", "
                           "\"platform\": \"ios\", \"size\": \"1024x1024\"}"));
         Picture(d.filePath(iconSet + "icon-1024.png"), 1024, 0.5);
       }},
      {"ios-appearances", iconSet + "Contents.json",
       [&](const QDir& d) {
         Write(d.filePath(iconSet + "Contents.json"),
               QByteArray(kSoundIconSet).replace("\"dark\"", "\"sepia\""));
       },
       "not luminosity:sepia"},
      {"ios-launch-screen", apple + "app_iOS/Info.plist",
       [&](const QDir& d) {
         QFile::remove(d.filePath(apple + "app_iOS/LaunchScreen.storyboard"));
       }},
      {"ios-launch-images", apple + "app_iOS/LaunchScreen.storyboard",
       [&](const QDir& d) {
         QDir(d.filePath(apple + "Assets.xcassets/Splash.imageset")).removeRecursively();
       },
       "the image Splash"},
      {"android-icon-resolves", android + "AndroidManifest.xml",
       [&](const QDir& d) {
         Write(d.filePath(android + "AndroidManifest.xml"), Manifest("@mipmap/ic_missing"));
       }},
      {"android-densities", android + "res",
       [&](const QDir& d) {
         QFile::remove(d.filePath(android + "res/mipmap-hdpi/ic_launcher.png"));
       },
       "@mipmap/ic_launcher has no picture for hdpi (72 px)"},
      {"android-densities", android + "res/mipmap-xhdpi/ic_launcher_foreground.png",
       [&](const QDir& d) {
         Picture(d.filePath(android + "res/mipmap-xhdpi/ic_launcher_foreground.png"), 96);
       },
       "where xhdpi asks for 216 x 216"},
      {"android-adaptive-layers", android + "res/mipmap-anydpi-v26/ic_launcher_round.xml",
       [&](const QDir& d) {
         Write(d.filePath(android + "res/mipmap-anydpi-v26/ic_launcher_round.xml"),
               Adaptive(true, false));
       },
       "no <monochrome>"},
      {"android-adaptive-layers", android + "res/mipmap-anydpi-v26/ic_launcher.xml",
       [&](const QDir& d) {
         Write(d.filePath(android + "res/mipmap-anydpi-v26/ic_launcher.xml"),
               Adaptive(false, true));
       },
       "no <background>"},
      {"android-safe-zone", android + "res/mipmap-xxxhdpi/ic_launcher_foreground.png",
       [&](const QDir& d) {
         Picture(d.filePath(android + "res/mipmap-xxxhdpi/ic_launcher_foreground.png"), 432, 0.9);
       },
       "Android circle"},
      {"android-splash-icon", android + "res/drawable-xxxhdpi/splash_icon.png",
       [&](const QDir& d) {
         Picture(d.filePath(android + "res/drawable-xxxhdpi/splash_icon.png"), 288, 0.9);
       }},
      {"android-play-icon", android + "ic_launcher-playstore.png",
       [&](const QDir& d) { Picture(d.filePath(android + "ic_launcher-playstore.png"), 500); }},
      {"web-manifest-icons", "manifest.webmanifest",
       [&](const QDir& d) {
         Write(d.filePath("manifest.webmanifest"),
               WebManifest(QByteArray(kSoundIcons).replace("icon-192.png", "gone.png")));
       },
       "icons/gone.png"},
      {"web-icon-sizes", "icons/icon-192.png",
       [&](const QDir& d) { Picture(d.filePath("icons/icon-192.png"), 180); }},
      {"web-install-sizes", "manifest.webmanifest",
       [&](const QDir& d) {
         Write(d.filePath("manifest.webmanifest"),
               WebManifest(QByteArray(kSoundIcons).replace("\"any\"", "\"monochrome\"")));
       },
       "no 512x512 icon"},
      {"web-maskable-zone", "icons/maskable.png",
       [&](const QDir& d) {
         Picture(d.filePath("icons/maskable.png"), 192, 0.98, true, QColor(0xF0, 0xE0, 0xA0));
       },
       "Web maskable"},
      {"web-icon-purpose", "manifest.webmanifest",
       [&](const QDir& d) {
         Write(d.filePath("manifest.webmanifest"),
               WebManifest(QByteArray(kSoundIcons).replace("\"maskable\"", "\"maskable badge\"")));
       },
       "\"badge\""},
      {"web-page-links", "index.html",
       [&](const QDir& d) { Write(d.filePath("index.html"), IndexHtml("/touch.png")); },
       "apple-touch-icon"},
      {"web-startup-images", "startup.png",
       [&](const QDir& d) { Rect(d.filePath("startup.png"), 80, 40); }, "asks for 40 x 80"},
      {"desktop-listed-files", "src-tauri/tauri.conf.json",
       [&](const QDir& d) {
         Write(d.filePath("src-tauri/tauri.conf.json"),
               "{\"bundle\": {\"icon\": [\"icons/32x32.png\", \"icons/128x128.png\", "
               "\"icons/icon.ico\", \"icons/icon.icns\"]}}\n");
       },
       "icons/128x128.png"},
      {"desktop-ico-sizes", "src-tauri/icons/icon.ico",
       [&](const QDir& d) {
         Write(d.filePath("src-tauri/icons/icon.ico"), Ico({16, 32, 256}));
       },
       "no 48 px"},
      {"desktop-icns-sizes", "src-tauri/icons/icon.icns",
       [&](const QDir& d) {
         Write(d.filePath("src-tauri/icons/icon.icns"),
               Icns({"icp4", "ic11", "icp5", "ic12", "ic07", "ic13", "ic08", "ic14", "ic09"}));
       },
       "512@2x"},
      // A WebP icon is not this rule's business; a .png that is none is.
      {"picture-decodes", "icons/icon-192.png",
       [&](const QDir& d) {
         Write(d.filePath("manifest.webmanifest"),
               WebManifest(kSoundIcons + ",{\"src\": \"icons/extra.webp\", \"sizes\": \"64x64\"}"));
         Write(d.filePath("icons/extra.webp"), "RIFF\0\0\0\0WEBP");
         Write(d.filePath("icons/icon-192.png"), "GIF89a");
       },
       "not a PNG file"},
      {"picture-decodes", iconSet + "icon-120.png",
       [&](const QDir& d) {
         QFile file(d.filePath(iconSet + "icon-120.png"));
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.resize(file.size() / 2);
       }},
  };
  // Every rule but the Expo one (below) has a case.
  std::set<QString> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    covered.insert(QString::fromLatin1(c.rule));
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTree(FSound->path(), dir.path()));
    c.fault(QDir(dir.path()));
    const auto findings = CheckProject(MapProject(dir.path()));
    EXPECT_EQ(findings.size(), 1u) << Lines(findings).toStdString();
    if (findings.size() != 1) continue;
    EXPECT_EQ(findings[0].Rule, c.rule);
    EXPECT_EQ(findings[0].Path, c.path);
    EXPECT_TRUE(findings[0].Message.contains(QString::fromLatin1(c.says)))
        << findings[0].Message.toStdString();
    const bool error =
        std::find_if(CheckRules().begin(), CheckRules().end(), [&](const TCheckRule& r) {
          return r.Name == c.rule;
        })->Severity == TCheckSeverity::Error;
    EXPECT_EQ(HasError(findings), error);
  }
  for (const TCheckRule& rule : CheckRules())
    if (rule.Platform != u"Expo") {
      EXPECT_TRUE(covered.count(rule.Name)) << rule.Name.toStdString();
    }
}

TEST(ProjectCheckExpo, NamesMissingAssets) {
  QTemporaryDir dir;
  Write(dir.filePath("app.json"),
        "{\"expo\": {\"icon\": \"./assets/icon.png\", \"android\": {\"adaptiveIcon\": "
        "{\"foregroundImage\": \"./assets/fg.png\"}}}}\n");
  Picture(dir.filePath("assets/icon.png"), 64, 0.5, true);
  Picture(dir.filePath("assets/fg.png"), 108, 0.5);
  EXPECT_TRUE(CheckProject(MapProject(dir.path())).empty());
  QFile::remove(dir.filePath("assets/icon.png"));
  Picture(dir.filePath("assets/fg.png"), 108, 0.95);
  const auto findings = CheckProject(MapProject(dir.path()));
  ASSERT_EQ(findings.size(), 2u) << Lines(findings).toStdString();
  EXPECT_EQ(findings[0].Rule, "android-safe-zone");
  EXPECT_EQ(findings[0].Path, "assets/fg.png");
  EXPECT_EQ(findings[1].Rule, "expo-listed-files");
  EXPECT_EQ(findings[1].Path, "app.json");
  EXPECT_EQ(findings[1].Message, "expo.icon names ./assets/icon.png, which is missing");
}

// The templates as their frameworks publish them: React Native's icon set lists nine sizes
// and holds no picture; Capacitor's adaptive foreground has lines the launchers cut; Expo's
// assets are sound.
TEST(ProjectCheckTemplates, GiveTheirRealState) {
  const auto rn = CheckProject(MapProject(Project("react-native")));
  ASSERT_EQ(rn.size(), 1u) << Lines(rn).toStdString();
  EXPECT_EQ(rn[0].Rule, "ios-icon-files");
  EXPECT_EQ(rn[0].Path, "ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json");
  EXPECT_TRUE(rn[0].Message.startsWith("the icon set lists 9 sizes and holds no picture"));
  EXPECT_TRUE(HasError(rn));

  const auto capacitor = CheckProject(MapProject(Project("capacitor")));
  ASSERT_EQ(capacitor.size(), 1u) << Lines(capacitor).toStdString();
  EXPECT_EQ(capacitor[0].Rule, "android-safe-zone");
  EXPECT_EQ(capacitor[0].Path,
            "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png");
  EXPECT_FALSE(HasError(capacitor));

  const auto expo = CheckProject(MapProject(Project("expo-blank")));
  EXPECT_TRUE(expo.empty()) << Lines(expo).toStdString();
}

TEST(ProjectCheckOutput, LinesSummaryAndJson) {
  const TProjectMap map = MapProject(Project("react-native"));
  const std::vector<TFinding> findings = {
      {"a/b.png", TCheckSeverity::Error, "wrong", "rule-one"},
      {".", TCheckSeverity::Warning, "odd \"x\"", "rule-two"},
  };
  EXPECT_EQ(FindingLine(findings[0], PrefixedPath("app/", findings[0].Path)),
            "app/a/b.png: error: wrong (rule-one)");
  EXPECT_EQ(PrefixedPath("app", "."), "app");
  EXPECT_EQ(PrefixedPath(".", "a"), "a");
  EXPECT_EQ(CheckSummary(map, findings), "React Native project: 1 error, 1 warning");
  EXPECT_EQ(CheckSummary(map, {}), "React Native project: no findings");
  const QJsonArray array = QJsonDocument::fromJson(FindingsJson(findings, "app")).array();
  ASSERT_EQ(array.size(), 2);
  EXPECT_EQ(array[1].toObject(), (QJsonObject{{"path", "app"},
                                              {"severity", "warning"},
                                              {"message", "odd \"x\""},
                                              {"rule", "rule-two"}}));
}

// The read-me's table names each rule with its platform and severity, once.
TEST(ProjectCheckRules, ListedInTheReadme) {
  QFile readme(QStringLiteral(VANTELO_README));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  std::set<QString> names;
  for (const TCheckRule& rule : CheckRules()) {
    EXPECT_TRUE(names.insert(rule.Name).second) << rule.Name.toStdString();
    const QString row = QStringLiteral("| `%1` | %2 | %3 |")
                            .arg(rule.Name, rule.Platform, SeverityName(rule.Severity));
    EXPECT_EQ(text.count(row), 1) << row.toStdString();
  }
}

// A rule that says an export into the project mends it holds to it: after an apply into each
// app project, no finding of such a rule is left.
TEST(ProjectCheckRules, AnExportMendsWhatItsRulesSay) {
  const QString pictures = QStringLiteral(VANTELO_PICTURES "/");
  TIconProject project;
  project.Source = pictures + QStringLiteral("icon_sample.png");
  project.Foreground = pictures + QStringLiteral("splash_sample.png");
  project.SplashSource = pictures + QStringLiteral("splash_sample.png");
  project.Targets = {TExportTarget::Splash};
  const TSourceLoader load = [](const QString& fileName) -> std::unique_ptr<TObject> {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile(fileName);
    return bitmap;
  };
  int mended = 0;
  for (const char* fixture : {"react-native", "capacitor", "expo-blank", "flutter", "tauri",
                              "web-app", "xcode-native", "android-native"}) {
    SCOPED_TRACE(fixture);
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTree(QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(fixture),
                         dir.path()));
    const TProjectMap map = MapProject(dir.path());
    for (const TFinding& f : CheckProject(map)) mended += f.ExportMends;
    ApplyProject(ReconcilePlan(map, PlanProjectExport(project, map, load, {}), {}), {});
    for (const TFinding& f : CheckProject(MapProject(dir.path())))
      EXPECT_FALSE(f.ExportMends) << FindingLine(f, f.Path).toStdString();
  }
  EXPECT_GT(mended, 0);
}

}  // namespace
