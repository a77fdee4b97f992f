// Layered icon bundles read as a source and drawn flat, and the bundle the iOS set writes
// read back.
#include "engine/icon_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "engine/target_exporter.h"
#include "platform/picture/bitmap.h"
#include "tests/solid_bitmap.h"
#include "vector/icon_bundle_image.h"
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

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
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
  static const std::set<QString> kKnown = {
      "fill",       "solid",        "groups",  "layers",
      "glass",      "image-name",   "name",    "image-name-specializations",
      "appearance", "value",        "shadow",  "kind",
      "opacity",    "translucency", "enabled", "supported-platforms",
      "squares"};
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
    exporter.SetOptions({.Background = QColor(20, 110, 90)});
    exporter.SetOutputDir(dir.path());
    ApplySet(dir.path(), exporter.PlanSet(TExportTarget::Ios, {}, {}), {});
    const QString bundle = dir.filePath(QStringLiteral("AppIcon.icon"));
    EXPECT_EQ(QDir(bundle + QStringLiteral("/Assets")).entryList(QDir::Files), c.Assets);
    QFile file(bundle + QStringLiteral("/icon.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    CheckKeys(root, QStringLiteral("icon"));
    EXPECT_EQ(root[u"fill"].toObject()[u"solid"].toString(),
              QStringLiteral("srgb:0.07843,0.43137,0.35294,1.00000"));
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
    const QImage direct =
        exporter.Picture({256, TIconLook::Legacy, {}}).convertToFormat(QImage::Format_ARGB32);
    Dump(flat, QStringLiteral("written-") + QLatin1String(c.Name));
    // The art's edge is resampled from 1024 px on one side and from the layer itself on the
    // other, so a few edge pixels differ more; everything else stays within two levels.
    int off = 0;
    double total = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const QRgb a = flat.pixel(x, y), b = direct.pixel(x, y);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        total += d;
        if (d > 2) ++off;
      }
    EXPECT_LT(off, 256 * 256 / 50) << off << " pixels off by more than two levels";
    EXPECT_LT(total / (256 * 256), 0.5);
    if (c.Dark) {
      TIconBundleImage darkRead;
      darkRead.LoadFromFile(bundle, TIconBundleImage::TAppearance::Dark);
      EXPECT_NE(Drawn(darkRead, 64), Drawn(read, 64));  // the dark art, mirrored
    }
  }
}

}  // namespace
