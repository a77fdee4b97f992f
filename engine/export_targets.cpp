#include "engine/export_targets.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>
#include <span>

#include "engine/icon_bundle.h"
#include "engine/icon_files.h"
#include "engine/macos_icons.h"
#include "engine/startup_screens.h"
#include "engine/windows_tiles.h"
#include "platform/reader/color_names.h"

namespace {

// --- iOS: an asset catalog's app icon set ---------------------------------------------------
// Current Xcode writes a set in one of two forms, never both at once: the single size, one
// 1024 px picture per appearance from which Xcode makes every other size at build time, and
// "All Sizes", each size and scale of the list below for each appearance. Both name their
// entries "universal" / "ios"; the 1024 px entry has no scale.
struct TIosSize {
  const char* Points;
  int Scales[2];  // 0 where there is no second
};
// As Xcode 14 and later list them for All Sizes.
constexpr TIosSize kIosAllSizes[] = {
    {"20", {2, 3}}, {"29", {2, 3}}, {"38", {2, 3}}, {"40", {2, 3}},   {"60", {2, 3}},
    {"64", {2, 3}}, {"68", {2, 0}}, {"76", {2, 0}}, {"83.5", {2, 0}},
};
constexpr int kIosUniversal = 1024;
const QString kIosFolder = QStringLiteral("AppIcon.appiconset/");

// The appearances beside the default icon: the catalog's name for each and how its picture is
// made. Tinted icons keep their transparency, and dark ones without a dark background colour:
// the system draws what is behind them.
struct TIosAppearance {
  const char* Value;  // as the catalog names it; empty for the default
  TIconLook Look;
  bool TTargetOptions::*Wanted;  // null for the default, always written
};
constexpr TIosAppearance kIosAppearances[] = {
    {"", TIconLook::Opaque, nullptr},
    {"dark", TIconLook::Dark, &TTargetOptions::IosDark},
    {"tinted", TIconLook::Tinted, &TTargetOptions::IosTinted},
};

// One file per pixel size and appearance, shared by the entries of that size, as the catalog
// allows.
QString IosFileName(int pixels, const TIosAppearance& appearance) {
  return QStringLiteral("AppIcon-%1%2.png")
      .arg(pixels)
      .arg(*appearance.Value ? u'-' + QLatin1String(appearance.Value) : QString());
}

std::vector<TPlannedFile> PlanIos(const TTargetOptions& options) {
  // Each entry: points, scale (0 for the 1024 px one) and pixels.
  struct TEntry {
    QString Points;
    int Scale;
    int Pixels;
  };
  std::vector<TEntry> entries;
  if (options.IosAllSizes)
    for (const TIosSize& size : kIosAllSizes)
      for (int scale : size.Scales)
        if (scale > 0)
          entries.push_back(
              {QString::fromLatin1(size.Points), scale,
               int(std::lround(QString::fromLatin1(size.Points).toDouble() * scale))});
  entries.push_back({QString::number(kIosUniversal), 0, kIosUniversal});

  std::vector<TPlannedFile> files;
  std::vector<TAppIconSlot> appSlots;
  std::set<QString> written;
  for (const TEntry& entry : entries)
    for (const TIosAppearance& a : kIosAppearances) {
      if (a.Wanted && !(options.*a.Wanted)) continue;
      const QString name = IosFileName(entry.Pixels, a);
      appSlots.push_back({QStringLiteral("universal"), QStringLiteral("ios"), entry.Points,
                          entry.Scale, name, QString::fromLatin1(a.Value)});
      if (written.insert(name).second)
        files.push_back({kIosFolder + name, TFileKind::Png, {{entry.Pixels, a.Look, {}}}});
    }
  files.push_back({kIosFolder + QStringLiteral("Contents.json"),
                   TFileKind::Text,
                   {},
                   AppIconContentsJson(appSlots)});
  PlanIconBundle(options, files);
  return files;
}

// --- Android: launcher icons per density, the adaptive icon, the store icon ------------------
struct TDensity {
  const char* Name;
  int Percent;  // of mdpi
};
constexpr TDensity kDensities[] = {
    {"mdpi", 100}, {"hdpi", 150}, {"xhdpi", 200}, {"xxhdpi", 300}, {"xxxhdpi", 400},
};
constexpr int kLauncherDp = 48;  // the legacy launcher icon
constexpr int kAdaptiveDp = int(TPlatformZones::AdaptiveLayer);
constexpr int kStoreIcon = 512;

std::vector<TPlannedFile> PlanAndroid(const TTargetOptions& options) {
  std::vector<TPlannedFile> files;
  const auto png = [&files](const QString& path, int size, TIconLook look) {
    files.push_back({path, TFileKind::Png, {{size, look, {}}}});
  };
  for (const TDensity& d : kDensities) {
    const QString dir = QStringLiteral("res/mipmap-%1/").arg(QLatin1String(d.Name));
    const int launcher = kLauncherDp * d.Percent / 100, layer = kAdaptiveDp * d.Percent / 100;
    png(dir + QStringLiteral("ic_launcher.png"), launcher, TIconLook::Legacy);
    png(dir + QStringLiteral("ic_launcher_round.png"), launcher, TIconLook::LegacyRound);
    png(dir + QStringLiteral("ic_launcher_foreground.png"), layer, TIconLook::Foreground);
    if (options.BackgroundPicture)
      png(dir + QStringLiteral("ic_launcher_background.png"), layer, TIconLook::Background);
    if (options.Monochrome)
      png(dir + QStringLiteral("ic_launcher_monochrome.png"), layer, TIconLook::Monochrome);
  }
  // Beside res/, where the store listing's icon is kept: full bleed, the store masks it.
  // The store asks for a 32-bit PNG.
  files.push_back({QStringLiteral("ic_launcher-playstore.png"),
                   TFileKind::Png,
                   {{kStoreIcon, TIconLook::Legacy, {}}},
                   {},
                   {},
                   true});

  QString background = QStringLiteral("@mipmap/ic_launcher_background");
  if (!options.BackgroundPicture) {
    background = QStringLiteral("@color/ic_launcher_background");
    files.push_back(
        {QStringLiteral("res/values/ic_launcher_background.xml"),
         TFileKind::Text,
         {},
         ColorResourceXml(QStringLiteral("ic_launcher_background"), options.Background)});
  }
  const QByteArray adaptive = AdaptiveIconXml(
      background, QStringLiteral("@mipmap/ic_launcher_foreground"),
      options.Monochrome ? QStringLiteral("@mipmap/ic_launcher_monochrome") : QString());
  for (const QString& name : {QStringLiteral("ic_launcher"), QStringLiteral("ic_launcher_round")})
    files.push_back({QStringLiteral("res/mipmap-anydpi-v26/") + name + QStringLiteral(".xml"),
                     TFileKind::Text,
                     {},
                     adaptive});
  return files;
}

// --- Web: favicon, home-screen and manifest icons -------------------------------------------
struct TWebIcon {
  const char* Name;
  int Size;
  TIconLook Look;
  const char* ManifestPurpose;  // null: not in the manifest
};
constexpr int kFaviconSizes[] = {16, 32, 48};
constexpr TWebIcon kWebIcons[] = {
    {"apple-touch-icon.png", 180, TIconLook::Opaque, nullptr},
    {"icon-192.png", 192, TIconLook::Plain, ""},
    {"icon-512.png", 512, TIconLook::Plain, ""},
    {"icon-maskable-512.png", 512, TIconLook::Maskable, "maskable"},
};

std::vector<TPlannedFile> PlanWeb() {
  std::vector<TPlannedFile> files;
  TPlannedFile favicon{QStringLiteral("favicon.ico"), TFileKind::Ico, {}, {}, {}};
  for (int size : kFaviconSizes) favicon.Pictures.push_back({size, TIconLook::Plain, {}});
  files.push_back(favicon);
  std::vector<TManifestIcon> manifest;
  for (const TWebIcon& icon : kWebIcons) {
    files.push_back({QString::fromLatin1(icon.Name), TFileKind::Png, {{icon.Size, icon.Look, {}}}});
    if (icon.ManifestPurpose)
      manifest.push_back(
          {QString::fromLatin1(icon.Name), icon.Size, QString::fromLatin1(icon.ManifestPurpose)});
  }
  files.push_back(
      {QStringLiteral("manifest-icons.json"), TFileKind::Text, {}, ManifestIconsJson(manifest)});
  return files;
}

// --- Desktop: Windows icon, macOS icon, freedesktop hicolor tree ----------------------------
constexpr int kIcoSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 256};
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

std::vector<TPlannedFile> PlanDesktop(const TTargetOptions& options) {
  std::vector<TPlannedFile> files;
  // Given layers, the desktop gets a tile of them; otherwise the source as it is.
  const TIconLook look = options.ForegroundLayer ? TIconLook::Tile : TIconLook::Plain;
  TPlannedFile ico{options.Name + QStringLiteral(".ico"), TFileKind::Ico, {}, {}, {}};
  for (int size : kIcoSizes) ico.Pictures.push_back({size, look, {}});
  files.push_back(ico);
  TPlannedFile icns{options.Name + QStringLiteral(".icns"), TFileKind::Icns, {}, {}, {}};
  for (const TIcnsSlot& entry : IcnsSlots())
    icns.Pictures.push_back({entry.Size, look, QByteArray(entry.Type)});
  files.push_back(icns);
  for (int size : kHicolorSizes)
    files.push_back(
        {QStringLiteral("hicolor/%1x%1/apps/").arg(size) + options.Name + QStringLiteral(".png"),
         TFileKind::Png,
         {{size, look, {}}}});
  // The scalable icon is the source's own file, so a tile of layers has none.
  if (!options.ScalableSource.isEmpty() && !options.ForegroundLayer)
    files.push_back(
        {QStringLiteral("hicolor/scalable/apps/") + options.Name + QStringLiteral(".svg"),
         TFileKind::Copy,
         {},
         {},
         options.ScalableSource});
  return files;
}

// --- Launch screens: iOS, Android and web, each in its platform's folder --------------------

// iOS: an image set and a colour set for the asset catalog, and the storyboard showing them.
// A logo is 192 points square, the size Android's launch icon shows (its 192 dp circle); a
// covering picture is a square as large as the longest side of the idiom's screens, so that
// filling the screen never enlarges it.
struct TSplashImage {
  const char* Idiom;
  int Points;
  int Scale;
};
constexpr int kSplashLogoPoints = int(TPlatformZones::SplashCircle);
constexpr TSplashImage kSplashLogoImages[] = {
    {"universal", kSplashLogoPoints, 1},
    {"universal", kSplashLogoPoints, 2},
    {"universal", kSplashLogoPoints, 3},
};
constexpr TSplashImage kSplashCoverImages[] = {
    {"iphone", 956, 2},
    {"iphone", 956, 3},
    {"ipad", 1376, 2},
};
const QString kIosSplash = QStringLiteral("Splash");
const QString kIosSplashColor = QStringLiteral("SplashBackground");

void PlanIosSplash(const TTargetOptions& options, std::vector<TPlannedFile>& files) {
  const bool cover = options.SplashFill == TSplashFill::Cover;
  const QString folder = QStringLiteral("ios/") + kIosSplash + QStringLiteral(".imageset/");
  std::vector<TImageSetEntry> entries;
  for (bool dark : {false, true}) {
    if (dark && !options.SplashDarkPicture) continue;  // the light picture serves both
    for (const TSplashImage& image : cover ? std::span<const TSplashImage>(kSplashCoverImages)
                                           : std::span<const TSplashImage>(kSplashLogoImages)) {
      QString name = kIosSplash;
      if (cover) name += u'-' + QLatin1String(image.Idiom);
      if (dark) name += QStringLiteral("-dark");
      if (image.Scale > 1) name += QStringLiteral("@%1x").arg(image.Scale);
      name += QStringLiteral(".png");
      const int pixels = image.Points * image.Scale;
      TIconPicture picture{pixels, TIconLook::SplashImage, {}};
      picture.Dark = dark;
      files.push_back({folder + name, TFileKind::Png, {picture}});
      entries.push_back({QString::fromLatin1(image.Idiom), image.Scale, name, dark});
    }
  }
  files.push_back({folder + QStringLiteral("Contents.json"),
                   TFileKind::Text,
                   {},
                   ImageSetContentsJson(entries)});
  files.push_back(
      {QStringLiteral("ios/") + kIosSplashColor + QStringLiteral(".colorset/Contents.json"),
       TFileKind::Text,
       {},
       ColorSetContentsJson(options.SplashBackground, options.SplashDarkBackground)});
  const int points =
      cover ? kSplashCoverImages[std::size(kSplashCoverImages) - 1].Points : kSplashLogoPoints;
  files.push_back({QStringLiteral("ios/LaunchScreen.storyboard"),
                   TFileKind::Text,
                   {},
                   LaunchStoryboard(kIosSplash, QSize(points, points), kIosSplashColor,
                                    options.SplashBackground, cover)});
}

// Android: the launch icon of Android 12 and later, 288 dp with its ink inside the 192 dp
// circle that the system keeps, and the same picture centred on the colour for earlier
// versions, whose window background is a layer list. The light and dark resources have names of
// their own; the -night folders pick the dark ones.
constexpr int kSplashIconDp = int(TPlatformZones::SplashIcon);
const QString kLaunchTheme = QStringLiteral("Theme.App.Launch");

void PlanAndroidSplash(const TTargetOptions& options, std::vector<TPlannedFile>& files) {
  const QString res = QStringLiteral("android/res/");
  for (bool dark : {false, true}) {
    if (dark && !options.SplashDarkPicture) continue;
    for (const TDensity& d : kDensities) {
      TIconPicture picture{kSplashIconDp * d.Percent / 100, TIconLook::SplashIcon, {}};
      picture.Dark = dark;
      files.push_back({res + QStringLiteral("drawable-%1/splash_icon%2.png")
                                 .arg(QLatin1String(d.Name), dark ? u"_dark" : u""),
                       TFileKind::Png,
                       {picture}});
    }
  }
  const QString lightIcon = QStringLiteral("@drawable/splash_icon");
  const QString darkIcon =
      options.SplashDarkPicture ? lightIcon + QStringLiteral("_dark") : lightIcon;
  const QString lightColor = QStringLiteral("@color/splash_background");
  const QString darkColor = lightColor + QStringLiteral("_dark");
  const auto text = [&](const QString& path, const QByteArray& bytes) {
    files.push_back({res + path, TFileKind::Text, {}, bytes});
  };
  text(QStringLiteral("values/splash_colors.xml"),
       ColorResourcesXml(
           {{QStringLiteral("splash_background"), options.SplashBackground},
            {QStringLiteral("splash_background_dark"), options.SplashDarkBackground}}));
  text(QStringLiteral("drawable/launch_background.xml"),
       CentredLayerListXml(lightColor, lightIcon));
  text(QStringLiteral("drawable-night/launch_background.xml"),
       CentredLayerListXml(darkColor, darkIcon));
  // The theme files are named after the launch screen, so that they sit beside a project's own
  // themes.xml rather than replacing it.
  const QString light = QStringLiteral("android:Theme.Material.Light.NoActionBar");
  const QString night = QStringLiteral("android:Theme.Material.NoActionBar");
  const QString windowBackground = QStringLiteral("android:windowBackground");
  const QString launch = QStringLiteral("@drawable/launch_background");
  text(QStringLiteral("values/splash_theme.xml"),
       ThemeXml(kLaunchTheme, light, {{windowBackground, launch}}));
  text(QStringLiteral("values-night/splash_theme.xml"),
       ThemeXml(kLaunchTheme, night, {{windowBackground, launch}}));
  // From Android 12 the system draws the launch screen itself; the window then shows the bare
  // colour until the app draws, so that the logo does not appear twice.
  const auto v31 = [&](const QString& parent, const QString& color, const QString& icon) {
    return ThemeXml(kLaunchTheme, parent,
                    {{QStringLiteral("android:windowSplashScreenBackground"), color},
                     {QStringLiteral("android:windowSplashScreenAnimatedIcon"), icon},
                     {windowBackground, color}});
  };
  text(QStringLiteral("values-v31/splash_theme.xml"), v31(light, lightColor, lightIcon));
  text(QStringLiteral("values-night-v31/splash_theme.xml"), v31(night, darkColor, darkIcon));
}

// Web: a startup image per screen of the table, portrait and landscape, light and dark, and
// the links that pick them. A covering picture without a dark one of its own is the same in
// both appearances, so it is written once and picked whatever the appearance.
void PlanWebSplash(const TTargetOptions& options, std::vector<TPlannedFile>& files) {
  const bool oneLook = options.SplashFill == TSplashFill::Cover && !options.SplashDarkPicture;
  std::vector<TStartupLink> links;
  for (const TStartupScreen& screen : StartupScreens()) {
    for (bool landscape : {false, true}) {
      for (bool dark : {false, true}) {
        if (dark && oneLook) continue;
        const int w = (landscape ? screen.Height : screen.Width) * screen.Scale;
        const int h = (landscape ? screen.Width : screen.Height) * screen.Scale;
        const QString name =
            QStringLiteral("startup/%1x%2%3.png").arg(w).arg(h).arg(dark ? u"-dark" : u"");
        TIconPicture picture{w, TIconLook::Startup, {}, h, dark, screen.Scale};
        files.push_back({QStringLiteral("web/") + name, TFileKind::Png, {picture}});
        // The device's width and height are its portrait ones in either orientation.
        QString media = QStringLiteral(
                            "screen and (device-width: %1px) and (device-height: %2px) and "
                            "(-webkit-device-pixel-ratio: %3) and (orientation: %4)")
                            .arg(screen.Width)
                            .arg(screen.Height)
                            .arg(screen.Scale)
                            .arg(landscape ? u"landscape" : u"portrait");
        if (!oneLook)
          media += QStringLiteral(" and (prefers-color-scheme: %1)").arg(dark ? u"dark" : u"light");
        links.push_back({name, media});
      }
    }
  }
  files.push_back(
      {QStringLiteral("web/startup-links.html"), TFileKind::Text, {}, StartupLinksHtml(links)});
}

std::vector<TPlannedFile> PlanSplash(const TTargetOptions& options) {
  std::vector<TPlannedFile> files;
  if (SplashFor(options, TExportTarget::Ios)) PlanIosSplash(options, files);
  if (SplashFor(options, TExportTarget::Android)) PlanAndroidSplash(options, files);
  if (SplashFor(options, TExportTarget::Web)) PlanWebSplash(options, files);
  return files;
}

struct TTargetName {
  TExportTarget Target;
  const char* Name;
};
constexpr TTargetName kTargetNames[] = {
    {TExportTarget::Ios, "ios"},       {TExportTarget::Android, "android"},
    {TExportTarget::Web, "web"},       {TExportTarget::Desktop, "desktop"},
    {TExportTarget::Macos, "macos"},   {TExportTarget::Windows, "windows"},
    {TExportTarget::Splash, "splash"},
};

}  // namespace

std::vector<TPlannedFile> PlanTarget(TExportTarget target, const TTargetOptions& options) {
  switch (target) {
    case TExportTarget::Ios:
      return PlanIos(options);
    case TExportTarget::Android:
      return PlanAndroid(options);
    case TExportTarget::Web:
      return PlanWeb();
    case TExportTarget::Desktop:
      return PlanDesktop(options);
    case TExportTarget::Macos:
      return PlanMacos(options);
    case TExportTarget::Windows:
      return PlanWindows(options);
    case TExportTarget::Splash:
      return PlanSplash(options);
  }
  return {};
}

const std::vector<TExportTarget>& ExportTargets() {
  static const std::vector<TExportTarget> kAll = [] {
    std::vector<TExportTarget> all;
    for (const TTargetName& t : kTargetNames) all.push_back(t.Target);
    return all;
  }();
  return kAll;
}

QString TargetName(TExportTarget target) {
  for (const TTargetName& t : kTargetNames)
    if (t.Target == target) return QString::fromLatin1(t.Name);
  return {};
}

QString TargetFolder(TExportTarget target) {
  return target == TExportTarget::Splash ? QString() : TargetName(target);
}

std::optional<TExportTarget> FindTarget(const QString& name) {
  for (const TTargetName& t : kTargetNames)
    if (name == QLatin1String(t.Name)) return t.Target;
  return std::nullopt;
}

bool SplashFor(const TTargetOptions& options, TExportTarget platform) {
  const auto& only = options.SplashPlatforms;
  return only.empty() || std::find(only.begin(), only.end(), platform) != only.end();
}

std::optional<QColor> ParseBackgroundColor(const QString& text) {
  static const QRegularExpression kHex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
  static const QRegularExpression kWord(QStringLiteral("^[A-Za-z]+$"));
  QColor color;
  if (kHex.match(text).hasMatch()) {
    color = QColor(text);
  } else if (kWord.match(text).hasMatch()) {
    // The colour keywords that drawings use, through the same table.
    const std::optional<TAlphaColor> named = IdentToAlphaColor(QStringLiteral("cla") + text);
    if (!named) return std::nullopt;
    color = QColor::fromRgba(*named);
  }
  if (!color.isValid() || color.alpha() != 255) return std::nullopt;
  return color;
}

QString DesktopIconName(const QString& sourceFile) {
  QString name = QFileInfo(sourceFile).completeBaseName();
  for (QChar& c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-')
      c = u'-';
  if (name.isEmpty() || name.startsWith(u'.')) return QStringLiteral("icon");
  return name;
}
