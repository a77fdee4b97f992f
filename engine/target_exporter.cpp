#include "engine/target_exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <set>

#include "engine/icon_converter.h"
#include "engine/icon_files.h"
#include "engine/macos_icons.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/png_encoder.h"

namespace {

// The boxes the art is placed in, as fractions of the picture's side, from the zones.
using Z = TPlatformZones;
constexpr double kAdaptiveSafe = Z::AdaptiveSafe / Z::AdaptiveLayer;  // of each adaptive layer
constexpr double kLegacySafe =
    Z::AdaptiveSafe / Z::AdaptiveShown;  // of the part the launcher shows
constexpr double kLegacyLayer = Z::AdaptiveLayer / Z::AdaptiveShown;  // a layer over the part shown
// A maskable icon keeps its centred circle; the square inside that circle.
const double kMaskableSafe = Z::MaskableCircle / std::sqrt(2.0);
// A round icon keeps its inscribed circle; the square inside that circle.
const double kRoundSafe = 1.0 / std::sqrt(2.0);
constexpr double kSplashCircle = Z::SplashCircle / Z::SplashIcon;
// The iOS launch logo's side in points, at which the web startup images show it too.
constexpr int kLaunchLogoPoints = int(Z::SplashCircle);
// The side at which a source is looked at to tell whether it fills its square.
constexpr int kShapeProbe = 192;
// The layered icon bundle's canvas, in points, and the side of its pictures.
constexpr int kBundleCanvas = 1024;
// The side at which a control is drawn to find where its ink lies.
constexpr int kTrimProbe = 512;

QImage Blank(int size, const QColor& fill = Qt::transparent) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// The side of the largest square, centred in a square of `size`, whose sides are `fraction`
// of it at most, with a margin that is a whole number of pixels on every side.
int SafeSquare(int size, double fraction) {
  int side = int(std::floor(size * fraction + 1e-9));
  if ((size - side) % 2 != 0) --side;
  return std::max(side, 0);
}

// The picture's pixels in grey, by their lightness, their transparency kept. (Premultiplied
// channels weigh the same as straight ones.)
QImage Grey(const QImage& picture) {
  QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int g = qGray(row[x]);
      row[x] = qRgba(g, g, g, qAlpha(row[x]));
    }
  }
  return image;
}

// How far from the centre of a square picture its ink reaches: the farthest corner of any
// pixel that is not fully transparent.
double InkRadius(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double cx = image.width() / 2.0, cy = image.height() / 2.0;
  double farthest = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const double dy = std::max(std::abs(y - cy), std::abs(y + 1 - cy));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      const double dx = std::max(std::abs(x - cx), std::abs(x + 1 - cx));
      farthest = std::max(farthest, dx * dx + dy * dy);
    }
  }
  return std::sqrt(farthest);
}

// Whether a square picture is opaque along the middle half of each of its four sides: a
// full-bleed square or rounded tile, whose shape alone is a filled square.
bool OpaqueToItsEdges(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int n = image.width(), last = n - 1;
  for (int i = n / 4; i < n - n / 4; ++i)
    for (const QPoint p : {QPoint(i, 0), QPoint(i, last), QPoint(0, i), QPoint(last, i)})
      if (qAlpha(image.pixel(p)) < 255) return false;
  return n > 0;
}

// The smallest rectangle holding every pixel that is not fully transparent; empty for none.
QRect InkBounds(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Keeps only what lies inside the circle of `diameter` centred on the picture.
void CutToCircle(QImage& image, double diameter) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(Qt::NoPen);
    m.setBrush(Qt::black);
    m.drawEllipse(QPointF(image.width() / 2.0, image.height() / 2.0), diameter / 2, diameter / 2);
  }
  painter.drawImage(0, 0, mask);
}

QByteArray ReadWhole(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(
        Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
  return file.readAll();
}

}  // namespace

void TTargetExporter::SetOutputDir(const QString& value) {
  TIconConverter check;  // the converter's own test and message
  check.SetOutputDir(value);
  FOutputDir = value;
}

const QString TTargetExporter::NoMonochromeNote = QStringLiteral(
    "android: no themed-icon layer (ic_launcher_monochrome): the icon is opaque to its edges, "
    "so its shape alone is a filled square; give a monochrome or foreground layer for one");

TObject* TTargetExporter::ForegroundSource() const {
  return ShownLayer(FSource, FLayers, TIconLayer::Foreground);
}

TObject* TTargetExporter::SplashPicture(bool dark) const {
  return ShownLayer(FSource, FLayers, dark ? TIconLayer::SplashDark : TIconLayer::Splash);
}

TObject* TTargetExporter::LaunchLogo(bool dark) const {
  // A covering picture does not fit Android's circle: the launch icon is the app's glyph.
  return FOptions.SplashFill == TSplashFill::Cover ? ForegroundSource() : SplashPicture(dark);
}

std::vector<TObject*> TTargetExporter::Sources() const {
  std::vector<TObject*> all;
  for (const TLayerFacts& layer : IconLayerTable()) {
    TObject* s = layer.Loaded ? FLayers.*layer.Loaded : FSource;
    if (s && std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
  }
  return all;
}

TTargetExporter::TTrimmed TTargetExporter::Trimmed(TObject* source) {
  {
    std::lock_guard lock(FMadeLock);
    if (const auto it = FTrimmed.find(source); it != FTrimmed.end()) return it->second;
  }
  TTrimmed trimmed;
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    const QImage image = bitmap->Image();
    const QRect ink = InkBounds(image);
    trimmed.Pixels = ink == image.rect() ? image : image.copy(ink);
    trimmed.Ink = QRectF(ink);
  } else {
    auto& control = dynamic_cast<TControl&>(*source);
    control.SetWidth(float(kTrimProbe));
    control.SetHeight(float(kTrimProbe));
    const QRect ink = InkBounds(control.MakeScreenshot()->Image());
    trimmed.Ink = QRectF(ink.x() / double(kTrimProbe), ink.y() / double(kTrimProbe),
                         ink.width() / double(kTrimProbe), ink.height() / double(kTrimProbe));
  }
  std::lock_guard lock(FMadeLock);
  return FTrimmed.emplace(source, trimmed).first->second;
}

QImage TTargetExporter::FittedArt(TObject* source, int size) {
  // Without padding, straight into the whole square, as ever.
  return FOptions.Padding > 0 ? Overlay(Blank(size), source, 1.0) : Fitted(source, size, size);
}

QImage TTargetExporter::Fitted(TObject* source, int width, int height) {
  if (FOptions.Trim) {
    const TTrimmed trimmed = Trimmed(source);
    if (!trimmed.Ink.isEmpty()) {
      if (!trimmed.Pixels.isNull()) {
        TBitmap fitted;
        fitted.SetImage(trimmed.Pixels);
        fitted.Resize(width, height);  // fitted and centred
        return fitted.Image();
      }
      // The control drawn at the size whose ink box fills the box, the rest left out.
      const QRectF& ink = trimmed.Ink;
      const double side = std::min(width / ink.width(), height / ink.height());
      auto& control = dynamic_cast<TControl&>(*source);
      control.SetWidth(float(side));
      control.SetHeight(float(side));
      QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.translate((width - ink.width() * side) / 2 - ink.x() * side,
                        (height - ink.height() * side) / 2 - ink.y() * side);
      control.PaintTo(painter);
      return image;
    }
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    // Every size from the full source, so that no size inherits another's blur.
    TBitmap fitted;
    fitted.SetImage(bitmap->Image());  // shares the source's pixels; Resize reads them
    fitted.Resize(width, height);
    return fitted.Image();
  }
  auto& control = dynamic_cast<TControl&>(*source);
  control.SetWidth(float(width));
  control.SetHeight(float(height));
  return control.MakeScreenshot()->Image();
}

QImage TTargetExporter::Covered(TObject* source, int width, int height) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source))
    return TIconConverter::ResizeAndCut(*bitmap, width, height)->Image();
  auto& control = dynamic_cast<TControl&>(*source);
  if (const auto natural = FNaturalSizes.find(&control); natural != FNaturalSizes.end()) {
    control.SetWidth(float(natural->second.width()));
    control.SetHeight(float(natural->second.height()));
  }
  return TIconConverter::ResizeAndCut(control, width, height)->Image();
}

QImage TTargetExporter::Overlay(QImage image, TObject* source, double fraction) {
  // The source fitted into the centred square of `fraction` of the side, over `image`.
  const int n = image.width();
  const int side = SafeSquare(n, ArtBox(fraction));
  if (side > 0)
    QPainter(&image).drawImage((n - side) / 2, (n - side) / 2, Fitted(source, side, side));
  return image;
}

QImage TTargetExporter::LogoInCircle(TObject* source, int side, int circle) {
  // Fitted into the circle's square first; a logo whose ink reaches past the circle (a
  // square's corners do) is made smaller until it does not.
  const int box = SafeSquare(circle, ArtBox(1.0));
  QImage logo = Fitted(source, box, box);
  const double reach = InkRadius(logo);
  if (reach > circle / 2.0) {
    int fitted = int(std::floor(box * (circle / 2.0) / reach));
    if ((side - fitted) % 2 != 0) --fitted;
    logo = Fitted(source, std::max(fitted, 1), std::max(fitted, 1));
  }
  QImage image = Blank(side);
  QPainter(&image).drawImage((side - logo.width()) / 2, (side - logo.height()) / 2, logo);
  // What rounding at this size still leaves outside the circle goes.
  CutToCircle(image, circle);
  return image;
}

QImage TTargetExporter::BackgroundLayer(int size) {
  if (!FLayers.Background) return Blank(size, FOptions.Background);
  const QImage layer = Covered(FLayers.Background, size, size);
  // The layer is shown as it is, so it is made opaque over the background colour.
  QImage opaque = Blank(size, FOptions.Background);
  QPainter(&opaque).drawImage(0, 0, layer);
  return opaque;
}

QImage TTargetExporter::ShownBackground(int size) {
  // The middle of a full layer, as the launcher's viewport shows it.
  const int layer = Round(size * kLegacyLayer);
  return BackgroundLayer(layer).copy((layer - size) / 2, (layer - size) / 2, size, size);
}

bool TTargetExporter::SourceFillsItsSquare() {
  if (!FFillsItsSquare) {
    const THeldSources held(*this);  // a control is drawn to look at
    // The source's own square, whatever room the padding leaves around it.
    FFillsItsSquare = OpaqueToItsEdges(Fitted(FSource, kShapeProbe, kShapeProbe));
  }
  return *FFillsItsSquare;
}

QImage TTargetExporter::Picture(const TIconPicture& picture) {
  return MadeOnce(Key(picture), [&] { return Make(picture); });
}

QImage TTargetExporter::MadeOnce(const TPictureKey& key, const std::function<QImage()>& make) {
  std::promise<QImage> making;
  {
    std::unique_lock lock(FMadeLock);
    if (auto it = FMade.find(key); it != FMade.end()) {
      const std::shared_future<QImage> made = it->second;
      lock.unlock();
      return made.get();  // made, or being made on another worker
    }
    FMade.emplace(key, making.get_future().share());
  }
  try {
    QImage image = make();
    making.set_value(image);
    return image;
  } catch (...) {
    making.set_exception(std::current_exception());
    throw;
  }
}

QImage TTargetExporter::LegacyArt(int size) {
  return Overlay(Blank(size), ForegroundSource(), kLegacySafe);
}

QImage TTargetExporter::Art(const TIconPicture& picture) {
  const int n = picture.Size;
  TPictureKey key = Key(picture);
  std::get<5>(key) = true;
  switch (picture.Look) {
    case TIconLook::Opaque:
      // The light iOS icon's art: the foreground placed as that icon places its source.
      if (FLayers.Foreground)
        return MadeOnce(key, [&] { return FittedArt(FLayers.Foreground, n); });
      return Picture({n, TIconLook::Plain, {}});
    case TIconLook::Background:
      return Blank(n);
    case TIconLook::Dark:
      // The glyph where the light icon has its art, so that the icon keeps its size when the
      // phone turns dark.
      return MadeOnce(key, [&] {
        return FLayers.Dark ? FittedArt(FLayers.Dark, n) : Art({n, TIconLook::Opaque, {}});
      });
    case TIconLook::Legacy:
      return MadeOnce(key, [&] { return LegacyArt(n); });
    case TIconLook::Tile: {
      const QImage tile = Art(*Base(picture));
      QImage image = Blank(n);
      QPainter(&image).drawImage((n - tile.width()) / 2, (n - tile.height()) / 2, tile);
      return image;
    }
    case TIconLook::LegacyRound:
      return MadeOnce(key, [&] { return Overlay(Blank(n), ForegroundSource(), kRoundSafe); });
    case TIconLook::Maskable:
      return MadeOnce(key, [&] { return Overlay(Blank(n), ForegroundSource(), kMaskableSafe); });
    case TIconLook::Startup:
      return Picture(Base(picture).value_or(picture));
    default:
      return Picture(picture);
  }
}

std::optional<TIconPicture> TTargetExporter::Base(const TIconPicture& picture) const {
  const int n = picture.Size;
  switch (picture.Look) {
    case TIconLook::Opaque:
      return TIconPicture{n, TIconLook::Plain, {}};
    case TIconLook::Monochrome:
      if (!FLayers.Monochrome) return TIconPicture{n, TIconLook::Foreground, {}};
      break;
    case TIconLook::Tile:
      return TIconPicture{SafeSquare(n, Z::Tile), TIconLook::Legacy, {}};
    case TIconLook::Startup:
      if (FOptions.SplashFill == TSplashFill::Logo) {
        // Without a dark logo of its own, the dark images show the light one, made once.
        TIconPicture logo{kLaunchLogoPoints * picture.Scale, TIconLook::SplashImage, {}};
        logo.Dark = picture.Dark && FLayers.SplashDark;
        return logo;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

QImage TTargetExporter::Make(const TIconPicture& picture) {
  const int n = picture.Size;
  const bool dark = picture.Dark;
  QImage image;
  switch (picture.Look) {
    case TIconLook::Plain:
      image = FittedArt(FSource, n);
      break;
    case TIconLook::Opaque:
      image = Blank(n, FOptions.Background);
      QPainter(&image).drawImage(0, 0, Picture(*Base(picture)));
      break;
    case TIconLook::Foreground:
      image = Overlay(Blank(n), ForegroundSource(), kAdaptiveSafe);
      break;
    case TIconLook::Background:
      image = BackgroundLayer(n);
      break;
    case TIconLook::Monochrome: {
      image = FLayers.Monochrome ? Overlay(Blank(n), FLayers.Monochrome, kAdaptiveSafe)
                                 : Picture(*Base(picture)).copy();
      QPainter painter(&image);
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(image.rect(), Qt::white);
      break;
    }
    case TIconLook::Legacy:
      image = Overlay(ShownBackground(n), ForegroundSource(), kLegacySafe);
      break;
    case TIconLook::LegacyRound: {
      const QImage disc = Overlay(ShownBackground(n), ForegroundSource(), kRoundSafe);
      image = Blank(n);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(disc);
      painter.drawEllipse(QRectF(0, 0, n, n));
      break;
    }
    case TIconLook::Maskable:
      image = Overlay(BackgroundLayer(n), ForegroundSource(), kMaskableSafe);
      break;
    case TIconLook::Dark:
      image = Art(picture);
      if (FOptions.DarkBackground) {
        QImage art = image;
        image = Blank(n, *FOptions.DarkBackground);
        QPainter(&image).drawImage(0, 0, art);
      }
      break;
    case TIconLook::BundleDark:
      image = Art({n, TIconLook::Dark, {}});
      break;
    case TIconLook::Tinted:
      image = Grey(FLayers.Tinted ? FittedArt(FLayers.Tinted, n) : Art({n, TIconLook::Opaque, {}}));
      break;
    case TIconLook::Tile: {
      const QImage tile = Picture(*Base(picture));
      const int side = tile.width();
      image = Blank(n);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrushOrigin((n - side) / 2, (n - side) / 2);
      painter.setBrush(tile);
      painter.drawRoundedRect(QRectF((n - side) / 2, (n - side) / 2, side, side),
                              side * Z::TileRadius, side * Z::TileRadius);
      break;
    }
    case TIconLook::SplashIcon:
      image = LogoInCircle(LaunchLogo(dark), n, SafeSquare(n, kSplashCircle));
      break;
    case TIconLook::SplashImage:
      image = FOptions.SplashFill == TSplashFill::Cover ? Covered(SplashPicture(dark), n, n)
                                                        : LogoInCircle(LaunchLogo(dark), n, n);
      break;
    case TIconLook::MacBody: {
      // Art that fills its square goes on the body macOS draws its own icons on; art with a
      // shape and margins of its own is kept as it is.
      const bool layers = FLayers.Foreground != nullptr;
      if (!layers && !OpaqueToItsEdges(Picture({kShapeProbe, TIconLook::Plain, {}}))) {
        image = Picture({n, TIconLook::Plain, {}});
        break;
      }
      image = MacBodyIcon(
          Picture({MacBodySide(n), layers ? TIconLook::Legacy : TIconLook::Plain, {}}), n);
      break;
    }
    case TIconLook::WinPlated:
    case TIconLook::WinBare: {
      const int h = picture.Rows();
      image = QImage(n, h, QImage::Format_ARGB32_Premultiplied);
      const bool plated = picture.Look == TIconLook::WinPlated;
      image.fill(plated ? FOptions.Background : QColor(Qt::transparent));
      QPainter painter(&image);
      if (plated && FLayers.Background) painter.drawImage(0, 0, Covered(FLayers.Background, n, h));
      // A whole number of pixels on either side, as the square boxes keep.
      const int w = std::max(SafeSquare(n, ArtBox(picture.ArtWidth / 100.0)), 1);
      const int bh = std::max(SafeSquare(h, ArtBox(picture.ArtHeight / 100.0)), 1);
      painter.drawImage((n - w) / 2, (h - bh) / 2, Fitted(ForegroundSource(), w, bh));
      break;
    }
    case TIconLook::BundleArt:
      image = Art({n, TIconLook::Legacy, {}});
      break;
    case TIconLook::BundleBack:
      image = ShownBackground(n);
      break;
    case TIconLook::Startup: {
      if (LogoRowsOnly(picture)) {
        image = Shown(picture, LogoRows(picture));
        break;
      }
      const int h = picture.Rows();
      image = QImage(n, h, QImage::Format_ARGB32_Premultiplied);
      image.fill(dark ? FOptions.SplashDarkBackground : FOptions.SplashBackground);
      QPainter(&image).drawImage(0, 0, Covered(SplashPicture(dark), n, h));
      break;
    }
  }
  return image;
}

TTargetExporter::TPictureKey TTargetExporter::Key(const TIconPicture& picture) {
  return {picture.Size,  picture.Height, picture.Look,     picture.Dark,
          picture.Scale, false,          picture.ArtWidth, picture.ArtHeight};
}

bool TTargetExporter::LogoRowsOnly(const TIconPicture& picture) const {
  return picture.Look == TIconLook::Startup && FOptions.SplashFill == TSplashFill::Logo;
}

QImage TTargetExporter::LogoRows(const TIconPicture& picture) {
  // Placed as in the whole image, centred, from the first row that holds the logo (or the
  // image's first, for a logo taller than it).
  const QImage shown = Picture(*Base(picture));
  const int n = picture.Size, rows = std::min(shown.height(), picture.Rows());
  QImage image(n, rows, QImage::Format_ARGB32_Premultiplied);
  image.fill(picture.Dark ? FOptions.SplashDarkBackground : FOptions.SplashBackground);
  QPainter(&image).drawImage((n - shown.width()) / 2, (rows - shown.height()) / 2, shown);
  return image;
}

std::vector<TPngBand> TTargetExporter::StartupBands(const TIconPicture& picture,
                                                    const QImage& logoRows) const {
  const int above = (picture.Rows() - logoRows.height()) / 2;
  const int below = picture.Rows() - above - logoRows.height();
  QImage colour(picture.Size, 1, QImage::Format_ARGB32_Premultiplied);
  colour.fill(picture.Dark ? FOptions.SplashDarkBackground : FOptions.SplashBackground);
  std::vector<TPngBand> bands;
  if (above > 0) bands.push_back({colour, above - 1});
  bands.push_back({logoRows, 0});
  if (below > 0) bands.push_back({colour, below - 1});
  return bands;
}

QImage TTargetExporter::Shown(const TIconPicture& picture, const QImage& made) const {
  if (!LogoRowsOnly(picture)) return made;
  QImage image(picture.Size, picture.Rows(), QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  for (const TPngBand& band : StartupBands(picture, made))
    for (int r = 0; r < band.Rows.height() + band.Copies; ++r, ++y)
      std::memcpy(image.scanLine(y), band.Rows.constScanLine(std::min(r, band.Rows.height() - 1)),
                  size_t(image.bytesPerLine()));
  return image;
}

qint64 TTargetExporter::PixelsMade(const TIconPicture& picture) const {
  const qint64 rows =
      LogoRowsOnly(picture) ? std::min(Base(picture)->Rows(), picture.Rows()) : picture.Rows();
  return qint64(picture.Width()) * rows;
}

std::vector<QImage> TTargetExporter::Pictures(const TPlannedFile& file) {
  // A picture that only this file shows is made for it and let go with it; one that other
  // files show too is kept for them.
  std::vector<QImage> pictures;
  for (const TIconPicture& p : file.Pictures)
    pictures.push_back(LogoRowsOnly(p)         ? LogoRows(p)
                       : FShared.count(Key(p)) ? Picture(p)
                                               : Make(p));
  return pictures;
}

QByteArray TTargetExporter::Encoded(const TPlannedFile& file, std::vector<QImage> pictures) const {
  switch (file.Kind) {
    case TFileKind::Png: {
      // An opaque icon leaves its alpha channel behind (the encoder then writes RGB); a file
      // whose store asks for 32-bit keeps RGBA. A picture held by nothing else is let go
      // half-way through its encoding.
      const TIconPicture& picture = file.Pictures.front();
      QImage pixels = std::move(pictures.front());
      const QByteArray bytes =
          picture.Look == TIconLook::Opaque
              ? EncodePng(pixels.convertToFormat(QImage::Format_RGB32))
          : LogoRowsOnly(picture)
              ? EncodePng(StartupBands(picture, pixels), {.AlwaysRgba = file.Rgba})
              : EncodePng(std::move(pixels), {.AlwaysRgba = file.Rgba});
      if (!bytes.isEmpty()) return bytes;
      // One that cannot be encoded fails here, with the house encoder's message.
      TBitmap bitmap;
      if (!pixels.isNull()) bitmap.SetImage(Shown(picture, pixels));
      return bitmap.Encode(file.Path);
    }
    case TFileKind::Ico:
      return IcoFile(pictures);
    case TFileKind::Icns: {
      std::vector<TIcnsEntry> entries;
      for (size_t i = 0; i < pictures.size(); ++i)
        entries.push_back({file.Pictures[i].IcnsType, pictures[i]});
      return IcnsFile(entries);
    }
    case TFileKind::Text:
      return file.Text;
    case TFileKind::Copy:
      return ReadWhole(file.CopyFrom);
  }
  return {};
}

TTargetExporter::THeldSources::THeldSources(TTargetExporter& exporter) : FExporter(exporter) {
  if (FExporter.FHolds++ > 0) return;
  FExporter.FNaturalSizes.clear();
  for (TObject* source : FExporter.Sources())
    if (auto* control = dynamic_cast<TControl*>(source)) {
      FExporter.FNaturalSizes[control] = QSizeF(control->Width(), control->Height());
      FRestores.push_back(std::make_shared<TControlRestore>(control));
    }
}

TTargetExporter::THeldSources::~THeldSources() {
  if (--FExporter.FHolds > 0) return;
  FRestores.clear();
  FExporter.FNaturalSizes.clear();
}

const TTargetOptions& TTargetExporter::LayeredOptions() {
  if (!FLayered) {
    TTargetOptions options = FOptions;
    options.BackgroundPicture = FLayers.Background != nullptr;
    options.ForegroundLayer = FLayers.Foreground != nullptr;
    options.IosDark = FLayers.Dark || FLayers.Foreground;
    options.IosTinted = FLayers.Tinted || FLayers.Foreground;
    options.IosDarkLayer = FLayers.Dark != nullptr;
    options.IosTintedLayer = FLayers.Tinted != nullptr;
    options.SplashDarkPicture = FLayers.SplashDark != nullptr;
    options.Monochrome = FLayers.Monochrome || FLayers.Foreground || !SourceFillsItsSquare();
    if (options.ForegroundLayer) {
      const THeldSources held(*this);  // the documents' own sizes; a control drawn for its ink
      PlaceBundleSvg(options.SvgForeground, FLayers.Foreground, TIconLook::BundleArt);
      PlaceBundleSvg(options.SvgBackground, FLayers.Background, TIconLook::BundleBack);
      PlaceBundleSvg(options.SvgDark, FLayers.Dark, TIconLook::BundleDark);
      PlaceBundleSvg(options.SvgTinted, FLayers.Tinted, TIconLook::Tinted);
    }
    FLayered = options;
  }
  return *FLayered;
}

void TTargetExporter::PlaceBundleSvg(TTargetOptions::TBundleSvg& svg, TObject* layer,
                                     TIconLook look) {
  if (svg.File.isEmpty()) return;
  // Only an SVG document has a size of its own in points; a drawing, or a document reduced to
  // the canvas limit, is drawn to a picture instead.
  auto* control = dynamic_cast<TControl*>(layer);
  const auto natural = control ? FNaturalSizes.find(control) : FNaturalSizes.end();
  if (!control || control->ClassName() != u"TSvgImage" || natural == FNaturalSizes.end() ||
      natural->second.isEmpty() ||
      std::max(natural->second.width(), natural->second.height()) >= TBitmap::MaxCanvasSide) {
    svg.File.clear();
    return;
  }
  // The bundle draws the document at its size, centred on the canvas; scaled and moved, it
  // lands where the look's picture has it.
  const QSizeF size = natural->second;
  const double side = std::max(size.width(), size.height());
  if (look == TIconLook::BundleBack) {  // cut to cover the layer the launcher shows the middle of
    svg.Scale = Round(kBundleCanvas * kLegacyLayer) / std::min(size.width(), size.height());
    svg.Move = {};
    return;
  }
  const int box = look == TIconLook::BundleArt ? SafeSquare(kBundleCanvas, ArtBox(kLegacySafe))
                  : FOptions.Padding > 0       ? SafeSquare(kBundleCanvas, ArtBox(1.0))
                                               : kBundleCanvas;
  // Fitted as Fitted fits it: the square the document is centred in, or its ink when trimmed.
  QRectF ink(0, 0, 1, 1);
  if (FOptions.Trim && !Trimmed(layer).Ink.isEmpty()) ink = Trimmed(layer).Ink;
  svg.Scale = box / (std::max(ink.width(), ink.height()) * side);
  svg.Move = -svg.Scale * side * (ink.center() - QPointF(0.5, 0.5));
}

TPlannedSet TTargetExporter::PlanSet(TExportTarget target, const QString& subFolder,
                                     const TWriteEvents& events) {
  const std::vector<TObject*> sources = Sources();
  bool drawn = false;
  TObject* unknown = nullptr;
  for (TObject* source : sources) {
    if (dynamic_cast<TControl*>(source))
      drawn = true;
    else if (!dynamic_cast<const TBitmap*>(source))
      unknown = source;
  }
  CheckOutputFolder(FOutputDir);
  CheckSource(FSource && !unknown ? FSource : unknown);

  const TTargetOptions& options = LayeredOptions();
  if (target == TExportTarget::Android && !options.Monochrome && events.OnNote)
    events.OnNote(NoMonochromeNote);
  const auto plan = std::make_shared<const std::vector<TPlannedFile>>(PlanTarget(target, options));

  TPlannedSet set;
  set.Name = TargetName(target);
  set.Folder = subFolder;
  // A control is drawn on the applying thread alone, so its pictures are made there, one by
  // one; a bitmap's are resampled on the workers beside the encoding. The pictures made for
  // the set are let go once it is written, failures included.
  set.Begin = [this, plan]() -> std::shared_ptr<void> {
    FMade.clear();
    FShared.clear();
    std::set<TPictureKey> seen;
    const auto use = [&](const TIconPicture& p) {
      if (!seen.insert(Key(p)).second) FShared.insert(Key(p));
    };
    for (const TPlannedFile& file : *plan)
      for (const TIconPicture& p : file.Pictures) {
        use(p);
        if (const std::optional<TIconPicture> base = Base(p)) use(*base);
      }
    struct THeld {
      explicit THeld(TTargetExporter& exporter) : Exporter(exporter), Sources(exporter) {}
      TTargetExporter& Exporter;
      THeldSources Sources;
      ~THeld() {
        Exporter.FMade.clear();
        Exporter.FShared.clear();
      }
    };
    return std::make_shared<THeld>(*this);
  };
  for (size_t i = 0; i < plan->size(); ++i) {
    const TPlannedFile& file = (*plan)[i];
    TPlannedWrite write;
    write.Path = file.Path;
    for (const TIconPicture& p : file.Pictures) write.Pixels += PixelsMade(p);
    write.Make = [this, plan, i, drawn](bool showing) {
      const TPlannedFile& file = (*plan)[i];
      auto pictures = std::make_shared<std::vector<QImage>>();
      if (drawn) *pictures = Pictures(file);
      TFileJob job;
      job.Encode = [this, plan, i, pictures, drawn, showing] {
        const TPlannedFile& file = (*plan)[i];
        if (!drawn) *pictures = Pictures(file);
        // What is shown once written is kept until then; otherwise the pictures go with the
        // encoding.
        return Encoded(file, showing ? *pictures : std::move(*pictures));
      };
      job.Show = [this, plan, i, pictures](const TShowPicture& show) {
        const TPlannedFile& file = (*plan)[i];
        if (pictures->empty()) show(file.Path, QImage());
        for (size_t k = 0; k < pictures->size(); ++k)
          show(file.Path, Shown(file.Pictures[k], (*pictures)[k]));
      };
      return job;
    };
    set.Files.push_back(std::move(write));
  }
  return set;
}
