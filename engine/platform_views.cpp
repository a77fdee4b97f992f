#include "engine/platform_views.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/target_exporter.h"
#include "platform/core/sysutils.h"

namespace {

// The superellipse exponent of the iOS corner approximation: |x|^5 + |y|^5 = 1.
constexpr double kIosExponent = 5;

// The backdrops the platforms show icons on.
const QColor kIosLightBackdrop(0xF2, 0xF2, 0xF7);
const QColor kIosDarkBackdrop(0x1C, 0x1C, 0x1E);
const QColor kIosDarkPlate(0x2C, 0x2C, 0x2E);     // what the system draws under a dark icon
const QColor kIosTint(0xF4, 0xB4, 0x3A);          // the tint a user may pick
const QColor kWallpaper(0x8C, 0x98, 0xA8);        // a neutral wallpaper
const QColor kThemedInk(0x1F, 0x3B, 0x5C);        // a themed icon's glyph ...
const QColor kThemedDisc(0xD3, 0xE3, 0xF8);       // ... on its pale disc
const QColor kNeutralBackdrop(0xE6, 0xE6, 0xE6);  // the web's maskable and favicon views

// Records the outlines a painter is asked to draw, in the painter's coordinates: QtSvg reads
// the shapes' path data and draws them onto this, so no path reader of our own is needed.
class TPathRecorder : public QPaintEngine {
 public:
  TPathRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPath(const QPainterPath& path) override {
    Recorded.addPath(painter()->transform().map(path));
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }

  QPainterPath Recorded;
};

class TPathDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &FEngine; }
  QPainterPath Recorded() const { return FEngine.Recorded; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
      case PdmWidthMM:
      case PdmHeightMM:
        return 100;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 1;
    }
  }

 private:
  mutable TPathRecorder FEngine;
};

// SVG path data in a 100 x 100 box as an outline in that box.
QPainterPath ParsePathData(const QString& data) {
  const QString document =
      QStringLiteral(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" "
          "viewBox=\"0 0 100 100\"><path fill=\"black\" d=\"%1\"/></svg>")
          .arg(data);
  QSvgRenderer renderer(document.toUtf8());
  TPathDevice device;
  {
    QPainter painter(&device);
    renderer.render(&painter, QRectF(0, 0, 100, 100));
  }
  return device.Recorded();
}

// The continuous-corner square in a 100 x 100 box.
QPainterPath Superellipse() {
  constexpr int kSteps = 256;
  QPainterPath path;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * M_PI * i / kSteps;
    const double c = std::cos(t), s = std::sin(t);
    const QPointF p(50 + 50 * std::copysign(std::pow(std::abs(c), 2 / kIosExponent), c),
                    50 + 50 * std::copysign(std::pow(std::abs(s), 2 / kIosExponent), s));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

const QPainterPath& UnitPath(TMaskShape shape) {
  static const std::map<TMaskShape, QPainterPath> paths = [] {
    std::map<TMaskShape, QPainterPath> all;
    for (const TMaskShapeData& data : MaskShapes())
      all[data.Shape] = data.PathData.isEmpty() ? Superellipse() : ParsePathData(data.PathData);
    return all;
  }();
  return paths.at(shape);
}

// A circle centred in a square of `side`, `share` of its side across.
QPainterPath CentredCircle(int side, double share) {
  QPainterPath path;
  const double d = side * share;
  path.addEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
  return path;
}

// How a view cuts: the shape and the share of the side its box takes; none for favicons.
struct TViewMask {
  bool Masked = true;
  TMaskShape Shape = TMaskShape::Circle;
  double Share = 1;
};

TViewMask ViewMask(TPlatformView view) {
  const TPlatformViewData& data = PlatformView(view);
  return {data.MaskShare > 0, data.Mask, data.MaskShare};
}

// What the shape placed in `box` keeps, as the alpha of a picture of `size`.
QImage Keep(const QSize& size, TMaskShape shape, const QRectF& box) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(MaskPath(shape, box), Qt::black);
  return image;
}

// What a mask keeps, as the alpha of a picture of `side`: made once per mask and side.
QImage MaskImage(const TViewMask& mask, int side) {
  static std::mutex lock;
  static std::map<std::tuple<TMaskShape, double, int>, QImage> made;
  const std::lock_guard hold(lock);
  QImage& image = made[{mask.Shape, mask.Share, side}];
  const double box = side * mask.Share;
  if (image.isNull())
    image =
        Keep(QSize(side, side), mask.Shape, QRectF((side - box) / 2, (side - box) / 2, box, box));
  return image;
}

// The share of the art's ink (its alpha) that lies outside what the mask keeps.
double CutShare(const QImage& art, const QImage& mask) {
  const QImage ink = art.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double all = 0, cut = 0;
  for (int y = 0; y < ink.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < ink.width(); ++x) {
      const int alpha = qAlpha(a[x]);
      all += alpha;
      cut += alpha * (255 - qAlpha(m[x])) / 255.0;
    }
  }
  return all > 0 ? cut / all : 0;
}

// Keeps what the mask keeps.
void Cut(QImage& image, const QImage& mask) {
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, mask);
}

// The picture's ink in one colour, its transparency kept; with `byLightness`, each pixel as
// light as the picture is there (the system tints a grey icon so).
QImage Tinted(const QImage& picture, const QColor& colour, bool byLightness) {
  QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(row[x]);
      // Premultiplied grey over alpha is the lightness.
      const double light = byLightness && a > 0 ? qRed(row[x]) / double(a) : 1.0;
      row[x] = qRgba(int(colour.red() * light * a / 255 + 0.5),
                     int(colour.green() * light * a / 255 + 0.5),
                     int(colour.blue() * light * a / 255 + 0.5), a);
    }
  }
  return image;
}

// The middle `side` of a square picture.
QImage Middle(const QImage& picture, int side) {
  const int margin = (picture.width() - side) / 2;
  return picture.copy(margin, margin, side, side);
}

// The adaptive layer's side for a shown side: 108 dp for 72.
int LayerSide(int side) {
  return Round(side * TPlatformZones::AdaptiveLayer / TPlatformZones::AdaptiveShown);
}

// What a full-bleed picture's own ground may differ by and still be ground (noise, a faint
// texture), and over how much more a pixel becomes wholly ink.
constexpr int kGroundTolerance = 24;
constexpr int kInkRamp = 64;

// A full-bleed picture's art: each pixel weighed by how far its colour lies from the picture's
// own ground, the colour along the edges of its opaque square, so that the ground, which a
// mask is meant to cut, counts for nothing and a logo on it counts whole.
QImage InkOffItsGround(const QImage& picture) {
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) == 255) box |= QRect(x, y, 1, 1);
  }
  if (box.isEmpty()) return picture;
  std::vector<int> channels[3];
  const auto sample = [&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    if (qAlpha(p) < 255) return;
    channels[0].push_back(qRed(p));
    channels[1].push_back(qGreen(p));
    channels[2].push_back(qBlue(p));
  };
  for (int x = box.left(); x <= box.right(); ++x) sample(x, box.top()), sample(x, box.bottom());
  for (int y = box.top(); y <= box.bottom(); ++y) sample(box.left(), y), sample(box.right(), y);
  int ground[3];
  for (int c = 0; c < 3; ++c) {  // the median, which a logo touching the edge does not move
    std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2,
                     channels[c].end());
    ground[c] = channels[c][channels[c].size() / 2];
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int d = std::max({std::abs(qRed(p) - ground[0]), std::abs(qGreen(p) - ground[1]),
                              std::abs(qBlue(p) - ground[2])});
      const double weight = std::clamp((d - kGroundTolerance) / double(kInkRamp), 0.0, 1.0);
      row[x] = qRgba(qRed(p), qGreen(p), qBlue(p), int(qAlpha(p) * weight + 0.5));
    }
  }
  return image;
}

// The art a view measures, on transparency, at `side`: what the user would miss if the mask
// cut it. Of a lone full-bleed source, that is its ink off its own ground, since its corners
// are the platform's to cut.
QImage ViewArt(TTargetExporter& exporter, TPlatformView view, int side) {
  switch (view) {
    case TPlatformView::IosLight:
    case TPlatformView::AndroidCircle:
    case TPlatformView::AndroidSquircle:
    case TPlatformView::AndroidRoundedSquare:
    case TPlatformView::AndroidTeardrop:
    case TPlatformView::WebMaskable:
      if (!exporter.LayeredOptions().ForegroundLayer && exporter.SourceFillsItsSquare())
        return InkOffItsGround(
            exporter.Art({side,
                          view == TPlatformView::IosLight      ? TIconLook::Opaque
                          : view == TPlatformView::WebMaskable ? TIconLook::Maskable
                                                               : TIconLook::Legacy,
                          {}}));
      break;
    default:
      break;
  }
  switch (view) {
    case TPlatformView::IosLight:
      return exporter.Art({side, TIconLook::Opaque, {}});
    case TPlatformView::IosDark:
      return exporter.Art({side, TIconLook::Dark, {}});
    case TPlatformView::IosTinted:
      return exporter.Art({side, TIconLook::Tinted, {}});
    case TPlatformView::AndroidCircle:
    case TPlatformView::AndroidSquircle:
    case TPlatformView::AndroidRoundedSquare:
    case TPlatformView::AndroidTeardrop:
      return exporter.Art({side, TIconLook::Legacy, {}});
    case TPlatformView::AndroidThemed:
      return Middle(exporter.Art({LayerSide(side), TIconLook::Monochrome, {}}), side);
    case TPlatformView::AndroidSplash:
      return exporter.Art({side, TIconLook::SplashIcon, {}});
    case TPlatformView::WebMaskable:
      return exporter.Art({side, TIconLook::Maskable, {}});
    case TPlatformView::Favicon16:
    case TPlatformView::Favicon32:
      break;
  }
  return {};
}

QImage Filled(int side, const QColor& colour) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

}  // namespace

const std::vector<TMaskShapeData>& MaskShapes() {
  static const std::vector<TMaskShapeData> shapes = {
      {TMaskShape::IosCorners, QStringLiteral("iOS corners"), QString(),
       QStringLiteral("the commonly used approximation of iOS's continuous corners, a "
                      "superellipse |x|^5 + |y|^5 = 1 (the platform publishes no outline)")},
      {TMaskShape::Circle, QStringLiteral("circle"),
       QStringLiteral("M50 0A50 50,0,1,1,50 100A50 50,0,1,1,50 0"),
       QStringLiteral("Android's default launcher icon mask (config_icon_mask)")},
      {TMaskShape::Squircle, QStringLiteral("squircle"),
       QStringLiteral("M50,0 C10,0 0,10 0,50 0,90 10,100 50,100 90,100 100,90 100,50 100,10 90,0 "
                      "50,0 Z"),
       QStringLiteral("Android's squircle icon-shape overlay")},
      {TMaskShape::RoundedSquare, QStringLiteral("rounded square"),
       QStringLiteral("M50,0L92,0C96.42,0 100,4.58 100,8L100,92C100,96.42 96.42,100 92,100L8,100"
                      "C4.58,100 0,96.42 0,92L0,8C0,4.42 4.42,0 8,0L50,0Z"),
       QStringLiteral("Android's rounded-rectangle icon-shape overlay")},
      {TMaskShape::Teardrop, QStringLiteral("teardrop"),
       QStringLiteral("M50,0A50,50,0,0 1 100,50 L100,85 A15,15,0,0 1 85,100 L50,100 A50,50,0,0 1 "
                      "50,0z"),
       QStringLiteral("Android's teardrop icon-shape overlay")},
  };
  return shapes;
}

QPainterPath MaskPath(TMaskShape shape, const QRectF& rect) {
  QTransform place;
  place.translate(rect.x(), rect.y());
  place.scale(rect.width() / 100, rect.height() / 100);
  return place.map(UnitPath(shape));
}

const std::vector<TPlatformViewData>& PlatformViews() {
  using V = TPlatformView;
  using T = TExportTarget;
  using Z = TPlatformZones;
  // The launcher's shapes cut the part of the layers it shows; the adaptive safe zone is the
  // circle of 66 of its 72 dp.
  constexpr double kAdaptiveSafe = Z::AdaptiveSafe / Z::AdaptiveShown;
  constexpr double kSplash = Z::SplashCircle / Z::SplashIcon;
  static const std::vector<TPlatformViewData> views = {
      {V::IosLight, QStringLiteral("iOS light"), T::Ios, TMaskShape::IosCorners, 1},
      {V::IosDark, QStringLiteral("iOS dark"), T::Ios, TMaskShape::IosCorners, 1},
      {V::IosTinted, QStringLiteral("iOS tinted"), T::Ios, TMaskShape::IosCorners, 1},
      {V::AndroidCircle, QStringLiteral("Android circle"), T::Android, TMaskShape::Circle, 1,
       kAdaptiveSafe},
      {V::AndroidSquircle, QStringLiteral("Android squircle"), T::Android, TMaskShape::Squircle, 1,
       kAdaptiveSafe},
      {V::AndroidRoundedSquare, QStringLiteral("Android rounded square"), T::Android,
       TMaskShape::RoundedSquare, 1, kAdaptiveSafe},
      {V::AndroidTeardrop, QStringLiteral("Android teardrop"), T::Android, TMaskShape::Teardrop, 1,
       kAdaptiveSafe},
      {V::AndroidThemed, QStringLiteral("Android themed"), T::Android, TMaskShape::Circle, 1,
       kAdaptiveSafe},
      {V::AndroidSplash, QStringLiteral("Android splash"), T::Splash, TMaskShape::Circle, kSplash,
       kSplash},
      {V::WebMaskable, QStringLiteral("Web maskable"), T::Web, TMaskShape::Circle,
       Z::MaskableCircle, Z::MaskableCircle},
      {V::Favicon16, QStringLiteral("Favicon 16"), T::Web},
      {V::Favicon32, QStringLiteral("Favicon 32"), T::Web},
  };
  return views;
}

const TPlatformViewData& PlatformView(TPlatformView view) {
  const auto& views = PlatformViews();
  return *std::find_if(views.begin(), views.end(),
                       [view](const TPlatformViewData& d) { return d.View == view; });
}

TPlatformPreview PreviewPlatform(TTargetExporter& exporter, TPlatformView view, int side) {
  const TTargetExporter::THeldSources held(exporter);
  const TTargetOptions& options = exporter.Options();
  TPlatformPreview preview;
  const TViewMask mask = ViewMask(view);
  if (!mask.Masked) {
    const int n = view == TPlatformView::Favicon16 ? 16 : 32;
    preview.Picture = Filled(n, kNeutralBackdrop);
    QPainter(&preview.Picture).drawImage(0, 0, exporter.Picture({n, TIconLook::Plain, {}}));
    return preview;
  }
  const QImage keep = MaskImage(mask, side);
  const QColor backdrop = view == TPlatformView::IosLight        ? kIosLightBackdrop
                          : view == TPlatformView::IosDark       ? kIosDarkBackdrop
                          : view == TPlatformView::IosTinted     ? kIosDarkBackdrop
                          : view == TPlatformView::AndroidSplash ? options.SplashBackground
                          : view == TPlatformView::WebMaskable   ? kNeutralBackdrop
                                                                 : kWallpaper;
  // The icon as the platform draws it, before its mask.
  QImage icon;
  switch (view) {
    case TPlatformView::IosLight:
      icon = exporter.Picture({side, TIconLook::Opaque, {}});
      break;
    case TPlatformView::IosDark:
      icon = Filled(side, kIosDarkPlate);
      QPainter(&icon).drawImage(0, 0, exporter.Picture({side, TIconLook::Dark, {}}));
      break;
    case TPlatformView::IosTinted:
      icon = Filled(side, kIosDarkPlate);
      QPainter(&icon).drawImage(
          0, 0, Tinted(exporter.Picture({side, TIconLook::Tinted, {}}), kIosTint, true));
      break;
    case TPlatformView::AndroidThemed:
      icon = Filled(side, kThemedDisc);
      QPainter(&icon).drawImage(0, 0, Tinted(ViewArt(exporter, view, side), kThemedInk, false));
      break;
    case TPlatformView::AndroidSplash:
      icon = exporter.Picture({side, TIconLook::SplashIcon, {}});
      break;
    case TPlatformView::WebMaskable:
      icon = exporter.Picture({side, TIconLook::Maskable, {}});
      break;
    default:  // the launcher's shapes
      icon = exporter.Picture({side, TIconLook::Legacy, {}}).copy();
      break;
  }
  icon = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Cut(icon, keep);
  preview.Picture = Filled(side, backdrop);
  QPainter(&preview.Picture).drawImage(0, 0, icon);
  preview.Cut = CutShare(ViewArt(exporter, view, side), keep);

  // iOS publishes no safe zone inside its shape: the shape itself.
  const double safe = PlatformView(view).SafeCircle;
  preview.SafeZone =
      safe > 0 ? CentredCircle(side, safe) : MaskPath(mask.Shape, QRectF(0, 0, side, side));
  return preview;
}

double MaskCut(TTargetExporter& exporter, TPlatformView view) {
  const TViewMask mask = ViewMask(view);
  if (!mask.Masked) return 0;
  const TTargetExporter::THeldSources held(exporter);
  return CutShare(ViewArt(exporter, view, MaskCutSide), MaskImage(mask, MaskCutSide));
}

QStringList MaskReport(TTargetExporter& exporter, const std::vector<TExportTarget>& targets) {
  const TTargetOptions& options = exporter.LayeredOptions();
  QStringList lines;
  for (const TPlatformViewData& v : PlatformViews()) {
    if (std::find(targets.begin(), targets.end(), v.Target) == targets.end()) continue;
    if (v.View == TPlatformView::IosDark && !options.IosDark) continue;
    if (v.View == TPlatformView::IosTinted && !options.IosTinted) continue;
    if (v.View == TPlatformView::AndroidThemed && !options.Monochrome) continue;
    if (v.View == TPlatformView::AndroidSplash && !SplashFor(options, TExportTarget::Android))
      continue;
    if (const double cut = MaskCut(exporter, v.View); cut > MaskCutShown)
      lines << QStringLiteral("%1: %2").arg(v.Name, CutCaption(cut));
  }
  return lines;
}

double InkCut(const QImage& art, TMaskShape shape, const QRectF& box) {
  return CutShare(art, Keep(art.size(), shape, box));
}

QString CutCaption(double cut) {
  if (cut <= MaskCutShown) return QStringLiteral("fits");
  return QStringLiteral("%1 % cut").arg(std::max(1, Round(cut * 100)));
}
