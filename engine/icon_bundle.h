#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

#include "engine/export_targets.h"

// The layered icon bundle of iOS 26 and macOS 26 (NAME.icon: icon.json and its pictures in
// Assets/), written from an icon project's layers. The system draws the glass, light and
// shadow itself; the bundle says what lies under them: the fill, and groups of layers.

// What the bundle holds: the fill colour, and the pictures in Assets/ by name, the empty ones
// left out.
struct TIconBundleLayers {
  QColor Fill;
  QString Background;  // a picture under the art, covering the canvas
  QString Foreground;  // the art
  QString Dark;        // the art's dark appearance
  QString Tinted;      // the art's tinted appearance
};

// icon.json: the fill as a solid colour; the art as the one layer of the front group, its dark
// and tinted pictures as its image name's specializations; the background picture alone in a
// group behind it. Only keys and values that bundles saved by the icon editor hold.
QByteArray IconBundleJson(const TIconBundleLayers& layers);

// ios/AppIcon.icon/: the pictures at 1024 px (the canvas's side) and icon.json naming them,
// when the project has a foreground layer; nothing otherwise.
void PlanIconBundle(const TTargetOptions& options, std::vector<TPlannedFile>& files);

// Whether a path is a layered icon bundle: a folder named NAME.icon or holding icon.json, or
// the icon.json of a folder named NAME.icon (which a file dialog can pick).
bool IsIconBundle(const QString& path);
// The file in a bundle's folder that describes it: "icon.json".
const QString& IconBundleJsonFile();
// The bundle's folder: the path itself, or its icon.json's folder.
QString IconBundleFolder(const QString& path);

// A colour as the bundle writes it: "srgb:R,G,B,A", each component 0 to 1 with five decimals.
QString BundleColor(const QColor& color);
