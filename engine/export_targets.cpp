#include "engine/export_targets.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "engine/icon_files.h"
#include "platform/reader/color_names.h"

namespace {

// --- iOS: an asset catalog's app icon set ---------------------------------------------------
// The classic slots that deployment targets before the single-size icon read, then the one
// 1024 px universal slot of current Xcode, which also serves the App Store.
struct TIosSlot {
  const char* Idiom;
  const char* Points;
  int Scale;
  int Pixels;
};
constexpr TIosSlot kIosSlots[] = {
    {"iphone", "20", 2, 40},  {"iphone", "20", 3, 60},  {"iphone", "29", 2, 58},
    {"iphone", "29", 3, 87},  {"iphone", "40", 2, 80},  {"iphone", "40", 3, 120},
    {"iphone", "60", 2, 120}, {"iphone", "60", 3, 180}, {"ipad", "20", 1, 20},
    {"ipad", "20", 2, 40},    {"ipad", "29", 1, 29},    {"ipad", "29", 2, 58},
    {"ipad", "40", 1, 40},    {"ipad", "40", 2, 80},    {"ipad", "76", 1, 76},
    {"ipad", "76", 2, 152},   {"ipad", "83.5", 2, 167}, {"universal", "1024", 1, 1024},
};
const QString kIosFolder = QStringLiteral("AppIcon.appiconset/");

// One file per pixel size, shared by the slots of that size, as the catalog allows.
QString IosFileName(int pixels) {
  return QStringLiteral("AppIcon-%1.png").arg(pixels);
}

std::vector<TPlannedFile> PlanIos() {
  std::vector<TPlannedFile> files;
  std::set<int> sizes;  // smallest first
  std::vector<TAppIconSlot> appSlots;
  for (const TIosSlot& s : kIosSlots) {
    const bool universal = QLatin1String(s.Idiom) == u"universal";
    appSlots.push_back({QString::fromLatin1(s.Idiom), universal ? QStringLiteral("ios") : QString(),
                        QString::fromLatin1(s.Points), s.Scale, IosFileName(s.Pixels)});
    sizes.insert(s.Pixels);
  }
  for (int pixels : sizes)
    files.push_back(
        {kIosFolder + IosFileName(pixels), TFileKind::Png, {{pixels, TIconLook::Opaque, {}}}});
  files.push_back({kIosFolder + QStringLiteral("Contents.json"),
                   TFileKind::Text,
                   {},
                   AppIconContentsJson(appSlots)});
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
constexpr int kLauncherDp = 48;   // the legacy launcher icon
constexpr int kAdaptiveDp = 108;  // each adaptive layer, of which the launcher shows 72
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
  const QByteArray adaptive =
      AdaptiveIconXml(background, QStringLiteral("@mipmap/ic_launcher_foreground"),
                      QStringLiteral("@mipmap/ic_launcher_monochrome"));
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
struct TIcnsSlot {
  const char* Type;
  int Size;
};
// Each point size at 1x and at 2x (@2x: ic11 to ic14, and ic10 for 512@2x).
constexpr TIcnsSlot kIcnsSlots[] = {
    {"icp4", 16},  {"ic11", 32},  {"icp5", 32},  {"ic12", 64},  {"ic07", 128},
    {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024},
};
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

std::vector<TPlannedFile> PlanDesktop(const TTargetOptions& options) {
  std::vector<TPlannedFile> files;
  TPlannedFile ico{options.Name + QStringLiteral(".ico"), TFileKind::Ico, {}, {}, {}};
  for (int size : kIcoSizes) ico.Pictures.push_back({size, TIconLook::Plain, {}});
  files.push_back(ico);
  TPlannedFile icns{options.Name + QStringLiteral(".icns"), TFileKind::Icns, {}, {}, {}};
  for (const TIcnsSlot& entry : kIcnsSlots)
    icns.Pictures.push_back({entry.Size, TIconLook::Plain, QByteArray(entry.Type)});
  files.push_back(icns);
  for (int size : kHicolorSizes)
    files.push_back(
        {QStringLiteral("hicolor/%1x%1/apps/").arg(size) + options.Name + QStringLiteral(".png"),
         TFileKind::Png,
         {{size, TIconLook::Plain, {}}}});
  if (!options.ScalableSource.isEmpty())
    files.push_back(
        {QStringLiteral("hicolor/scalable/apps/") + options.Name + QStringLiteral(".svg"),
         TFileKind::Copy,
         {},
         {},
         options.ScalableSource});
  return files;
}

struct TTargetName {
  TExportTarget Target;
  const char* Name;
};
constexpr TTargetName kTargetNames[] = {
    {TExportTarget::Ios, "ios"},
    {TExportTarget::Android, "android"},
    {TExportTarget::Web, "web"},
    {TExportTarget::Desktop, "desktop"},
};

}  // namespace

std::vector<TPlannedFile> PlanTarget(TExportTarget target, const TTargetOptions& options) {
  switch (target) {
    case TExportTarget::Ios:
      return PlanIos();
    case TExportTarget::Android:
      return PlanAndroid(options);
    case TExportTarget::Web:
      return PlanWeb();
    case TExportTarget::Desktop:
      return PlanDesktop(options);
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

std::optional<TExportTarget> FindTarget(const QString& name) {
  for (const TTargetName& t : kTargetNames)
    if (name == QLatin1String(t.Name)) return t.Target;
  return std::nullopt;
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
