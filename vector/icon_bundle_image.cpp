/*
 * Reads an icon bundle, a folder whose icon.json lists groups of layers over a background fill,
 * and draws it as one square picture. LoadFromFile settles the JSON for one appearance: Pick
 * chooses the value that applies, the Parse functions check it, and the result is a TIcon holding
 * plain values and loaded pictures. Paint works out how many device pixels it needs and calls
 * Render, which composes layers into groups and groups onto the fill. The finished picture stays
 * in FCache until the icon or the pixel size changes. Problems found while reading travel as
 * TRefusal and leave LoadFromFile as EIconBundleRefused.
 */
#include "vector/icon_bundle_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"

namespace {

const QString kAssets = QStringLiteral("Assets");

// A reason the bundle is refused, raised while reading and turned into EIconBundleRefused.
struct TRefusal {
  // Worded as a clause, because EIconBundleRefused receives it together with the folder.
  QString Reason;
};

// A fill: none, one colour, or a gradient from First at Start to Second at Stop, in shares of
// the canvas measured from its top-left corner.
struct TFill {
  enum class TKind { None, Solid, Gradient } Kind = TKind::None;
  // Solid uses First alone. Both stay invalid colours while Kind is None, so callers test Kind
  // before asking for a brush.
  QColor First, Second;
  // The defaults run straight down the middle; an orientation in the JSON replaces them.
  QPointF Start{0.5, 0}, Stop{0.5, 1};

  // The side is in the units of the painter that will use the brush. Render passes pixels and
  // fills without a transform, so at 512 the default gradient runs from (256, 0) to (256, 512).
  QBrush Brush(double side) const {
    if (Kind == TKind::Solid) return First;
    QLinearGradient gradient(Start * side, Stop * side);
    gradient.setColorAt(0, First);
    gradient.setColorAt(1, Second);
    return gradient;
  }
};

struct TPosition {
  double Scale = 1;
  QPointF Translation;  // points, right and down
};

struct TLayer {
  // Key into TIcon::Pictures. LoadFromFile loads the picture before it stores the layer, and
  // Render's lookup relies on that.
  QString Picture;
  // Kept as read, even outside 0 to 1; Render clamps it.
  double Opacity = 1;
  TPosition Position;
  TFill Fill;  // None: the picture's own colours
  // Blends with the layers beneath it in the same group, not with what lies behind the group.
  QPainter::CompositionMode Blend = QPainter::CompositionMode_SourceOver;
};

struct TGroup {
  std::vector<TLayer> Layers;  // back to front
  double Opacity = 1;
  // Applied after each layer's own position, so it moves and scales the group as a whole.
  TPosition Position;
  QPainter::CompositionMode Blend = QPainter::CompositionMode_SourceOver;
};

// The system's own fills, for "automatic" and its light and dark: a pale and a deep grey
// gradient, top to bottom.
const QColor kSystemLight[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xE4, 0xEA)};
const QColor kSystemDark[] = {QColor(0x48, 0x48, 0x4C), QColor(0x1C, 0x1C, 0x1E)};
// The automatic gradient of a colour: from a lighter tint of it at the top to the colour.
constexpr double kAutomaticLift = 0.25;

// Linear in each channel, alpha included: t of 0 gives a, 1 gives b. With white as b and t of
// 0.25, a channel at 0.4 becomes 0.55.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t),
                          float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A value that is no string reads as empty text and goes through the same check. The message
// quotes at most 80 characters, however long the text is.
QColor ParseColor(const QJsonValue& value) {
  const QString text = value.toString();
  if (const std::optional<QColor> color = ReadBundleColor(text)) return *color;
  throw TRefusal{
      QStringLiteral("the colour \"%1\" is not one the bundle format knows").arg(text.left(80))};
}

QJsonObject Object(const QJsonValue& value, const QString& what) {
  if (!value.isObject()) throw TRefusal{QStringLiteral("%1 is not an object").arg(what)};
  return value.toObject();
}

// A missing or null list counts as empty, so loops over it simply do not run. Callers that need a
// fixed length check the size themselves.
QJsonArray Array(const QJsonValue& value, const QString& what) {
  if (value.isUndefined() || value.isNull()) return {};
  if (!value.isArray()) throw TRefusal{QStringLiteral("%1 is not a list").arg(what)};
  return value.toArray();
}

// The fallback stands in only for a missing or null value. A value of another type, such as the
// string "0.5", is refused rather than converted.
double Number(const QJsonValue& value, const QString& what, double fallback) {
  if (value.isUndefined() || value.isNull()) return fallback;
  if (!value.isDouble() || !std::isfinite(value.toDouble()))
    throw TRefusal{QStringLiteral("%1 is not a number").arg(what)};
  return value.toDouble();
}

// The value of `key` for the appearance: the specialization naming it, else the one naming no
// appearance, else the key itself. Specializations for another idiom than the square icon's
// (the watch's circle) are passed over.
QJsonValue Pick(const QJsonObject& object, const QString& key, const QString& appearance,
                const QString& where) {
  const QString name = key + QStringLiteral("-specializations");
  QJsonValue fallback = object.value(key);
  bool fallbackSpecial = false;
  for (const QJsonValue& v : Array(object.value(name), where + u' ' + name)) {
    if (!v.isObject()) throw TRefusal{QStringLiteral("%1 %2 holds a non-object").arg(where, name)};
    // An entry for the wanted appearance ends the search at once, wherever it stands. Of the
    // entries naming no appearance the first is kept, and it overrides the plain key. An entry
    // without "value" yields undefined, which the parsers treat as an absent setting.
    const QJsonObject entry = v.toObject();
    const QString idiom = entry.value(QStringLiteral("idiom")).toString();
    if (!idiom.isEmpty() && idiom != u"square") continue;
    const QString a = entry.value(QStringLiteral("appearance")).toString();
    if (a == appearance) return entry.value(QStringLiteral("value"));
    if (a.isEmpty() && !fallbackSpecial) {
      fallback = entry.value(QStringLiteral("value"));
      fallbackSpecial = true;
    }
  }
  return fallback;
}

// The canvas flag decides what a missing or "automatic" fill means: the system gradient behind the
// whole icon, but no fill for a layer, which keeps the picture's colours. The appearance matters
// only for that system gradient, since Pick has already chosen the value.
TFill ParseFill(const QJsonValue& value, const QString& appearance, const QString& where,
                bool canvas) {
  TFill fill;
  // Leaves Start and Stop at their defaults, which makes the gradient run from top to bottom.
  const auto system = [&](bool dark) {
    fill.Kind = TFill::TKind::Gradient;
    fill.First = (dark ? kSystemDark : kSystemLight)[0];
    fill.Second = (dark ? kSystemDark : kSystemLight)[1];
  };
  if (value.isUndefined() || value.isNull()) {
    if (canvas) system(appearance == u"dark");
    return fill;
  }
  if (value.isString()) {
    const QString word = value.toString();
    if (word == u"automatic") {
      if (canvas) system(appearance == u"dark");  // a layer's: its own colours
    } else if (word == u"system-light" || word == u"system-dark") {
      system(word == u"system-dark");
    } else if (word != u"none") {
      throw TRefusal{QStringLiteral("%1 fill \"%2\" is not one the bundle format knows")
                         .arg(where, word.left(40))};
    }
    return fill;
  }
  const QJsonObject object = Object(value, where + QStringLiteral(" fill"));
  // Returns before the orientation is read, as a single colour has no direction. If "solid" stands
  // beside a gradient key, "solid" wins.
  if (object.contains(QStringLiteral("solid"))) {
    fill.Kind = TFill::TKind::Solid;
    fill.First = ParseColor(object.value(QStringLiteral("solid")));
    return fill;
  }
  fill.Kind = TFill::TKind::Gradient;
  if (object.contains(QStringLiteral("automatic-gradient"))) {
    fill.Second = ParseColor(object.value(QStringLiteral("automatic-gradient")));
    // The given colour is the lower end. A channel of 0.2 in it starts at 0.4 at the top.
    fill.First = Mix(fill.Second, Qt::white, kAutomaticLift);
  } else if (object.contains(QStringLiteral("linear-gradient"))) {
    const QJsonArray stops = Array(object.value(QStringLiteral("linear-gradient")),
                                   where + QStringLiteral(" linear-gradient"));
    // A null list arrives here as an empty one and is refused too.
    if (stops.size() != 2)
      throw TRefusal{QStringLiteral("%1 linear-gradient has not two colours").arg(where)};
    fill.First = ParseColor(stops[0]);
    fill.Second = ParseColor(stops[1]);
  } else {
    throw TRefusal{QStringLiteral("%1 fill is neither solid nor a gradient").arg(where)};
  }
  if (object.contains(QStringLiteral("orientation"))) {
    const QJsonObject o =
        Object(object.value(QStringLiteral("orientation")), where + QStringLiteral(" orientation"));
    // Each coordinate falls back by itself: a start of {"x": 0} gives (0, 0), keeping the default
    // y. A point that is left out keeps its default, while one that is null is refused.
    const auto point = [&](const char* key, QPointF fallback) {
      const QJsonValue v = o.value(QLatin1String(key));
      if (v.isUndefined()) return fallback;
      const QJsonObject p = Object(v, where + QStringLiteral(" orientation"));
      return QPointF(Number(p.value(QStringLiteral("x")), where, fallback.x()),
                     Number(p.value(QStringLiteral("y")), where, fallback.y()));
    };
    fill.Start = point("start", fill.Start);
    fill.Stop = point("stop", fill.Stop);
  }
  return fill;
}

TPosition ParsePosition(const QJsonValue& value, const QString& where) {
  TPosition position;
  if (value.isUndefined() || value.isNull()) return position;
  const QJsonObject object = Object(value, where + QStringLiteral(" position"));
  position.Scale =
      Number(object.value(QStringLiteral("scale")), where + QStringLiteral(" scale"), 1);
  const QJsonArray t = Array(object.value(QStringLiteral("translation-in-points")),
                             where + QStringLiteral(" translation-in-points"));
  if (!t.isEmpty()) {
    if (t.size() != 2)
      throw TRefusal{QStringLiteral("%1 translation-in-points is not two numbers").arg(where)};
    position.Translation = QPointF(Number(t[0], where, 0), Number(t[1], where, 0));
  }
  // A scale of zero or less draws nothing; one far beyond any design is refused.
  if (position.Scale > 1000 || std::abs(position.Translation.x()) > 1e5 ||
      std::abs(position.Translation.y()) > 1e5)
    throw TRefusal{QStringLiteral("%1 position is out of range").arg(where)};
  return position;
}

// Names are matched exactly, case included. A missing value reads as an empty string, is not in
// the table and so also gives normal.
QPainter::CompositionMode ParseBlend(const QJsonValue& value) {
  static const std::map<QString, QPainter::CompositionMode> kModes = {
      {QStringLiteral("normal"), QPainter::CompositionMode_SourceOver},
      {QStringLiteral("multiply"), QPainter::CompositionMode_Multiply},
      {QStringLiteral("screen"), QPainter::CompositionMode_Screen},
      {QStringLiteral("overlay"), QPainter::CompositionMode_Overlay},
      {QStringLiteral("darken"), QPainter::CompositionMode_Darken},
      {QStringLiteral("lighten"), QPainter::CompositionMode_Lighten},
      {QStringLiteral("color-dodge"), QPainter::CompositionMode_ColorDodge},
      {QStringLiteral("color-burn"), QPainter::CompositionMode_ColorBurn},
      {QStringLiteral("soft-light"), QPainter::CompositionMode_SoftLight},
      {QStringLiteral("hard-light"), QPainter::CompositionMode_HardLight},
      {QStringLiteral("difference"), QPainter::CompositionMode_Difference},
      {QStringLiteral("exclusion"), QPainter::CompositionMode_Exclusion},
      {QStringLiteral("plus-lighter"), QPainter::CompositionMode_Plus},
  };
  // The modes without a counterpart here (hue, colour, plus-darker...) are drawn as normal.
  const auto it = kModes.find(value.toString());
  return it == kModes.end() ? QPainter::CompositionMode_SourceOver : it->second;
}

// Goes through Pick, so a group or layer can be hidden in one appearance and shown in another.
// Missing or null means visible.
bool Hidden(const QJsonObject& object, const QString& appearance, const QString& where) {
  const QJsonValue v = Pick(object, QStringLiteral("hidden"), appearance, where);
  if (v.isUndefined() || v.isNull()) return false;
  if (!v.isBool()) throw TRefusal{QStringLiteral("%1 hidden is not true or false").arg(where)};
  return v.toBool();
}

// The transform of a position: scaled about the canvas's centre, then moved.
QTransform Placed(const TPosition& p) {
  // Qt applies the leftmost transform first: the centre moves to the origin, the scale acts there,
  // and the last step moves back and adds the translation. The translation is therefore not
  // scaled: with scale 2 and a move of 10 to the right, a point 100 right of the centre ends 210
  // right of it.
  const double c = TIconBundleImage::CanvasPoints / 2.0;
  return QTransform::fromTranslate(-c, -c) * QTransform::fromScale(p.Scale, p.Scale) *
         QTransform::fromTranslate(c + p.Translation.x(), c + p.Translation.y());
}

}  // namespace

// The parsed bundle: the fill, the groups back to front, and each picture by name, loaded.
struct TIconBundleImage::TIcon {
  TFill Fill;
  std::vector<TGroup> Groups;
  // Layers naming the same file share one entry. The two classes are held as TObject, and Render
  // tells them apart by dynamic_cast.
  std::map<QString, std::unique_ptr<TObject>> Pictures;  // TBitmap or TSvgImage
  // The bundle's folder, from which InAppearance loads again.
  QString Name;
  std::vector<TBundleAppearance> Appearances;  // besides the default, given something of their own
};

TIconBundleImage::TIconBundleImage(TComponent* owner) : TControl(owner) {}

TIconBundleImage::~TIconBundleImage() = default;

// Everything is built in a local TIcon and handed over only at the end, so a refused bundle leaves
// the icon loaded before, its cache and the control's bounds as they were.
void TIconBundleImage::LoadFromFile(const QString& path, TAppearance appearance) {
  const QString folder = IconBundleFolder(path);
  const QString a = BundleAppearanceName(appearance);
  auto icon = std::make_shared<TIcon>();
  icon->Name = folder;
  try {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) throw TRefusal{QStringLiteral("it is not a folder")};
    QFile file(dir.filePath(IconBundleJsonFile()));
    if (!file.exists()) throw TRefusal{QStringLiteral("the bundle has no icon.json")};
    // Checked before the file is read into memory. Exactly 1048576 bytes still pass.
    if (file.size() > (qint64(1) << 20))
      throw TRefusal{QStringLiteral("its icon.json is over 1 MB")};
    if (!file.open(QIODevice::ReadOnly))
      throw TRefusal{QStringLiteral("its icon.json cannot be read: %1").arg(file.errorString())};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
      throw TRefusal{QStringLiteral("its icon.json is not JSON: %1 at byte %2")
                         .arg(error.errorString())
                         .arg(error.offset)};
    if (!document.isObject()) throw TRefusal{QStringLiteral("its icon.json is not an object")};
    const QJsonObject root = document.object();
    icon->Appearances = BundleAppearances(root);
    // The appearance goes to both calls: Pick chooses the value by it, and ParseFill needs it when
    // that value is "automatic" or absent.
    icon->Fill = ParseFill(Pick(root, QStringLiteral("fill"), a, QStringLiteral("the icon's")), a,
                           QStringLiteral("the icon's"), true);
    const QJsonArray groups = Array(root.value(QStringLiteral("groups")), QStringLiteral("groups"));
    // Counts across all groups that are shown, hidden layers included.
    int layers = 0;
    // Listed front first; drawn back to front.
    for (qsizetype g = groups.size() - 1; g >= 0; --g) {
      // Numbered from 1 in the order of the file. The loop runs backwards, so with three groups a
      // fault in the last one is met first and reported as group 3.
      const QString where = QStringLiteral("group %1").arg(g + 1);
      const QJsonObject object = Object(groups[g], where);
      // Skipped before anything else in it is read: a hidden group's layers are not checked or
      // counted, nor are their pictures loaded.
      if (Hidden(object, a, where)) continue;
      TGroup group;
      group.Opacity = Number(Pick(object, QStringLiteral("opacity"), a, where), where, 1);
      group.Position = ParsePosition(Pick(object, QStringLiteral("position"), a, where), where);
      group.Blend = ParseBlend(Pick(object, QStringLiteral("blend-mode"), a, where));
      const QJsonArray list =
          Array(object.value(QStringLiteral("layers")), where + QStringLiteral(" layers"));
      for (qsizetype l = list.size() - 1; l >= 0; --l) {
        const QString at = QStringLiteral("%1, layer %2").arg(where).arg(l + 1);
        if (++layers > MaxLayers)
          throw TRefusal{QStringLiteral("it has more than %1 layers").arg(MaxLayers)};
        const QJsonObject lo = Object(list[l], at);
        if (Hidden(lo, a, at)) continue;
        TLayer layer;
        // Also goes through Pick, so a layer can show a different picture in each appearance.
        const QJsonValue image = Pick(lo, QStringLiteral("image-name"), a, at);
        layer.Picture = image.toString();
        if (!image.isString() || layer.Picture.isEmpty())
          throw TRefusal{QStringLiteral("%1 names no picture").arg(at)};
        // A name, never a path: nothing outside Assets/ is read.
        if (layer.Picture.contains(u'/') || layer.Picture.contains(u'\\') ||
            layer.Picture.startsWith(u'.'))
          throw TRefusal{QStringLiteral("%1 names \"%2\", which is no picture of Assets/")
                             .arg(at, layer.Picture.left(80))};
        layer.Opacity = Number(Pick(lo, QStringLiteral("opacity"), a, at), at, 1);
        layer.Position = ParsePosition(Pick(lo, QStringLiteral("position"), a, at), at);
        layer.Fill = ParseFill(Pick(lo, QStringLiteral("fill"), a, at), a, at, false);
        layer.Blend = ParseBlend(Pick(lo, QStringLiteral("blend-mode"), a, at));
        // A picture used by several layers is loaded once and counts once towards MaxPictures.
        if (!icon->Pictures.count(layer.Picture)) {
          if (icon->Pictures.size() >= size_t(MaxPictures))
            throw TRefusal{QStringLiteral("it names more than %1 pictures").arg(MaxPictures)};
          const QString path = dir.filePath(kAssets + u'/' + layer.Picture);
          if (!QFileInfo(path).isFile())
            throw TRefusal{QStringLiteral("%1 names Assets/%2, which is not in the bundle")
                               .arg(at, layer.Picture)};
          std::unique_ptr<TObject> picture;
          try {
            // The file's kind decides the class held, and with it the way Render draws the
            // picture.
            if (IsSvgFile(path)) {
              auto svg = std::make_unique<TSvgImage>();
              svg->LoadFromFile(path);
              picture = std::move(svg);
            } else {
              auto bitmap = std::make_unique<TBitmap>();
              bitmap->LoadFromFile(path);
              picture = std::move(bitmap);
            }
          } catch (const ESvgRefused& e) {
            // Thrown from a handler, this is not caught by the handlers beside it but by the outer
            // one, which adds the folder.
            throw TRefusal{QStringLiteral("its picture Assets/%1 is refused: %2")
                               .arg(layer.Picture, e.Reason())};
          } catch (const Exception& e) {
            throw TRefusal{QStringLiteral("its picture Assets/%1 does not load: %2")
                               .arg(layer.Picture, e.Message())};
          }
          icon->Pictures.emplace(layer.Picture, std::move(picture));
        }
        group.Layers.push_back(layer);
      }
      icon->Groups.push_back(std::move(group));
    }
  } catch (const TRefusal& refusal) {
    throw EIconBundleRefused(folder, refusal.Reason);
  }
  FIcon = std::move(icon);
  // The cache recognises its icon by address alone. A new TIcon may be allocated where an old one
  // was freed, so the cache has to be emptied here or it could show the old picture.
  FCache = {};
  // Keeps the top-left corner but resets the size to the canvas, so a size wanted by the caller
  // must be set after loading.
  SetBounds(Position().X(), Position().Y(), CanvasPoints, CanvasPoints);
}

// Reads the bundle from disk again into a new control, so it reflects the files as they are now
// and can be refused even though this one loaded. This control is left unchanged, and the caller
// owns the result.
std::unique_ptr<TObject> TIconBundleImage::InAppearance(TBundleAppearance appearance) const {
  if (!FIcon) throw EIconBundleRefused(QString(), QStringLiteral("no bundle is loaded"));
  auto drawn = std::make_unique<TIconBundleImage>();
  drawn->LoadFromFile(FIcon->Name, appearance);
  return drawn;
}

std::vector<TBundleAppearance> TIconBundleImage::Appearances() const {
  return FIcon ? FIcon->Appearances : std::vector<TBundleAppearance>();
}

// Needs a loaded icon, which Paint checks first. The canvas, the current group and the current
// layer each take a full-size picture of four bytes a pixel: at 4096 pixels that is 64 MiB each,
// 192 MiB together.
QImage TIconBundleImage::Render(int pixels) {
  TIcon& icon = *FIcon;
  // Pixels per canvas point.
  const double unit = double(pixels) / CanvasPoints;
  QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter out(&canvas);
  out.setRenderHint(QPainter::Antialiasing);
  if (icon.Fill.Kind != TFill::TKind::None) out.fillRect(canvas.rect(), icon.Fill.Brush(pixels));
  // A new QImage holds undefined pixels, so it must be cleared before anything is composed onto
  // it.
  const auto blank = [pixels] {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  for (const TGroup& group : icon.Groups) {
    QImage drawn = blank();
    {
      // The inner scope ends this painter before the group's picture is drawn onto the canvas. The
      // layer's painter below is scoped for the same reason.
      QPainter gp(&drawn);
      for (const TLayer& layer : group.Layers) {
        // Each layer gets a picture of its own, so that a fill colours this layer alone and
        // blending and opacity act on the finished result.
        QImage picture = blank();
        {
          QPainter lp(&picture);
          lp.setRenderHint(QPainter::Antialiasing);
          lp.setRenderHint(QPainter::SmoothPixmapTransform);
          // Layer first, then group, then points to pixels. A layer scaled by 2 and moved 10 right
          // puts a point 100 right of the centre at 210; a group scale of 0.5 makes that 105, and
          // a unit of 0.5 gives 52.5 pixels.
          const QTransform placed =
              Placed(layer.Position) * Placed(group.Position) * QTransform::fromScale(unit, unit);
          TObject* source = icon.Pictures.at(layer.Picture).get();
          if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
            // Its pixels are its points, centred on the canvas. Much reduced, it is resampled
            // first, which keeps a small icon from the shimmer of sampling its pixels.
            const QSizeF size = bitmap->Image().size();
            // A picture larger than the canvas starts at a negative offset: one 200 points wider
            // begins at -100 and is cut equally on both sides.
            const QRectF at(QPointF(CanvasPoints - size.width(), CanvasPoints - size.height()) / 2,
                            size);
            // The transform only scales and moves, so the mapped rectangle is exact. It is in
            // pixels, which is why it is drawn without a transform.
            const QRectF shown = placed.mapRect(at);
            lp.setTransform(QTransform());
            // Width alone decides, as the scale is the same both ways. A picture 1000 wide is
            // resampled when shown at 600 but drawn directly at 700, the limit being about 667.
            // Less than a pixel either way leaves nothing useful to resample to and takes the
            // direct path.
            if (shown.width() < size.width() / 1.5 && shown.width() >= 1 && shown.height() >= 1) {
              // The resize works on a separate bitmap; the loaded one must keep its full size for
              // other layers and later renders.
              TBitmap reduced;
              reduced.SetImage(bitmap->Image());
              // Rounded to whole pixels, then drawn into the exact rectangle: a shown width of
              // 99.6 is resampled to 100 and drawn 99.6 wide.
              reduced.Resize(std::max(1, int(std::lround(shown.width()))),
                             std::max(1, int(std::lround(shown.height()))));
              lp.drawImage(shown, reduced.Image());
            } else {
              lp.setTransform(placed);
              lp.drawImage(at, bitmap->Image());
            }
          } else {
            auto& svg = dynamic_cast<TSvgImage&>(*source);
            const QSizeF size = svg.NaturalSize();
            // Centring comes first, so that the middle of the drawing lies on the canvas's centre,
            // about which the placement then scales.
            lp.setTransform(QTransform::fromTranslate((CanvasPoints - size.width()) / 2,
                                                      (CanvasPoints - size.height()) / 2) *
                            placed);
            svg.SetBounds(0, 0, float(size.width()), float(size.height()));
            svg.PaintTo(lp);
          }
          if (layer.Fill.Kind != TFill::TKind::None) {
            // A fill colours the picture's shape, its transparency kept.
            lp.setTransform(QTransform());
            // SourceIn keeps the fill only where the picture has alpha: a half-transparent pixel
            // takes the fill's colour at half strength, an empty one stays empty. The gradient
            // spans the whole canvas, so where the picture lies decides which part of it shows.
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            lp.fillRect(picture.rect(), layer.Fill.Brush(pixels));
          }
        }
        gp.setCompositionMode(layer.Blend);
        gp.setOpacity(std::clamp(layer.Opacity, 0.0, 1.0));
        gp.drawImage(0, 0, picture);
      }
    }
    // The group meets the fill and the groups behind it only here, as one finished picture. Its
    // opacity therefore fades it as a whole, without letting its overlapping layers show through
    // one another.
    out.setCompositionMode(group.Blend);
    out.setOpacity(std::clamp(group.Opacity, 0.0, 1.0));
    out.drawImage(0, 0, drawn);
  }
  return canvas;
}

void TIconBundleImage::Paint(QPainter& painter) {
  if (!FIcon) return;
  const double side = std::min(Width(), Height());
  if (side <= 0) return;
  // Made at the device's resolution, square, and placed in the middle.
  QPaintDevice* device = painter.device();
  // A painter without a device counts as one device pixel per unit.
  const double dpr = device ? device->devicePixelRatioF() : 1.0;
  const QTransform t = painter.worldTransform();
  // The length of a unit step along x after the transform, which rotation does not change. Scaled
  // by 2 and turned by 30 degrees, m11 is 1.732 and m12 is 1, giving 2; a device ratio of 1.5
  // makes it 3.
  const double scale = std::hypot(t.m11(), t.m12()) * dpr;
  // The small subtraction keeps rounding noise from adding a pixel: 256.0000000001 stays 256
  // instead of becoming 257. The upper limit bounds Render's memory; beyond it the picture is
  // stretched.
  const int pixels = std::clamp(int(std::ceil(side * scale - 1e-6)), 1, 4096);
  // Holds a single size, so repainting at the same size is cheap while each change of zoom renders
  // anew. An empty cache has width 0, which matches no request.
  if (FCache.Icon != FIcon.get() || FCache.Picture.width() != pixels)
    FCache = {FIcon.get(), Render(pixels)};
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // In a control 300 wide and 200 high the side is 200 and the picture starts at (50, 0).
  painter.drawImage(QRectF((Width() - side) / 2, (Height() - side) / 2, side, side),
                    FCache.Picture);
}
