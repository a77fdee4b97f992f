#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "engine/export_targets.h"

class TObject;
struct TIconSources;

// The layered icon bundle of iOS 26 and macOS 26 (NAME.icon: icon.json and its pictures in
// Assets/), written from an icon project's layers. The system draws the glass, light and
// shadow itself; the bundle says what lies under them: the fill, and groups of layers.

// A picture of Assets/ by name (empty: none), and where the bundle places it: scaled about the
// canvas's centre, then moved, in points. A 1024 px picture fills the canvas at scale 1.
struct TBundlePicture {
  QString Name;
  double Scale = 1;
  QPointF Move;

  friend bool operator==(const TBundlePicture&, const TBundlePicture&) = default;
};

// What the bundle holds: the fill colour, and its pictures.
struct TIconBundleLayers {
  QColor Fill;
  std::optional<QColor> DarkFill;  // the fill of the dark appearance, when it has its own
  TBundlePicture Background;       // a picture under the art, covering the canvas
  TBundlePicture Foreground;       // the art
  TBundlePicture Dark;             // the art's dark appearance
  TBundlePicture Tinted;           // the art's tinted appearance
};

// icon.json: the fill as a solid colour (with its dark one as its specialization); the art as the
// one layer of the front group, its dark and tinted pictures as its image name's specializations,
// and its position where a picture does not fill the canvas (specialized where the appearances'
// pictures differ in it); the background picture alone in a group behind it. Only keys and values
// that bundles saved by the icon editor hold.
QByteArray IconBundleJson(const TIconBundleLayers& layers);

// ios/AppIcon.icon/: the pictures, and icon.json naming them, when the project has a
// foreground layer; nothing otherwise. A layer given as an SVG document is copied as it is,
// under its own file name; any other is drawn at 1024 px (the canvas's side).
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
// A colour as bundles give it: "srgb:R,G,B,A", "extended-srgb:...", "display-p3:..." (converted
// to sRGB), "gray:W,A", "extended-gray:W,A"; components from 0 to 1, extended ones beyond
// clamped. Nothing for any other text.
std::optional<QColor> ReadBundleColor(const QString& text);
// The colour of a bundle's own dark fill (its folder, or its icon.json): the solid colour, or
// the colour of its automatic gradient; nothing when the bundle gives the dark look no fill of
// its own, or another kind of one.
std::optional<QColor> BundleDarkFill(const QString& path);

// The looks a bundle is drawn in: the default (light), dark and tinted.
enum class TBundleAppearance { Light, Dark, Tinted };
// Its name in a bundle, on the command line and in a project: "light", "dark" or "tinted".
QString BundleAppearanceName(TBundleAppearance appearance);
std::optional<TBundleAppearance> FindBundleAppearance(const QString& name);
// The appearances other than the default that a bundle (its folder, or its icon.json) gives
// something of its own, a specialization naming them; none when its icon.json does not read.
std::vector<TBundleAppearance> BundleAppearances(const QString& path);
std::vector<TBundleAppearance> BundleAppearances(const QJsonObject& root);

// A source drawn from a layered icon bundle, which can be drawn in the bundle's other looks.
class TAppearanceSource {
 public:
  virtual ~TAppearanceSource() = default;
  // The same bundle drawn in `appearance`, a new source; raises what loading it raises.
  virtual std::unique_ptr<TObject> InAppearance(TBundleAppearance appearance) const = 0;
  // The appearances other than the default that the bundle gives something of its own.
  virtual std::vector<TBundleAppearance> Appearances() const = 0;
};

// An icon's sources as its layered bundles are asked to look: each bundle among the source and
// the light layers (foreground, background, monochrome) drawn in `appearance`, and the dark
// and tinted layers, where none is given, the source bundle's own dark and tinted looks when
// it has them; the dark launch picture likewise the light one's dark look. The drawings made
// are kept in `made`.
void DrawBundleLooks(TIconSources& sources, TBundleAppearance appearance,
                     std::vector<std::unique_ptr<TObject>>& made);
