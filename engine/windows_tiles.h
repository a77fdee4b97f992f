#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "engine/export_targets.h"

// The tile and logo pictures of a Windows package (MSIX), as data: each asset at every scale,
// the app icon at every target size with and without its plate, and the manifest's part that
// names them.

// One asset at 100 %, and the box its art is fitted into, in percent of each side: the tiles
// keep the icon within 66 % of their width and (but the small tile) 50 % of their height, clear
// of the name below it; list views within 75 %.
struct TWindowsAsset {
  const char* Name;  // as the manifest's attribute is named
  int Width;
  int Height;
  int ArtWidth;
  int ArtHeight;
};
std::span<const TWindowsAsset> WindowsAssets();
// The scales every asset is written at, in percent, and its side there: rounded half up.
std::span<const int> WindowsScales();
int WindowsScaled(int side, int scale);
// The app icon's target sizes, which the taskbar, Alt+Tab and Explorer take unscaled.
std::span<const int> WindowsTargetSizes();

// The picture of a file named as packages named them before scale qualifiers, one size per
// name: an asset's own name ("StoreLogo") is its 100 % size; "SquareNxNLogo" and "WideWxHLogo"
// are the asset of that shape one of whose scales has the size ("Square89x89Logo" is the small
// tile at 125 %), else the one of that shape nearest to it in size (the app list's icon of
// Windows 8.1, "Square30x30Logo", is today's). Nothing for a name of neither form.
std::optional<TIconPicture> WindowsSizedAsset(const QString& name);

// windows/: Assets/NAME.scale-S.png for every asset and scale; the app icon's
// Assets/Square44x44Logo.targetsize-N.png, plated, and its _altform-unplated and
// _altform-lightunplated variants, transparent around the art; and
// Package.appxmanifest-fragment.xml naming them, to paste into the app's manifest.
std::vector<TPlannedFile> PlanWindows(const TTargetOptions& options);

// The fragment: the <Properties> logo, and <uap:VisualElements> with its DefaultTile and
// SplashScreen, each asset by its unqualified name in Assets\, on the background colour.
QByteArray VisualElementsXml(const QColor& background);
