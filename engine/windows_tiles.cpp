#include "engine/windows_tiles.h"

#include <QRegularExpression>
#include <cstdlib>

namespace {

constexpr TWindowsAsset kAssets[] = {
    {"Square44x44Logo", 44, 44, 75, 75},      // the app list's icon: a list view
    {"Square71x71Logo", 71, 71, 66, 66},      // small tile
    {"Square150x150Logo", 150, 150, 66, 50},  // medium tile
    {"Wide310x150Logo", 310, 150, 66, 50},    // wide tile
    {"Square310x310Logo", 310, 310, 66, 50},  // large tile
    {"StoreLogo", 50, 50, 75, 75},            // the package's logo, shown in lists
    {"SplashScreen", 620, 300, 66, 50},       // centred on the splash colour, as a wide tile
};
constexpr int kScales[] = {100, 125, 150, 200, 400};
constexpr int kTargetSizes[] = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256};
// The target-size icons need no margin of their own: the system adds one where it plates them.
constexpr int kTargetArt = 100;

const QString kAssetsFolder = QStringLiteral("Assets/");

// The variants of each target-size icon: on its plate, and on nothing for the dark and the
// light taskbar.
struct TTargetVariant {
  const char* Suffix;
  TIconLook Look;
};
constexpr TTargetVariant kTargetVariants[] = {
    {"", TIconLook::WinPlated},
    {"_altform-unplated", TIconLook::WinBare},
    {"_altform-lightunplated", TIconLook::WinBare},
};

// An asset's picture at a size of one of its scales: its art in its box, on its plate.
TIconPicture AssetPicture(const TWindowsAsset& asset, int width, int height) {
  TIconPicture picture{width, TIconLook::WinPlated, {}};
  picture.Height = height;
  picture.ArtWidth = asset.ArtWidth;
  picture.ArtHeight = asset.ArtHeight;
  return picture;
}

QString AssetPath(const char* name) {
  return QStringLiteral("Assets\\%1.png").arg(QLatin1String(name));
}

}  // namespace

std::span<const TWindowsAsset> WindowsAssets() {
  return kAssets;
}

std::span<const int> WindowsScales() {
  return kScales;
}

int WindowsScaled(int side, int scale) {
  return (side * scale + 50) / 100;
}

std::span<const int> WindowsTargetSizes() {
  return kTargetSizes;
}

std::optional<TIconPicture> WindowsSizedAsset(const QString& name) {
  for (const TWindowsAsset& asset : kAssets)
    if (name == QLatin1String(asset.Name)) return AssetPicture(asset, asset.Width, asset.Height);
  static const QRegularExpression sized(
      QStringLiteral("^(Square|Wide)([1-9]\\d{0,3})x([1-9]\\d{0,3})Logo$"));
  const QRegularExpressionMatch match = sized.match(name);
  if (!match.hasMatch()) return std::nullopt;
  const int width = match.captured(2).toInt(), height = match.captured(3).toInt();
  const bool square = match.captured(1) == u"Square";
  if (square != (width == height)) return std::nullopt;
  const TWindowsAsset* nearest = nullptr;
  for (const TWindowsAsset& asset : kAssets) {
    if ((asset.Width == asset.Height) != square) continue;
    for (int scale : kScales)
      if (WindowsScaled(asset.Width, scale) == width &&
          WindowsScaled(asset.Height, scale) == height)
        return AssetPicture(asset, width, height);
    if (!nearest || std::abs(asset.Width - width) < std::abs(nearest->Width - width))
      nearest = &asset;
  }
  return AssetPicture(*nearest, width, height);
}

std::vector<TPlannedFile> PlanWindows(const TTargetOptions& options) {
  std::vector<TPlannedFile> files;
  for (const TWindowsAsset& asset : kAssets)
    for (int scale : kScales)
      files.push_back(
          {kAssetsFolder +
               QStringLiteral("%1.scale-%2.png").arg(QLatin1String(asset.Name)).arg(scale),
           TFileKind::Png,
           {AssetPicture(asset, WindowsScaled(asset.Width, scale),
                         WindowsScaled(asset.Height, scale))}});
  for (int size : kTargetSizes)
    for (const TTargetVariant& variant : kTargetVariants) {
      TIconPicture picture{size, variant.Look, {}};
      picture.ArtWidth = picture.ArtHeight = kTargetArt;
      files.push_back({kAssetsFolder + QStringLiteral("Square44x44Logo.targetsize-%1%2.png")
                                           .arg(size)
                                           .arg(QLatin1String(variant.Suffix)),
                       TFileKind::Png,
                       {picture}});
    }
  files.push_back({QStringLiteral("Package.appxmanifest-fragment.xml"),
                   TFileKind::Text,
                   {},
                   VisualElementsXml(options.Background)});
  return files;
}

QByteArray VisualElementsXml(const QColor& background) {
  const QString colour = background.name(QColor::HexRgb).toUpper();
  return QStringLiteral(
             "<!-- The package's pictures, for Package.appxmanifest: the logo goes into\n"
             "     <Properties>, the attributes below into the <uap:VisualElements> of the\n"
             "     <Application> (its DisplayName and Description stay the app's own). Windows\n"
             "     picks each file's scale and target-size variant by the name given here. -->\n"
             "<Properties>\n"
             "  <Logo>%1</Logo>\n"
             "</Properties>\n"
             "<uap:VisualElements\n"
             "    BackgroundColor=\"%2\"\n"
             "    Square150x150Logo=\"%3\"\n"
             "    Square44x44Logo=\"%4\">\n"
             "  <uap:DefaultTile\n"
             "      Wide310x150Logo=\"%5\"\n"
             "      Square71x71Logo=\"%6\"\n"
             "      Square310x310Logo=\"%7\" />\n"
             "  <uap:SplashScreen Image=\"%8\" BackgroundColor=\"%2\" />\n"
             "</uap:VisualElements>\n")
      .arg(AssetPath("StoreLogo"), colour, AssetPath("Square150x150Logo"),
           AssetPath("Square44x44Logo"), AssetPath("Wide310x150Logo"), AssetPath("Square71x71Logo"),
           AssetPath("Square310x310Logo"), AssetPath("SplashScreen"))
      .toUtf8();
}
