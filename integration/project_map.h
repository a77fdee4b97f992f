#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/core/exception.h"

// What an app project folder is, found from its marker files: the parts that hold icons and
// launch screens (an Android app module, Xcode projects, a web app, a Tauri or Flutter desktop
// folder, an Expo app.json) and the layout that combines them. Mapping reads a few small text
// files and writes nothing; the exports into the project and the checks of its icons both
// start from the map.
//
// Paths in a map are relative to its root, '/'-separated, without a leading "./" ("." is the
// root itself); an empty path is a file or folder the project does not have.

// A folder that is none of the kinds (or an override that names no such part). The message is
// the one line the command prints: the folder, and what was looked for. Raised before any
// file is written.
class ENotAnAppProject : public Exception {
 public:
  using Exception::Exception;
};

// The layout that combines the parts: the framework, or a lone native or web project.
enum class TProjectLayout { Android, Xcode, Web, ReactNative, Capacitor, Flutter, Tauri, Expo };

// A resource that a manifest names: "@mipmap/ic_launcher" is Type "mipmap", Name "ic_launcher".
struct TResourceRef {
  QString Type;
  QString Name;

  bool IsEmpty() const { return Name.isEmpty(); }
  QString Text() const;  // "@mipmap/ic_launcher", or empty
  friend bool operator==(const TResourceRef&, const TResourceRef&) = default;
};

// An Android app module: the folder with the Gradle build file, the source set whose res/
// receives the pictures (src/main, or a flavour's with --android app/src/free), and what the
// manifest names.
struct TAndroidPart {
  QString Module;            // "android/app"
  QString SourceSet;         // "android/app/src/main"
  QString Manifest;          // the source set's AndroidManifest.xml, or src/main's for a flavour
  QString Res;               // the source set's res/ (it may not exist yet for a flavour)
  TResourceRef Icon;         // <application android:icon>
  TResourceRef RoundIcon;    // <application android:roundIcon>
  QString ApplicationTheme;  // style name of <application android:theme>, "AppTheme"
  // The style the launcher activity starts with: its own android:theme, else the
  // application's. Empty when neither names one.
  QString LauncherTheme;
  // Why the manifest could not be read (it does not parse, or is missing); empty when it was.
  // The part is still mapped, so that a report can name it.
  QString Problem;
};

// An Xcode project and the app target's asset catalog.
struct TXcodePart {
  bool Mac = false;              // a macOS app (Flutter's macos/Runner), otherwise iOS
  QString Dir;                   // the target's folder, holding its catalog: "ios/HelloWorld"
  QString Project;               // "ios/HelloWorld.xcodeproj"
  QString IconSetName;           // ASSETCATALOG_COMPILER_APPICON_NAME, "AppIcon" when not set
  QString AssetCatalog;          // "ios/HelloWorld/Images.xcassets"; empty when there is none
  QString IconSet;               // AssetCatalog + "/AppIcon.appiconset" (it may not exist yet)
  QString InfoPlist;             // INFOPLIST_FILE, resolved; empty when not found
  QString LaunchStoryboardName;  // UILaunchStoryboardName from Info.plist, "LaunchScreen"
  QString LaunchStoryboard;      // the storyboard file of that name, when found
  // Info.plist's UILaunchScreen dictionary, the launch screen without a storyboard: whether it
  // is there, and the image set its UIImageName names (empty when it names none).
  bool HasLaunchScreenKey = false;
  QString LaunchScreenImage;
  QString Problem;  // as TAndroidPart::Problem, for the project or its plist
};

// A web app: its manifest and its page, either of which may be missing (not both).
struct TWebPart {
  QString Dir;        // "public"; "." for the root
  QString Manifest;   // "public/manifest.webmanifest"
  QString IndexHtml;  // "public/index.html"
};

// A Tauri app: its config, the icons folder beside it and the file names the config lists.
struct TTauriPart {
  QString Config;           // "src-tauri/tauri.conf.json" (or .json5, Tauri.toml)
  QString IconsDir;         // "src-tauri/icons"
  QStringList BundleIcons;  // bundle.icon, relative to the map's root; empty when not JSON
};

// An Expo app: app.json (the "expo" object) and the assets folder beside it.
struct TExpoPart {
  QString AppJson;    // "app.json"
  QString AssetsDir;  // "assets"
};

// Parts named by the user where the layout is not the usual one: relative to the project
// folder or absolute. --android takes a module or a flavour's source set, --ios a folder
// holding an Xcode project (or the .xcodeproj), --web the folder of the page and manifest.
struct TMapOverrides {
  QString Android;
  QString Ios;
  QString Web;
};

struct TProjectMap {
  QString Root;  // absolute, cleaned
  TProjectLayout Layout = TProjectLayout::Android;
  QString LayoutConfig;  // the file that told the layout: "capacitor.config.json", "pubspec.yaml"

  std::optional<TAndroidPart> Android;
  std::optional<TXcodePart> Ios;
  std::optional<TXcodePart> Mac;
  std::optional<TWebPart> Web;
  std::optional<TTauriPart> Tauri;
  std::optional<TExpoPart> Expo;
  QString WindowsResources;  // Flutter's windows/runner/resources (app_icon.ico)

  // One line for the user, the kind and then each part: "React Native project: android/app
  // (Android), ios/HelloWorld (iOS, icon set AppIcon)".
  QString Describe() const;
  // A map path made absolute.
  QString Absolute(const QString& relative) const;
  // Each part's problem, prefixed by the part: "android/app: AndroidManifest.xml ...".
  QStringList Problems() const;
};

// The layout's name as Describe() starts it: "React Native project", "Web app".
QString LayoutName(TProjectLayout layout);

// Maps appDir. Raises ENotAnAppProject when it is not a folder, is none of the kinds, or an
// override names no such part.
TProjectMap MapProject(const QString& appDir, const TMapOverrides& overrides = {});

// The file path a page's link names: each "%XX" decoded as a browser does ("my%20icons/" is
// the folder "my icons"); a '%' that starts no such escape stays a '%'.
QString LinkPath(const QString& href);
