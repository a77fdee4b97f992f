#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/export_targets.h"

class TTargetExporter;

// The shapes a platform cuts an icon to, as data: each with the published source it follows.
enum class TMaskShape {
  IosCorners,  // iOS's rounded square: the commonly used continuous-corner approximation
  Circle,      // Android launcher shapes, from the platform's icon-shape overlays (100 x 100)
  Squircle,
  RoundedSquare,
  Teardrop,
};
struct TMaskShapeData {
  TMaskShape Shape;
  QString Name;      // "circle", "squircle", "rounded square", "teardrop", "iOS corners"
  QString PathData;  // SVG path data in a 100 x 100 box (empty where built in code)
  QString Source;    // what it follows, for the reader of the table
};
const std::vector<TMaskShapeData>& MaskShapes();
// The shape scaled into rect.
QPainterPath MaskPath(TMaskShape shape, const QRectF& rect);

// One preview of the Platforms page, and one line of the command line's mask report.
enum class TPlatformView {
  IosLight,
  IosDark,
  IosTinted,  // 1024 icon, iOS corners
  AndroidCircle,
  AndroidSquircle,
  AndroidRoundedSquare,
  AndroidTeardrop,  // adaptive icon, 72/108 shown
  AndroidThemed,    // the monochrome layer tinted on the themed backdrop, under the circle
  AndroidSplash,    // Android 12 splash icon: 288 dp, its 192 dp circle, on the window colour
  WebMaskable,      // the maskable icon under the circle of its 80 % safe zone
  Favicon16,
  Favicon32,  // actual size, no mask
};
struct TPlatformViewData {
  TPlatformView View;
  QString Name;          // the caption above the preview and the name in the warning
  TExportTarget Target;  // the target whose files this view shows (the page's check box)
  // How the platform cuts the icon: its shape in the centred box of `MaskShare` of the side;
  // 0 for none (the favicons, shown as they are, at their own size).
  TMaskShape Mask = TMaskShape::Circle;
  double MaskShare = 0;
  // What none of the platform's masks cuts: the centred circle of this share of the side; 0
  // where the platform publishes none inside its shape (the shape itself is shown).
  double SafeCircle = 0;
};
const std::vector<TPlatformViewData>& PlatformViews();
const TPlatformViewData& PlatformView(TPlatformView view);

struct TPlatformPreview {
  QImage Picture;         // side x side (favicons: 16 or 32): the backdrop, the icon under its mask
  QPainterPath SafeZone;  // that view's safe zone, in the picture's pixels, for the outline toggle
  double Cut = 0;         // share (0..1) of the art's ink that the mask cuts, at this side
};

// What one platform will show of the exporter's source, layers and options (padding, trim,
// colours included) at `side` pixels. The art is what the target places of the foreground (or
// of the source when there is none); the background colour and picture, full bleed by nature,
// are not counted. Runs on any one thread at a time per exporter; control sources are put back
// as found.
TPlatformPreview PreviewPlatform(TTargetExporter& exporter, TPlatformView view, int side);
// The share of the art's ink a view's mask cuts, measured at MaskCutSide, so the page and
// vantelo-export give the same figure.
double MaskCut(TTargetExporter& exporter, TPlatformView view);
constexpr int MaskCutSide = 256;
// The share of a picture's ink (its alpha) that lies outside the shape placed in `box`.
double InkCut(const QImage& art, TMaskShape shape, const QRectF& box);
// A cut worth telling: more than half a percent.
constexpr double MaskCutShown = 0.005;
// The mask report: a line for each view of the targets given whose mask cuts more than
// MaskCutShown of the art, "Android circle: 7 % cut", in the views' order. Views of layers the
// targets leave out (iOS dark and tinted without their layers, a themed icon not written) are
// not reported.
QStringList MaskReport(TTargetExporter& exporter, const std::vector<TExportTarget>& targets);
// "fits" when the cut is 0.5 % or less, else "7 % cut" (whole percent, rounded).
QString CutCaption(double cut);
