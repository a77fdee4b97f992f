#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TObject;
struct TIconProject;

// The pictures an icon is made from: its source and the layers beside it. The table of what
// each is and what stands in for it when it is missing is the project's (engine/icon_project.h).
enum class TIconLayer {
  Source,      // the icon itself; the one a project needs
  Foreground,  // the adaptive icon's foreground, the glyph of the others
  Background,  // a picture behind the foreground instead of the colour
  Monochrome,  // the themed icon's shape
  Dark,        // the iOS dark icon
  Tinted,      // the iOS tinted icon
  Splash,      // the launch screens' logo or picture
  SplashDark,  // the same for the dark appearance
};

// The layers of an icon beyond its source, each a TBitmap or a TControl, not owned, and
// optional: what is missing falls back to the layer that stands in for it.
struct TIconLayers {
  TObject* Foreground = nullptr;  // else the source
  TObject* Background = nullptr;  // else the background colour
  TObject* Monochrome = nullptr;  // else the foreground's shape
  TObject* Dark = nullptr;        // else the foreground on transparency
  TObject* Tinted = nullptr;      // else the foreground in grey
  TObject* Splash = nullptr;      // else the foreground
  TObject* SplashDark = nullptr;  // else the light one
};

// One of an icon project's pictures: the key that names its file, the project's member that
// holds the file (an absolute path, empty when not given), the exporter's member that holds it
// loaded (none for the source, which the exporter holds apart), and the layer that stands in
// for it when it is missing (none for the source, which is never missing, and the background,
// whose colour stands in).
struct TLayerFacts {
  TIconLayer Layer;
  QString Key;
  QString TIconProject::*File;
  TObject* TIconLayers::*Loaded;
  std::optional<TIconLayer> StandIn;
};
// Every picture of a project, the source first, in the order they are loaded (and a failure
// is said).
const std::vector<TLayerFacts>& IconLayerTable();
const TLayerFacts& IconLayerFacts(TIconLayer layer);

// An icon's pictures, loaded (not owned).
struct TIconSources {
  TObject* Source = nullptr;
  TIconLayers Layers;
};
// The picture a layer shows: its own, else that of the layer standing in for it; none for a
// background without a picture.
TObject* ShownLayer(TObject* source, const TIconLayers& layers, TIconLayer layer);

// Loads a project's pictures, each that has a file through `load`, in the table's order. When
// `load` gives no source, nothing else is loaded: there is no icon to make.
using TLayerLoader = std::function<TObject*(const TLayerFacts& layer, const QString& path)>;
TIconSources LoadIconSources(const TIconProject& project, const TLayerLoader& load);
