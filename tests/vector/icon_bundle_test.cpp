// Layered icon bundles read as a source and drawn flat, and the bundle the iOS set writes
// read back.
#include "engine/icon_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>

#include "engine/icon_project.h"
#include "engine/target_exporter.h"
#include "platform/controls/control.h"
#include "platform/picture/bitmap.h"
#include "tests/solid_bitmap.h"
#include "vector/component_helper.h"
#include "vector/icon_bundle_image.h"
#include "vector/registration.h"
#include "vector/source_file.h"

namespace {

const QString kBundles = QStringLiteral(VANTELO_BUNDLE_FIXTURES);

QImage Drawn(TIconBundleImage& bundle, int side) {
  bundle.SetBounds(0, 0, float(side), float(side));
  return bundle.MakeScreenshot()->Image().convertToFormat(QImage::Format_ARGB32);
}

QImage Load(const QString& name, int side,
            TIconBundleImage::TAppearance appearance = TIconBundleImage::TAppearance::Light) {
  TIconBundleImage bundle;
  bundle.LoadFromFile(kBundles + u'/' + name, appearance);
  return Drawn(bundle, side);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Whether a bundle drawn flat is the same picture as the one drawn directly, within a level or
// two: the art's edge is resampled differently on either side, so a few edge pixels differ
// more; everything else stays within two levels.
void ExpectAlike(const QImage& flat, const QImage& direct) {
  ASSERT_EQ(flat.size(), direct.size());
  const QImage a = flat.convertToFormat(QImage::Format_ARGB32);
  const QImage b = direct.convertToFormat(QImage::Format_ARGB32);
  int off = 0;
  double total = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      total += d;
      if (d > 2) ++off;
    }
  const int pixels = a.width() * a.height();
  EXPECT_LT(off, pixels / 50) << off << " pixels off by more than two levels";
  EXPECT_LT(total / pixels, 0.5);
}

// Where the picture dumps go when asked (VANTELO_BUNDLE_DUMP), to be looked at.
void Dump(const QImage& image, const QString& name) {
  const QByteArray dir = qgetenv("VANTELO_BUNDLE_DUMP");
  if (!dir.isEmpty())
    image.save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

TEST(IconBundle, EveryFixtureDrawsFlatAndAsASource) {
  for (const char* name :
       {"solid-glyph.icon", "gradient-two-groups.icon", "automatic-specializations.icon",
        "positions-opacity.icon", "system-hidden.icon"}) {
    SCOPED_TRACE(name);
    const QString path = kBundles + u'/' + QLatin1String(name);
    EXPECT_TRUE(IsIconBundle(path));
    EXPECT_TRUE(IsIconBundle(path + QStringLiteral("/icon.json")));
    for (auto a : {TIconBundleImage::TAppearance::Light, TIconBundleImage::TAppearance::Dark,
                   TIconBundleImage::TAppearance::Tinted}) {
      const QImage image = Load(QLatin1String(name), 256, a);
      ASSERT_EQ(image.size(), QSize(256, 256));
      // Full bleed: the fill reaches every corner.
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
      EXPECT_EQ(qAlpha(image.pixel(255, 255)), 255);
      Dump(image, QString::fromLatin1(name) + QString::number(int(a)));
    }
    // Given as a source, by its folder or its icon.json, it is the bundle drawn.
    const std::unique_ptr<TObject> source = LoadSourceFile(path + QStringLiteral("/icon.json"));
    EXPECT_NE(dynamic_cast<TIconBundleImage*>(source.get()), nullptr);
  }
}

TEST(IconBundle, FillsLayersPositionsAndAppearances) {
  // Solid fill, white star in the middle.
  QImage image = Load(QStringLiteral("solid-glyph.icon"), 128);
  EXPECT_TRUE(Near(image.pixel(2, 2), qRgb(31, 87, 200), 1));
  EXPECT_TRUE(Near(image.pixel(64, 64), qRgb(255, 255, 255), 1));

  // The gradient runs from its first colour at the bottom to its second at the top.
  image = Load(QStringLiteral("gradient-two-groups.icon"), 128);
  EXPECT_TRUE(Near(image.pixel(2, 1), qRgb(86, 162, 180), 4));
  EXPECT_TRUE(Near(image.pixel(2, 126), qRgb(14, 53, 71), 4));
  // The front group (the green disc) lies over the back one (the tablet).
  EXPECT_TRUE(Near(image.pixel(88, 82), qRgb(47, 179, 107), 6));

  // A hidden layer is left out (the magenta square would cover all); the glow multiplies.
  image = Load(QStringLiteral("system-hidden.icon"), 128);
  EXPECT_NE(image.pixel(2, 2), qRgb(255, 0, 255));
  EXPECT_TRUE(Near(image.pixel(2, 2), qRgb(255, 255, 255), 3));  // the system's light fill
  const QImage tinted =
      Load(QStringLiteral("system-hidden.icon"), 128, TIconBundleImage::TAppearance::Tinted);
  const QImage dark =
      Load(QStringLiteral("system-hidden.icon"), 128, TIconBundleImage::TAppearance::Dark);
  EXPECT_LT(qRed(dark.pixel(2, 2)), 100);                // the system's dark fill
  EXPECT_NE(tinted.pixel(30, 64), image.pixel(30, 64));  // the glow is hidden when tinted

  // Layers moved by their position: the sun up and right of the middle.
  image = Load(QStringLiteral("positions-opacity.icon"), 1024);
  const QRgb sun = image.pixel(512 + 120, 512 - 180);
  EXPECT_GT(qRed(sun), 230);
  EXPECT_GT(qGreen(sun), 220);

  // The dark appearance takes the dark picture and its own solid fill.
  const QImage leafDark = Load(QStringLiteral("automatic-specializations.icon"), 256,
                               TIconBundleImage::TAppearance::Dark);
  const QRgb leaf = leafDark.pixel(128, 128);
  EXPECT_GT(qGreen(leaf), 180);
  EXPECT_LT(qRed(leaf), 120);
  EXPECT_LT(qBlue(leaf), 130);
}

// A bundle that cannot be drawn is refused with its reason, and the control stays as it was.
TEST(IconBundle, ABrokenBundleIsRefusedWithItsReason) {
  QTemporaryDir dir;
  struct TCase {
    const char* Json;  // null: no icon.json
    const char* Reason;
  };
  const TCase cases[] = {
      {nullptr, "has no icon.json"},
      {"{ \"groups\" : [ ", "is not JSON"},
      {"[]", "is not an object"},
      {R"({"groups": {"layers": []}})", "groups is not a list"},
      {R"({"groups": [{"layers": [{"image-name": "gone.png"}]}]})",
       "group 1, layer 1 names Assets/gone.png, which is not in the bundle"},
      {R"({"groups": [{"layers": [{"image-name": "../../secret.png"}]}]})",
       "which is no picture of Assets/"},
      {R"({"groups": [{"layers": [{"name": "no picture"}]}]})", "names no picture"},
      {R"({"fill": {"solid": "cmyk:0,0,0,1"}})", "is not one the bundle format knows"},
      {R"({"groups": [{"layers": [{"image-name": "a.png", "opacity": "half"}]}]})",
       "is not a number"},
      {R"({"groups": [{"layers": [{"image-name": "a.png"}]}]})", "does not load"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reason);
    const QString folder = dir.filePath(QStringLiteral("case%1.icon").arg(n++));
    QDir().mkpath(folder + QStringLiteral("/Assets"));
    QFile broken(folder + QStringLiteral("/Assets/a.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    if (c.Json) {
      QFile json(folder + QStringLiteral("/icon.json"));
      ASSERT_TRUE(json.open(QIODevice::WriteOnly));
      json.write(c.Json);
    }
    TIconBundleImage bundle;
    try {
      bundle.LoadFromFile(folder);
      ADD_FAILURE() << "not refused";
    } catch (const EIconBundleRefused& e) {
      EXPECT_TRUE(e.Reason().contains(QLatin1String(c.Reason))) << e.Reason().toStdString();
      EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_TRUE(bundle.IsEmpty());
  }
}

// The keys and values that the icon editor's bundles hold, and no other.
void CheckKeys(const QJsonValue& value, const QString& path) {
  static const std::set<QString> kKnown = {"fill",
                                           "solid",
                                           "groups",
                                           "layers",
                                           "glass",
                                           "image-name",
                                           "name",
                                           "image-name-specializations",
                                           "appearance",
                                           "value",
                                           "shadow",
                                           "kind",
                                           "opacity",
                                           "translucency",
                                           "enabled",
                                           "supported-platforms",
                                           "squares",
                                           "position",
                                           "scale",
                                           "translation-in-points",
                                           "position-specializations",
                                           "fill-specializations"};
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      EXPECT_TRUE(kKnown.count(it.key())) << (path + u'.' + it.key()).toStdString();
      CheckKeys(it.value(), path + u'.' + it.key());
    }
  } else if (value.isArray()) {
    for (const QJsonValue& v : value.toArray()) CheckKeys(v, path + QStringLiteral("[]"));
  }
}

// The iOS set of a layered project writes a bundle whose icon.json holds only known keys, and
// which, drawn flat, is the launcher's view of the same layers.
TEST(IconBundle, TheWrittenBundleReadsBackAsItsLayers) {
  QImage art(200, 200, QImage::Format_ARGB32);
  art.fill(Qt::transparent);
  {
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(20, 40, 160, 120));
  }
  TBitmap foreground, source, backgroundPicture, dark, tinted;
  foreground.SetImage(art);
  source.SetImage(art);
  QImage back(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) back.setPixel(x, y, qRgb(x * 4, 40, 255 - y * 4));
  backgroundPicture.SetImage(back);
  dark.SetImage(art.mirrored(true, false));
  tinted.SetImage(art.mirrored(false, true));

  struct TCase {
    const char* Name;
    bool Background, Dark, Tinted;
    QStringList Assets;
  };
  for (const TCase& c :
       {TCase{"colour", false, false, false, {"foreground.png"}},
        TCase{"picture", true, false, false, {"background.png", "foreground.png"}},
        TCase{"appearances",
              false,
              true,
              true,
              {"foreground-dark.png", "foreground-tinted.png", "foreground.png"}}}) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    TTargetExporter exporter;
    exporter.SetSource(&source);
    TIconLayers layers;
    layers.Foreground = &foreground;
    if (c.Background) layers.Background = &backgroundPicture;
    if (c.Dark) layers.Dark = &dark;
    if (c.Tinted) layers.Tinted = &tinted;
    exporter.SetLayers(layers);
    // With dark art, a dark background colour too.
    const QColor night(10, 20, 40);
    TTargetOptions options{.Background = QColor(20, 110, 90)};
    if (c.Dark) options.DarkBackground = night;
    exporter.SetOptions(options);
    exporter.SetOutputDir(dir.path());
    ApplySet(dir.path(), exporter.PlanSet(TExportTarget::Ios, {}, {}), {});
    const QString bundle = dir.filePath(QStringLiteral("AppIcon.icon"));
    EXPECT_EQ(QDir(bundle + QStringLiteral("/Assets")).entryList(QDir::Files), c.Assets);
    QFile file(bundle + QStringLiteral("/icon.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    CheckKeys(root, QStringLiteral("icon"));
    const QString light = QStringLiteral("srgb:0.07843,0.43137,0.35294,1.00000");
    if (c.Dark) {
      // The default fill and the dark one, in place of the plain key.
      const QJsonArray fills = root[u"fill-specializations"].toArray();
      ASSERT_EQ(fills.size(), 2);
      EXPECT_FALSE(fills[0].toObject().contains(u"appearance"));
      EXPECT_EQ(fills[0].toObject()[u"value"].toObject()[u"solid"].toString(), light);
      EXPECT_EQ(fills[1].toObject()[u"appearance"].toString(), QStringLiteral("dark"));
      EXPECT_EQ(fills[1].toObject()[u"value"].toObject()[u"solid"].toString(),
                QStringLiteral("srgb:0.03922,0.07843,0.15686,1.00000"));
      EXPECT_FALSE(root.contains(u"fill"));
    } else {
      EXPECT_EQ(root[u"fill"].toObject()[u"solid"].toString(), light);
    }
    const QJsonArray groups = root[u"groups"].toArray();
    ASSERT_EQ(groups.size(), c.Background ? 2 : 1);
    const QJsonObject front = groups[0].toObject()[u"layers"].toArray()[0].toObject();
    if (c.Dark) {
      const QJsonArray names = front[u"image-name-specializations"].toArray();
      ASSERT_EQ(names.size(), 3);
      EXPECT_EQ(names[1].toObject()[u"appearance"].toString(), QStringLiteral("dark"));
      EXPECT_EQ(names[2].toObject()[u"value"].toString(), QStringLiteral("foreground-tinted.png"));
      EXPECT_FALSE(front.contains(u"image-name"));
    } else {
      EXPECT_EQ(front[u"image-name"].toString(), QStringLiteral("foreground.png"));
    }

    // Drawn flat, the bundle is the launcher's view of the layers, within a level or two.
    TIconBundleImage read;
    read.LoadFromFile(bundle);
    const QImage flat = Drawn(read, 256);
    const QImage direct = exporter.Picture({256, TIconLook::Legacy, {}});
    Dump(flat, QStringLiteral("written-") + QLatin1String(c.Name));
    ExpectAlike(flat, direct);
    if (c.Dark) {
      TIconBundleImage darkRead;
      darkRead.LoadFromFile(bundle, TIconBundleImage::TAppearance::Dark);
      const QImage darkFlat = Drawn(darkRead, 64);
      EXPECT_NE(darkFlat, Drawn(read, 64));  // the dark art, mirrored
      EXPECT_TRUE(Near(darkFlat.pixel(1, 1), night.rgb(), 1));
      // The iOS set's dark icon lies on the dark colour; the bundle's dark art on nothing.
      TBitmap icon, asset;
      icon.LoadFromFile(dir.filePath(QStringLiteral("AppIcon.appiconset/AppIcon-1024-dark.png")));
      asset.LoadFromFile(bundle + QStringLiteral("/Assets/foreground-dark.png"));
      EXPECT_TRUE(Near(icon.Image().pixel(1, 1), night.rgb(), 1));
      EXPECT_EQ(qAlpha(asset.Image().pixel(1, 1)), 0);
    }
  }
}

// A layer given as an SVG document goes into the bundle as the user's file, byte for byte and
// under its own name, placed by its position where its picture would be, so that the bundle
// drawn flat is still the launcher's view; a drawing stays a picture.
TEST(IconBundle, SvgLayersAreKeptAsTheUsersFiles) {
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  };
  // A wide glyph with margins, a tall dark one, another file named as the first, and a
  // background of bands, none of them the canvas's size.
  const QString logo = write(QStringLiteral("art/logo.svg"),
                             R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">
<ellipse cx="170" cy="110" rx="90" ry="50" fill="#f0b020"/></svg>)");
  const QString night = write(QStringLiteral("art/night.svg"),
                              R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 240">
<rect x="10" y="20" width="100" height="200" rx="30" fill="#70e0ff"/></svg>)");
  const QString twin = write(QStringLiteral("dark/logo.svg"),
                             R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
<circle cx="32" cy="32" r="30" fill="#e04080"/></svg>)");
  const QString back = write(QStringLiteral("art/back.svg"),
                             R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
<rect width="400" height="300" fill="#203060"/><rect y="100" width="400" height="100"
fill="#40a070"/></svg>)");
  const auto load = [](const QString& path) { return LoadSourceFile(path); };
  const std::unique_ptr<TObject> logoSvg = load(logo), nightSvg = load(night), twinSvg = load(twin),
                                 backSvg = load(back);
  RegisterVectorClasses();
  const std::unique_ptr<TComponent> drawing = TComponentHelper::CreateFromDfmString(
      QStringLiteral("object Art: TLayout\n  Size.Width = 40.0\n  Size.Height = 20.0\n"
                     "  Size.PlatformDefault = False\n  object Box: TEllipse\n"
                     "    Align = Client\n    Fill.Color = xFFFF0000\n    Stroke.Kind = None\n"
                     "  end\nend\n"));

  struct TCase {
    const char* Name;
    TObject *Foreground, *Background, *Dark, *Tinted;
    double Padding;
    bool Trim;
    QStringList Assets;
  };
  for (const TCase& c :
       {TCase{"alone", logoSvg.get(), nullptr, nullptr, nullptr, 0, false, {"logo.svg"}},
        TCase{"every layer, padded and trimmed",
              logoSvg.get(),
              backSvg.get(),
              nightSvg.get(),
              nullptr,
              0.1,
              true,
              {"back.svg", "logo.svg", "night.svg"}},
        // One file twice is one picture; two files of one name keep both.
        TCase{"names",
              logoSvg.get(),
              nullptr,
              twinSvg.get(),
              logoSvg.get(),
              0,
              false,
              {"foreground-dark.svg", "logo.svg"}},
        TCase{"drawing",
              As<TControl>(drawing.get()),
              nullptr,
              nullptr,
              nullptr,
              0,
              false,
              {"foreground.png"}}}) {
    SCOPED_TRACE(c.Name);
    const std::map<const TObject*, QString> files = {{logoSvg.get(), logo},
                                                     {nightSvg.get(), night},
                                                     {twinSvg.get(), twin},
                                                     {backSvg.get(), back},
                                                     {drawing.get(), logo}};
    const auto file = [&](const TObject* layer) { return layer ? files.at(layer) : QString(); };
    TTargetOptions options{.Background = QColor(20, 110, 90), .Padding = c.Padding, .Trim = c.Trim};
    options.SvgForeground.File = file(c.Foreground);
    options.SvgBackground.File = file(c.Background);
    options.SvgDark.File = file(c.Dark);
    options.SvgTinted.File = file(c.Tinted);
    QTemporaryDir out;
    TTargetExporter exporter;
    exporter.SetSource(c.Foreground);
    exporter.SetLayers({.Foreground = c.Foreground,
                        .Background = c.Background,
                        .Dark = c.Dark,
                        .Tinted = c.Tinted});
    exporter.SetOptions(options);
    exporter.SetOutputDir(out.path());
    ApplySet(out.path(), exporter.PlanSet(TExportTarget::Ios, {}, {}), {});

    const QString bundle = out.filePath(QStringLiteral("AppIcon.icon"));
    EXPECT_EQ(QDir(bundle + QStringLiteral("/Assets")).entryList(QDir::Files), c.Assets);
    QFile json(bundle + QStringLiteral("/icon.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    CheckKeys(root, QStringLiteral("icon"));
    // Every picture it names is there, an SVG one as the user's bytes.
    std::function<void(const QJsonValue&)> named = [&](const QJsonValue& v) {
      if (v.isArray())
        for (const QJsonValue& item : v.toArray()) named(item);
      if (!v.isObject()) return;
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == u"image-name" || (it.key() == u"value" && it.value().isString())) {
          const QString name = it.value().toString();
          EXPECT_TRUE(c.Assets.contains(name)) << name.toStdString();
        }
        named(it.value());
      }
    };
    named(root);
    for (const QString& name : c.Assets) {
      if (!name.endsWith(u".svg")) continue;
      QFile copy(bundle + QStringLiteral("/Assets/") + name);
      ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
      const QByteArray bytes = copy.readAll();
      EXPECT_TRUE(bytes == ReadAll(logo) || bytes == ReadAll(night) || bytes == ReadAll(twin) ||
                  bytes == ReadAll(back));
    }

    // Drawn flat, each appearance is the launcher's view of its layers (at the pictures' own
    // size, where the art's boxes are the same to the pixel).
    constexpr int kSide = 1024;
    const TTargetExporter::THeldSources held(exporter);
    TIconBundleImage read;
    read.LoadFromFile(bundle);
    const QImage flat = Drawn(read, kSide);
    Dump(flat, QStringLiteral("svg-") + QLatin1String(c.Name));
    const QImage direct = exporter.Picture({kSide, TIconLook::Legacy, {}});
    Dump(direct, QStringLiteral("svg-direct-") + QLatin1String(c.Name));
    ExpectAlike(flat, direct);
    if (c.Dark) {
      read.LoadFromFile(bundle, TIconBundleImage::TAppearance::Dark);
      // The dark art over what lies under the light art.
      QImage direct(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
      direct.fill(options.Background);
      QPainter painter(&direct);
      if (c.Background)
        painter.drawImage(0, 0, exporter.Picture({kSide, TIconLook::BundleBack, {}}));
      painter.drawImage(0, 0, exporter.Picture({kSide, TIconLook::Dark, {}}));
      painter.end();
      ExpectAlike(Drawn(read, kSide), direct);
    }
  }
}

// A bundle given as the icon's source is drawn in the look asked, and, whatever is asked, its
// own dark look is the iOS set's dark icon and the dark launch screens' logo where the project
// gives none; it has no tinted look of its own, so there is no tinted icon.
TEST(IconBundle, ASourceBundleIsDrawnInTheLookAsked) {
  QTemporaryDir dir;
  const QString bundle = dir.filePath(QStringLiteral("App.icon"));
  QDir().mkpath(bundle + QStringLiteral("/Assets"));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write(bundle + QStringLiteral("/icon.json"), R"({
  "fill-specializations" : [
    { "value" : { "solid" : "srgb:0.80000,0.10000,0.10000,1.00000" } },
    { "appearance" : "dark", "value" : { "solid" : "srgb:0.10000,0.10000,0.60000,1.00000" } }
  ],
  "groups" : [ { "layers" : [ { "image-name" : "disc.svg", "name" : "disc" } ] } ],
  "supported-platforms" : { "squares" : "shared" }
})");
  write(bundle + QStringLiteral("/Assets/disc.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512">
<circle cx="256" cy="256" r="128" fill="#ffffff"/></svg>)");
  const QRgb red = qRgb(204, 26, 26), blue = qRgb(26, 26, 153);
  for (const auto& [asked, corner] :
       {std::pair{TBundleAppearance::Light, red}, std::pair{TBundleAppearance::Dark, blue}}) {
    SCOPED_TRACE(BundleAppearanceName(asked).toStdString());
    QTemporaryDir out;
    TIconProject project;
    project.Source = bundle;
    project.OutputDir = out.path();
    project.Targets = {TExportTarget::Ios, TExportTarget::Android, TExportTarget::Splash};
    project.Appearance = asked;
    TProjectBuild(project).Run(&LoadSourceFile, {});
    // The launch logos, the fill beside the disc in the middle: the light one in the look asked,
    // the dark ones in the bundle's dark look.
    for (const auto& [light, dark] :
         {std::pair{"android/res/drawable-xxxhdpi/splash_icon.png",
                    "android/res/drawable-xxxhdpi/splash_icon_dark.png"},
          std::pair{"ios/Splash.imageset/Splash@3x.png",
                    "ios/Splash.imageset/Splash-dark@3x.png"}}) {
      SCOPED_TRACE(dark);
      TBitmap shown, night;
      shown.LoadFromFile(out.filePath(QString::fromLatin1(light)));
      night.LoadFromFile(out.filePath(QString::fromLatin1(dark)));
      const QPoint beside(shown.Image().width() * 5 / 8, shown.Image().height() / 2);
      EXPECT_TRUE(Near(shown.Image().pixel(beside), corner, 1));
      EXPECT_TRUE(Near(night.Image().pixel(beside), blue, 1));
    }
    const QString set = out.filePath(QStringLiteral("ios/AppIcon.appiconset/"));
    TBitmap icon, dark;
    icon.LoadFromFile(set + QStringLiteral("AppIcon-1024.png"));
    dark.LoadFromFile(set + QStringLiteral("AppIcon-1024-dark.png"));
    EXPECT_TRUE(Near(icon.Image().pixel(4, 4), corner, 1));
    EXPECT_TRUE(Near(icon.Image().pixel(512, 512), qRgb(255, 255, 255), 1));
    EXPECT_TRUE(Near(dark.Image().pixel(4, 4), blue, 1));
    EXPECT_FALSE(QFileInfo::exists(set + QStringLiteral("AppIcon-1024-tinted.png")));
  }

  // The dark launch screens' colour: the one given, else icon.dark-background, else the bundle's
  // dark fill.
  const struct {
    const char* keys;
    QColor colour;
  } colours[] = {
      {R"("icon": {"source": "App.icon"})", QColor(26, 26, 153)},
      {R"("icon": {"source": "App.icon", "dark-background": "#203040"})", QColor(0x20, 0x30, 0x40)},
      {R"("icon": {"source": "App.icon"}, "splash": {"dark": {"background": "#405060"}})",
       QColor(0x40, 0x50, 0x60)},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.keys);
    const TIconProject project =
        ParseIconProject(QByteArray("{") + c.keys + "}", dir.filePath("vantelo.json"), dir.path());
    EXPECT_EQ(project.SplashDarkBackground.rgb(), c.colour.rgb());
  }
}

}  // namespace
