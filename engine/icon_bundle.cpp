/*
 * Writes layered icon bundles (a folder with icon.json and its pictures under Assets/) and reads
 * back a few facts from them. For writing, PlanIconBundle gives every layer a file name and a
 * place, appends the picture files to the plan, and passes the filled layers to IconBundleJson,
 * whose text is appended last. For reading, BundleDarkFill and BundleAppearances parse icon.json
 * anew on each call and take only the dark fill or the set of appearances. DrawBundleLooks works
 * on loaded objects instead, putting a bundle's dark and tinted looks into the layers that the
 * exporter draws.
 */
#include "engine/icon_bundle.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "engine/icon_layers.h"
#include "platform/core/object.h"

namespace {

const QString kBundle = QStringLiteral("AppIcon.icon/");
const QString kBundleJson = QStringLiteral("icon.json");
const QString kBundleEnding = QStringLiteral(".icon");
constexpr int kCanvas = 1024;  // the bundle's canvas, in points; a picture of this side fills it

// A number as the bundle keeps it: a scale to five decimals, points to two.
double Rounded(double value, double decimals) {
  // With 5 decimals, 0.123456 becomes 12345.6, is rounded to 12346 and comes back as 0.12346.
  const double shift = std::pow(10.0, decimals);
  return std::round(value * shift) / shift;
}

QJsonObject Position(const TBundlePicture& picture) {
  return {{QStringLiteral("scale"), Rounded(picture.Scale, 5)},
          {QStringLiteral("translation-in-points"),
           QJsonArray{Rounded(picture.Move.x(), 2), Rounded(picture.Move.y(), 2)}}};
}

bool FillsCanvas(const TBundlePicture& picture) {
  return Position(picture) == Position({});
}

QJsonObject Layer(const QString& name, const TBundlePicture& image) {
  QJsonObject layer{{QStringLiteral("glass"), false},
                    {QStringLiteral("image-name"), image.Name},
                    {QStringLiteral("name"), name}};
  // The position is written only when it differs from the default placement, so a reader must take
  // a missing key as that default.
  if (!FillsCanvas(image)) layer.insert(QStringLiteral("position"), Position(image));
  return layer;
}

// A group's shadow and translucency, as the icon editor sets them on a new group (the art's),
// or turned off (the background's, which is the canvas itself).
QJsonObject Group(const QJsonObject& layer, bool effects) {
  return {
      {QStringLiteral("layers"), QJsonArray{layer}},
      {QStringLiteral("shadow"),
       QJsonObject{
           {QStringLiteral("kind"), effects ? QStringLiteral("neutral") : QStringLiteral("none")},
           {QStringLiteral("opacity"), effects ? 0.5 : 0}}},
      {QStringLiteral("translucency"), QJsonObject{{QStringLiteral("enabled"), effects},
                                                   {QStringLiteral("value"), effects ? 0.5 : 0}}}};
}

// An empty appearance gives the entry without an "appearance" key, which is the default that the
// dark and tinted entries depart from.
QJsonObject Specialization(const QString& appearance, const QJsonValue& value) {
  QJsonObject entry{{QStringLiteral("value"), value}};
  if (!appearance.isEmpty()) entry.insert(QStringLiteral("appearance"), appearance);
  return entry;
}

}  // namespace

// Accepts the bundle's folder or the icon.json inside it. A folder passes by its ending alone,
// without a look inside, so a true result does not promise a readable icon.json; the readers below
// handle that case themselves.
bool IsIconBundle(const QString& path) {
  const QFileInfo info(path);
  // A lone icon.json counts only inside a folder ending in .icon, since other programs may use the
  // same file name.
  if (info.isFile())
    return info.fileName() == kBundleJson &&
           info.absoluteDir().dirName().endsWith(kBundleEnding, Qt::CaseInsensitive);
  return info.isDir() && (info.fileName().endsWith(kBundleEnding, Qt::CaseInsensitive) ||
                          QFileInfo(QDir(path).filePath(kBundleJson)).isFile());
}

const QString& IconBundleJsonFile() {
  return kBundleJson;
}

QString IconBundleFolder(const QString& path) {
  const QFileInfo info(path);
  // A path that is no existing file comes back unchanged, whether or not it is a folder.
  return info.isFile() ? info.absolutePath() : path;
}

// Parses "SPACE:c,c,c,c", or "SPACE:c,c" for grey and alpha. Any part that is no finite number, a
// wrong count or an unknown space gives nothing.
std::optional<QColor> ReadBundleColor(const QString& text) {
  const qsizetype colon = text.indexOf(u':');
  const QString space = text.left(colon);
  QList<double> c;
  // Without a colon the index is -1 and this is false from the start; the loop still runs, but its
  // numbers are then never used.
  bool ok = colon > 0;
  for (const QString& part : text.mid(colon + 1).split(u',')) {
    bool number = false;
    const double v = part.trimmed().toDouble(&number);
    ok = ok && number && std::isfinite(v);
    // The extended spaces allow components outside 0 to 1, which are cut to the range here:
    // "extended-srgb:1.2,-0.1,0.5,1" reads as 1, 0, 0.5, 1.
    c << std::clamp(v, 0.0, 1.0);
  }
  // Indexes four components, so it may be called only after the size check in the returns below.
  const auto rgb = [&](bool p3) {
    QColor color = QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    if (p3)
      color = QColorSpace(QColorSpace::DisplayP3)
                  .transformationToColorSpace(QColorSpace::SRgb)
                  .map(color);
    return color;
  };
  if (ok && c.size() == 4 && (space == u"srgb" || space == u"extended-srgb")) return rgb(false);
  if (ok && c.size() == 4 && space == u"display-p3") return rgb(true);
  if (ok && c.size() == 2 && (space == u"gray" || space == u"extended-gray"))
    return QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), float(c[1]));
  return std::nullopt;
}

std::optional<QColor> BundleDarkFill(const QString& path) {
  QFile file(QDir(IconBundleFolder(path)).filePath(kBundleJson));
  // A file above 1 MiB is not read at all. A missing one has size 0, passes that test and is
  // turned away by open.
  if (file.size() > (qint64(1) << 20) || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Malformed JSON yields an empty object, so the loop finds no entries and the result is nothing.
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  for (const QJsonValue& entry : root.value(QStringLiteral("fill-specializations")).toArray()) {
    const QJsonObject e = entry.toObject();
    const QString idiom = e.value(QStringLiteral("idiom")).toString();
    // Only a dark entry for every idiom (none named) or for the square one applies; entries for
    // other idioms are passed over.
    if (e.value(QStringLiteral("appearance")).toString() != u"dark" ||
        !(idiom.isEmpty() || idiom == u"square"))
      continue;
    const QJsonObject fill = e.value(QStringLiteral("value")).toObject();
    // The first matching entry decides, even when it holds neither kind of fill. A gradient is
    // represented by the one colour it is given as.
    for (const char* key : {"solid", "automatic-gradient"})
      if (fill.contains(QLatin1String(key)))
        return ReadBundleColor(fill.value(QLatin1String(key)).toString());
    return std::nullopt;
  }
  return std::nullopt;
}

// Writes the form ReadBundleColor reads. Opaque RGB 255, 128, 0 becomes
// "srgb:1.00000,0.50196,0.00000,1.00000", as 128 / 255 is 0.50196.
QString BundleColor(const QColor& color) {
  const auto c = [](double v) { return QString::number(v, 'f', 5); };
  return QStringLiteral("srgb:%1,%2,%3,%4")
      .arg(c(color.redF()), c(color.greenF()), c(color.blueF()), c(color.alphaF()));
}

// A layer without a name is left out. The dark and tinted pictures are only variants of the
// foreground layer, so they are written only when the foreground has a name.
QByteArray IconBundleJson(const TIconBundleLayers& layers) {
  QJsonArray groups;  // front first, as the editor lists them
  if (!layers.Foreground.Name.isEmpty()) {
    QJsonObject art = Layer(QStringLiteral("foreground"), layers.Foreground);
    // The default picture and each appearance's own; the plain key is then left out.
    const std::pair<QString, const TBundlePicture*> looks[] = {
        {QStringLiteral("dark"), &layers.Dark}, {QStringLiteral("tinted"), &layers.Tinted}};
    // Both lists start with the default entry, so a size above 1 means that some appearance has a
    // picture of its own.
    QJsonArray names{Specialization({}, layers.Foreground.Name)};
    QJsonArray positions{Specialization({}, Position(layers.Foreground))};
    bool moved = false;
    for (const auto& [appearance, picture] : looks) {
      if (picture->Name.isEmpty()) continue;
      names.append(Specialization(appearance, picture->Name));
      positions.append(Specialization(appearance, Position(*picture)));
      // Positions need a list only if some appearance is placed differently from the foreground;
      // otherwise the plain position that Layer wrote, or its absence, serves them all.
      moved = moved || Position(*picture) != Position(layers.Foreground);
    }
    if (names.size() > 1) {
      art.remove(QStringLiteral("image-name"));
      art.insert(QStringLiteral("image-name-specializations"), names);
    }
    if (moved) {
      // The plain key may be absent already, when the foreground fills the canvas; the list then
      // still states that default placement outright.
      art.remove(QStringLiteral("position"));
      art.insert(QStringLiteral("position-specializations"), positions);
    }
    groups.append(Group(art, true));
  }
  if (!layers.Background.Name.isEmpty())
    groups.append(Group(Layer(QStringLiteral("background"), layers.Background), false));
  const auto solid = [](const QColor& colour) {
    return QJsonObject{{QStringLiteral("solid"), BundleColor(colour)}};
  };
  QJsonObject root{{QStringLiteral("groups"), groups},
                   {QStringLiteral("supported-platforms"),
                    QJsonObject{{QStringLiteral("squares"), QStringLiteral("shared")}}}};
  // A dark colour of its own: the default fill and the dark one as its specializations, the
  // plain key left out, as the editor saves them.
  if (layers.DarkFill)
    root.insert(QStringLiteral("fill-specializations"),
                QJsonArray{Specialization({}, solid(layers.Fill)),
                           Specialization(QStringLiteral("dark"), solid(*layers.DarkFill))});
  else
    root.insert(QStringLiteral("fill"), solid(layers.Fill));
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Appends the bundle's files to the plan, or nothing when there is no foreground layer to build it
// from.
void PlanIconBundle(const TTargetOptions& options, std::vector<TPlannedFile>& files) {
  if (!options.ForegroundLayer) return;
  TIconBundleLayers layers{options.Background, options.DarkBackground};
  QStringList copied;  // the SVG documents' files, by the index of their names in Assets/
  QStringList names;
  // An SVG document keeps the user's file name, as the icon editor keeps what it is given
  // (another name where two different files share one); any other layer is drawn to PNG.
  const auto picture = [&](TBundlePicture& into, const QString& role, TIconLook look,
                           const TTargetOptions::TBundleSvg& svg) {
    // A drawn PNG has the canvas's own side and its look already places the art, so Scale and Move
    // keep their defaults.
    if (svg.File.isEmpty()) {
      into.Name = role + QStringLiteral(".png");
      files.push_back(
          {kBundle + QStringLiteral("Assets/") + into.Name, TFileKind::Png, {{kCanvas, look, {}}}});
      return;
    }
    into.Scale = svg.Scale;
    into.Move = svg.Move;
    // A document serving two layers is copied once. The second layer takes the first's file name
    // but keeps the scale and move set just above.
    if (const qsizetype at = copied.indexOf(svg.File); at >= 0) {
      into.Name = names[at];
      return;
    }
    into.Name = QFileInfo(svg.File).fileName();
    // Names differing only in case count as equal, as they would collide on some file systems. If
    // the foreground and the dark layer are different files both called art.svg, the dark one
    // becomes foreground-dark.svg, and foreground-dark2.svg if that is taken too.
    for (int n = 1; into.Name.startsWith(u'.') || names.contains(into.Name, Qt::CaseInsensitive);
         ++n)
      into.Name = role + (n > 1 ? QString::number(n) : QString()) + QStringLiteral(".svg");
    copied << svg.File;
    names << into.Name;
    files.push_back(
        {kBundle + QStringLiteral("Assets/") + into.Name, TFileKind::Copy, {}, {}, svg.File});
  };
  picture(layers.Foreground, QStringLiteral("foreground"), TIconLook::BundleArt,
          options.SvgForeground);
  if (options.BackgroundPicture)
    picture(layers.Background, QStringLiteral("background"), TIconLook::BundleBack,
            options.SvgBackground);
  if (options.IosDarkLayer)
    picture(layers.Dark, QStringLiteral("foreground-dark"), TIconLook::BundleDark, options.SvgDark);
  if (options.IosTintedLayer)
    picture(layers.Tinted, QStringLiteral("foreground-tinted"), TIconLook::Tinted,
            options.SvgTinted);
  // Must follow the calls above, which fill in the names and places that the JSON text records.
  files.push_back(
      {kBundle + QStringLiteral("icon.json"), TFileKind::Text, {}, IconBundleJson(layers)});
}

QString BundleAppearanceName(TBundleAppearance appearance) {
  switch (appearance) {
    case TBundleAppearance::Dark:
      return QStringLiteral("dark");
    case TBundleAppearance::Tinted:
      return QStringLiteral("tinted");
    default:
      return QStringLiteral("light");
  }
}

// Matches the exact lower-case names; an empty string, as from an entry without an appearance,
// finds nothing.
std::optional<TBundleAppearance> FindBundleAppearance(const QString& name) {
  for (TBundleAppearance a :
       {TBundleAppearance::Light, TBundleAppearance::Dark, TBundleAppearance::Tinted})
    if (name == BundleAppearanceName(a)) return a;
  return std::nullopt;
}

std::vector<TBundleAppearance> BundleAppearances(const QJsonObject& root) {
  std::vector<TBundleAppearance> found;
  // Every "KEY-specializations" list, wherever it is, and the appearances its entries name.
  const std::function<void(const QJsonValue&, bool)> scan = [&](const QJsonValue& value,
                                                                bool entries) {
    if (value.isArray()) {
      // An array hands its flag on to its items, so the objects in a specializations list are the
      // ones treated as entries.
      for (const QJsonValue& item : value.toArray()) scan(item, entries);
      return;
    }
    if (!value.isObject()) return;
    const QJsonObject object = value.toObject();
    if (entries) {
      const std::optional<TBundleAppearance> a =
          FindBundleAppearance(object.value(QStringLiteral("appearance")).toString());
      // Light is the default look and is never reported; each other appearance is kept once,
      // however many lists name it.
      if (a && *a != TBundleAppearance::Light &&
          std::find(found.begin(), found.end(), *a) == found.end())
        found.push_back(*a);
    }
    // The flag is set afresh from each key, so an "appearance" key outside a specializations list
    // is not counted.
    for (auto it = object.begin(); it != object.end(); ++it)
      scan(it.value(), it.key().endsWith(QStringLiteral("-specializations")));
  };
  scan(root, false);
  // Enum order makes the result independent of the order in the file.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<TBundleAppearance> BundleAppearances(const QString& path) {
  QFile file(QDir(IconBundleFolder(path)).filePath(kBundleJson));
  // An oversized or unreadable file reports no appearances, the same answer as for a bundle that
  // has only its default look.
  if (file.size() > (qint64(1) << 20) || !file.open(QIODevice::ReadOnly)) return {};
  return BundleAppearances(QJsonDocument::fromJson(file.readAll()).object());
}

// Changes the pointers in sources in place. The new objects belong to made, which must therefore
// outlive every use of sources.
void DrawBundleLooks(TIconSources& sources, TBundleAppearance appearance,
                     std::vector<std::unique_ptr<TObject>>& made) {
  TObject*& source = sources.Source;
  TIconLayers& layers = sources.Layers;
  // Each bundle once in each look, whichever layers it serves.
  std::map<std::pair<const TObject*, TBundleAppearance>, TObject*> drawn;
  // The bundle must be a TAppearanceSource, as the reference cast throws otherwise; each caller
  // tests that first.
  const auto look = [&](TObject* bundle, TBundleAppearance a) -> TObject* {
    TObject*& slot = drawn[{bundle, a}];
    if (!slot)
      slot =
          made.emplace_back(dynamic_cast<const TAppearanceSource&>(*bundle).InAppearance(a)).get();
    return slot;
  };
  const auto* bundle = dynamic_cast<const TAppearanceSource*>(source);
  const std::vector<TBundleAppearance> own =
      bundle ? bundle->Appearances() : std::vector<TBundleAppearance>();
  const auto has = [&own](TBundleAppearance a) {
    return std::find(own.begin(), own.end(), a) != own.end();
  };
  // A dark or tinted layer that was given wins over the bundle's own look. This runs before the
  // loop at the end replaces source, so the looks are taken from the original bundle.
  if (bundle && !layers.Dark && has(TBundleAppearance::Dark))
    layers.Dark = look(source, TBundleAppearance::Dark);
  if (bundle && !layers.Tinted && has(TBundleAppearance::Tinted))
    layers.Tinted = look(source, TBundleAppearance::Tinted);
  // The dark launch screens show the launch picture's own dark look, where it is a bundle
  // that has one and no dark launch picture is given.
  TObject* launch = ShownLayer(source, layers, TIconLayer::Splash);
  const auto* launchBundle = dynamic_cast<const TAppearanceSource*>(launch);
  if (launchBundle && !layers.SplashDark) {
    const std::vector<TBundleAppearance> looks = launchBundle->Appearances();
    if (std::find(looks.begin(), looks.end(), TBundleAppearance::Dark) != looks.end())
      layers.SplashDark = look(launch, TBundleAppearance::Dark);
  }
  // The light appearance needs no swap. For another one, each bundle among these four layers is
  // replaced by its look, while the dark, tinted and launch layers stay as set above.
  if (appearance == TBundleAppearance::Light) return;
  for (TObject** layer : {&source, &layers.Foreground, &layers.Background, &layers.Monochrome})
    if (*layer && dynamic_cast<const TAppearanceSource*>(*layer)) *layer = look(*layer, appearance);
}
