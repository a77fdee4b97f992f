#pragma once

#include <QImage>
#include <span>
#include <vector>

#include "engine/export_targets.h"

// The macOS app icon: an asset catalog's icon set of the mac idiom and the .icns beside it,
// as data, and the body macOS draws its own icons on.

// One entry of a macOS icon file: its type and its side in pixels. Each point size from 16 to
// 512 at 1x and at 2x (@2x: ic11 to ic14, and ic10 for 512@2x), smallest first.
struct TIcnsSlot {
  const char* Type;
  int Size;
};
std::span<const TIcnsSlot> IcnsSlots();

// macos/: AppIcon.appiconset with its ten slots (16, 32, 128, 256 and 512 points at 1x and
// 2x), one file per pixel size, its Contents.json, and AppIcon.icns holding every size.
std::vector<TPlannedFile> PlanMacos(const TTargetOptions& options);

// The body's side in a canvas of `size`: 824 of 1024, a whole number of pixels on each side.
int MacBodySide(int size);
// A full-bleed picture of the body's side placed on the body in a canvas of `size`, cut to its
// continuous-corner outline of iOS's icons (engine/platform_views.h), with the soft shadow below it
// that macOS gives its own icons; transparent around.
QImage MacBodyIcon(const QImage& body, int size);
