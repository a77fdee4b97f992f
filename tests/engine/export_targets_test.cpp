#include "engine/export_targets.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cmath>
#include <set>

#include "engine/icon_files.h"
#include "engine/target_exporter.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/engine/icns_entries.h"
#include "tests/engine/written_files.h"
#include "tests/solid_bitmap.h"

namespace {

// Wider than high, with a transparent corner: Fit leaves bands, and opacity has work to do.
std::unique_ptr<TBitmap> Source() {
  QImage image(300, 200, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, x < 40 && y < 40 ? 0 : qRgba(x % 256, y, 90, 120 + y % 100));
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

bool FullyOpaque(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) != 255) return false;
  return true;
}

// Every picture of a container file, through Qt's own ICO and ICNS readers.
std::vector<QImage> ReadAll(const QString& path) {
  QImageReader reader(path);
  std::vector<QImage> images;
  do {
    QImage image = reader.read();
    if (image.isNull()) break;
    images.push_back(image);
  } while (reader.jumpToNextImage());
  return images;
}

struct TExpected {
  QString Path;
  int Size;  // a PNG's side; 0 for other files
  bool Opaque;
};

class ExportTargetsTest : public testing::Test {
 protected:
  void Export(TExportTarget target, const TTargetOptions& options = {}) {
    FExporter.SetSource(FSource.get());
    FExporter.SetOptions(options);
    FExporter.SetOutputDir(FDir.path());
    TWriteEvents events;
    events.OnFileWritten = [this](const QString& f) { FPrinted << f; };
    ApplySet(FDir.path(), FExporter.PlanSet(target, {}, events), events);
  }
  // The files written are exactly those expected, at their sizes and opacity.
  void Check(const std::vector<TExpected>& expected) {
    QStringList paths;
    for (const TExpected& e : expected) {
      SCOPED_TRACE(e.Path.toStdString());
      paths << e.Path;
      if (e.Size == 0) continue;
      const QImage image(FDir.filePath(e.Path));
      EXPECT_EQ(image.size(), QSize(e.Size, e.Size));
      // Opaque where a store requires it; elsewhere the file keeps its transparency.
      EXPECT_TRUE(e.Opaque ? FullyOpaque(image) : image.hasAlphaChannel());
    }
    QStringList sorted = paths;
    sorted.sort();
    EXPECT_EQ(FilesUnder(FDir.path()), sorted);
    QStringList printed;
    for (const QString& p : paths) printed << FDir.filePath(p);
    EXPECT_EQ(FPrinted, printed);  // in plan order
  }
  QString Path(const QString& rel) const { return FDir.filePath(rel); }

  QTemporaryDir FDir;
  std::unique_ptr<TBitmap> FSource = Source();
  TTargetExporter FExporter;
  QStringList FPrinted;
};

// The iOS set in either form current Xcode writes, with and without the dark and tinted
// appearances: every entry names a file of its pixels, every file is named, no slot twice, and
// never an entry of the per-device form beside them.
TEST_F(ExportTargetsTest, IosWritesOneFormOfAppIconSet) {
  struct TCase {
    const char* Name;
    bool AllSizes;
    bool Appearances;  // a foreground layer, from which the dark and tinted icons are made
    int Entries;
    int Files;  // pictures; the sizes that two entries share are one file
  };
  // All Sizes: 15 scaled entries of 14 pixel sizes (120 px serves two), and 1024.
  const TCase cases[] = {
      {"single size", false, false, 1, 1},
      {"single size, appearances", false, true, 3, 3},
      {"all sizes", true, false, 16, 15},
      {"all sizes, appearances", true, true, 48, 45},
  };
  // A glyph on transparency, which the dark and tinted icons keep.
  QImage disc(40, 40, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  QPainter(&disc).fillRect(10, 10, 20, 20, Qt::white);
  TBitmap glyph;
  glyph.SetImage(disc);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(FDir.path()).removeRecursively();
    QDir().mkpath(FDir.path());
    TIconLayers layers;
    if (c.Appearances) layers.Foreground = &glyph;
    FExporter.SetLayers(layers);
    Export(TExportTarget::Ios, {.Background = QColor(10, 20, 30), .IosAllSizes = c.AllSizes});

    const QString set = Path("AppIcon.appiconset/");
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(Contents(set + QStringLiteral("Contents.json")), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(root[u"info"].toObject()[u"version"].toInt(), 1);
    const QJsonArray images = root[u"images"].toArray();
    EXPECT_EQ(images.size(), c.Entries);
    std::set<QString> taken, named;
    for (const QJsonValue& v : images) {
      const QJsonObject image = v.toObject();
      const QString file = image[u"filename"].toString();
      SCOPED_TRACE(file.toStdString());
      EXPECT_EQ(image[u"idiom"].toString(), QStringLiteral("universal"));
      EXPECT_EQ(image[u"platform"].toString(), QStringLiteral("ios"));
      const QString size = image[u"size"].toString();
      const QString appearance =
          image[u"appearances"].toArray().first().toObject()[u"value"].toString();
      // The single 1024 px entry has no scale; every other one has.
      EXPECT_EQ(image.contains(u"scale"), size != u"1024x1024");
      const int scale =
          image.contains(u"scale") ? image[u"scale"].toString().chopped(1).toInt() : 1;
      EXPECT_TRUE(taken.insert(size + u'@' + QString::number(scale) + u'/' + appearance).second);
      const QImage picture(set + file);
      const double points = size.section(u'x', 0, 0).toDouble();
      EXPECT_EQ(picture.size(), QSize(1, 1) * int(std::lround(points * scale)));
      // The store refuses any alpha channel in the default icon; the others are art on nothing.
      EXPECT_EQ(picture.hasAlphaChannel(), !appearance.isEmpty());
      named.insert(QStringLiteral("AppIcon.appiconset/") + file);
    }
    // The set's folder alone: a layered project also gets AppIcon.icon beside it.
    const QStringList inSet =
        FilesUnder(FDir.path())
            .filter(QRegularExpression(QStringLiteral("^AppIcon\\.appiconset/")));
    const QStringList pictures = inSet.filter(QStringLiteral(".png"));
    EXPECT_EQ(pictures.size(), c.Files);
    for (const QString& p : pictures) EXPECT_TRUE(named.count(p)) << p.toStdString();
    EXPECT_EQ(inSet.size(), c.Files + 1);  // and Contents.json
    // The transparent band of the fitted source is the background colour.
    EXPECT_EQ(QImage(set + QStringLiteral("AppIcon-1024.png")).pixel(512, 20), qRgb(10, 20, 30));
    FPrinted.clear();
  }
}

TEST_F(ExportTargetsTest, AndroidWritesDensitiesAdaptiveLayersAndTheStoreIcon) {
  Export(TExportTarget::Android);
  std::vector<TExpected> expected;
  const std::pair<const char*, int> densities[] = {
      {"mdpi", 1}, {"hdpi", 0}, {"xhdpi", 2}, {"xxhdpi", 3}, {"xxxhdpi", 4}};
  for (const auto& [density, factor] : densities) {
    const auto px = [f = factor](int dp) { return f ? dp * f : dp * 3 / 2; };
    const QString dir = QStringLiteral("res/mipmap-%1/").arg(QLatin1String(density));
    expected.push_back({dir + "ic_launcher.png", px(48), true});
    expected.push_back({dir + "ic_launcher_round.png", px(48), false});
    expected.push_back({dir + "ic_launcher_foreground.png", px(108), false});
    expected.push_back({dir + "ic_launcher_monochrome.png", px(108), false});
  }
  expected.push_back({"ic_launcher-playstore.png", 512, true});
  expected.push_back({"res/values/ic_launcher_background.xml", 0, false});
  expected.push_back({"res/mipmap-anydpi-v26/ic_launcher.xml", 0, false});
  expected.push_back({"res/mipmap-anydpi-v26/ic_launcher_round.xml", 0, false});
  Check(expected);
  // The store asks for a 32-bit PNG, though the icon is opaque: colour type RGBA.
  EXPECT_EQ(quint8(Contents(Path("ic_launcher-playstore.png"))[25]), 6);

  // The adaptive icon's layers name resources that exist.
  for (const char* xml :
       {"res/mipmap-anydpi-v26/ic_launcher.xml", "res/mipmap-anydpi-v26/ic_launcher_round.xml"}) {
    SCOPED_TRACE(xml);
    QXmlStreamReader reader(Contents(Path(xml)));
    QStringList layers;
    while (reader.readNextStartElement()) {
      if (reader.name() == u"adaptive-icon") continue;
      layers << reader.name().toString();
      const QString drawable =
          reader.attributes().value(QLatin1String("android:drawable")).toString();
      if (drawable.startsWith(u"@mipmap/"))
        EXPECT_TRUE(QFile::exists(Path("res/mipmap-xxxhdpi/") + drawable.mid(8) + ".png"))
            << drawable.toStdString();
      else
        EXPECT_EQ(drawable, QStringLiteral("@color/ic_launcher_background"));
      reader.skipCurrentElement();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(layers, QStringList({"background", "foreground", "monochrome"}));
  }
  QXmlStreamReader colour(Contents(Path("res/values/ic_launcher_background.xml")));
  while (colour.readNextStartElement() && colour.name() != u"color") {
  }
  EXPECT_EQ(colour.attributes().value(QLatin1String("name")),
            QStringLiteral("ic_launcher_background"));
  EXPECT_EQ(colour.readElementText(), QStringLiteral("#FFFFFF"));

  // The round icon is transparent outside its circle; the monochrome layer is white.
  const QImage round(Path("res/mipmap-xxxhdpi/ic_launcher_round.png"));
  EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(round.pixel(96, 96)), 255);
  const QImage mono = QImage(Path("res/mipmap-xxxhdpi/ic_launcher_monochrome.png"))
                          .convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(mono.pixel(216, 216), qRgba(255, 255, 255, qAlpha(mono.pixel(216, 216))));
}

TEST_F(ExportTargetsTest, AndroidTakesABackgroundPicture) {
  const auto background = Solid(40, 30, qRgb(0, 200, 0));
  FExporter.SetBackgroundSource(background.get());
  Export(TExportTarget::Android);
  const QImage layer(Path("res/mipmap-hdpi/ic_launcher_background.png"));
  EXPECT_EQ(layer.size(), QSize(162, 162));
  EXPECT_TRUE(FullyOpaque(layer));
  EXPECT_EQ(layer.pixel(0, 0), qRgb(0, 200, 0));
  EXPECT_FALSE(QFile::exists(Path("res/values/ic_launcher_background.xml")));
  EXPECT_TRUE(Contents(Path("res/mipmap-anydpi-v26/ic_launcher.xml"))
                  .contains("\"@mipmap/ic_launcher_background\""));
  // The legacy icon shows the picture behind the source.
  EXPECT_EQ(QImage(Path("res/mipmap-mdpi/ic_launcher.png")).pixel(0, 0), qRgb(0, 200, 0));
}

TEST_F(ExportTargetsTest, WebWritesFaviconTouchIconManifestIcons) {
  Export(TExportTarget::Web);
  Check({{"favicon.ico", 0, false},
         {"apple-touch-icon.png", 180, true},
         {"icon-192.png", 192, false},
         {"icon-512.png", 512, false},
         {"icon-maskable-512.png", 512, true},
         {"manifest-icons.json", 0, false}});
  std::vector<int> sides;
  for (const QImage& image : ReadAll(Path("favicon.ico"))) sides.push_back(image.width());
  EXPECT_EQ(sides, std::vector<int>({16, 32, 48}));

  QJsonParseError error{};
  const QJsonArray icons = QJsonDocument::fromJson(Contents(Path("manifest-icons.json")), &error)
                               .object()[u"icons"]
                               .toArray();
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  ASSERT_EQ(icons.size(), 3);
  for (const QJsonValue& v : icons) {
    const QJsonObject icon = v.toObject();
    const QImage image(FDir.filePath(icon[u"src"].toString()));
    EXPECT_EQ(icon[u"sizes"].toString(),
              QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    EXPECT_EQ(icon[u"type"].toString(), QStringLiteral("image/png"));
  }
  EXPECT_EQ(icons[2].toObject()[u"purpose"].toString(), QStringLiteral("maskable"));
  EXPECT_FALSE(QImage(Path("apple-touch-icon.png")).hasAlphaChannel());
}

TEST_F(ExportTargetsTest, DesktopWritesIcoIcnsAndTheHicolorTree) {
  QTemporaryDir other;
  const QString svgFile = other.filePath(QStringLiteral("logo.svg"));
  QFile f(svgFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>");
  f.close();
  Export(TExportTarget::Desktop, {.Name = QStringLiteral("logo"), .ScalableSource = svgFile});
  Check({{"logo.ico", 0, false},
         {"logo.icns", 0, false},
         {"hicolor/16x16/apps/logo.png", 16, false},
         {"hicolor/22x22/apps/logo.png", 22, false},
         {"hicolor/24x24/apps/logo.png", 24, false},
         {"hicolor/32x32/apps/logo.png", 32, false},
         {"hicolor/48x48/apps/logo.png", 48, false},
         {"hicolor/64x64/apps/logo.png", 64, false},
         {"hicolor/128x128/apps/logo.png", 128, false},
         {"hicolor/256x256/apps/logo.png", 256, false},
         {"hicolor/512x512/apps/logo.png", 512, false},
         {"hicolor/scalable/apps/logo.svg", 0, false}});
  EXPECT_EQ(Contents(Path("hicolor/scalable/apps/logo.svg")), Contents(svgFile));

  std::vector<int> ico;
  for (const QImage& image : ReadAll(Path("logo.ico"))) ico.push_back(image.width());
  EXPECT_EQ(ico, std::vector<int>({16, 20, 24, 32, 40, 48, 64, 96, 256}));
  // The 256 entry is PNG-compressed, the others bitmaps.
  const QByteArray bytes = Contents(Path("logo.ico"));
  const int last = 6 + 16 * 8;
  const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + last + 12);
  EXPECT_EQ(bytes.mid(int(offset), 4), QByteArray("\x89PNG"));
  EXPECT_EQ(quint8(bytes[last]), 0);  // 256 is written as 0

  // The ICNS entries, walked by hand: type, length, PNG of the type's size.
  const QStringList entries = IcnsEntries(Contents(Path("logo.icns")));
  EXPECT_EQ(entries, QStringList({"icp4:16", "ic11:32", "icp5:32", "ic12:64", "ic07:128",
                                  "ic13:256", "ic08:256", "ic14:512", "ic09:512", "ic10:1024"}));
  // And through Qt's ICNS reader, which finds every entry.
  EXPECT_EQ(ReadAll(Path("logo.icns")).size(), 10u);
}

// The bounds of the pixels that differ from `ground`: a glyph on its backdrop.
QRect GlyphBounds(const QImage& picture, QRgb ground) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != ground) box |= QRect(x, y, 1, 1);
  return box;
}

// Left to their fall-backs, the dark and tinted icons show the glyph where the light icon has
// it, whatever the padding and trimming: the icon keeps its size when the phone turns dark.
TEST_F(ExportTargetsTest, DarkAndTintedIconsPlaceTheGlyphAsTheLightOne) {
  // A white logo off-centre on transparency, wider than high: the source and its foreground.
  QImage logo(300, 200, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter(&logo).fillRect(40, 30, 200, 150, Qt::white);
  TBitmap source, foreground;
  source.SetImage(logo);
  foreground.SetImage(logo);
  struct TCase {
    double Padding;
    bool Trim;
  };
  for (const TCase& c : {TCase{0, false}, TCase{0.2, false}, TCase{0, true}, TCase{0.1, true}}) {
    SCOPED_TRACE(testing::Message() << "padding " << c.Padding << ", trim " << c.Trim);
    TTargetExporter exporter;
    exporter.SetSource(&source);
    exporter.SetLayers({.Foreground = &foreground});
    exporter.SetOptions({.Background = Qt::black, .Padding = c.Padding, .Trim = c.Trim});
    const TTargetExporter::THeldSources held(exporter);
    constexpr int n = 256;
    const QRect light = GlyphBounds(exporter.Picture({n, TIconLook::Opaque, {}}), qRgb(0, 0, 0));
    ASSERT_FALSE(light.isEmpty());
    EXPECT_EQ(GlyphBounds(exporter.Picture({n, TIconLook::Dark, {}}), 0), light);
    EXPECT_EQ(GlyphBounds(exporter.Picture({n, TIconLook::Tinted, {}}), 0), light);
  }
}

// The source stays inside each safe zone: a solid source fills exactly the safe square.
TEST_F(ExportTargetsTest, SafeZonesHoldTheSource) {
  FSource = Solid(100, 100, qRgb(255, 0, 0));
  FExporter.SetSource(FSource.get());
  FExporter.SetOptions({.Background = QColor(0, 0, 255)});
  struct TCase {
    TIconLook Look;
    int Size;
    int Side;  // of the red square
  };
  for (const TCase& c :
       {TCase{TIconLook::Foreground, 108, 66}, TCase{TIconLook::Foreground, 162, 98},
        TCase{TIconLook::Foreground, 432, 264}, TCase{TIconLook::Legacy, 48, 44},
        TCase{TIconLook::Legacy, 512, 468}, TCase{TIconLook::Maskable, 512, 288}}) {
    SCOPED_TRACE(testing::Message() << int(c.Look) << " at " << c.Size);
    const QImage image =
        FExporter.Picture({c.Size, c.Look, {}}).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(c.Size, c.Size));
    const int margin = (c.Size - c.Side) / 2;
    QRect red;
    for (int y = 0; y < c.Size; ++y)
      for (int x = 0; x < c.Size; ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red, QRect(margin, margin, c.Side, c.Side));
    const QRgb outside = image.pixel(0, 0);
    EXPECT_EQ(outside, c.Look == TIconLook::Foreground ? 0u : qRgb(0, 0, 255));
  }
  // The maskable square's corners lie within the circle of 40 % of the side.
  EXPECT_LE(std::hypot(144.0, 144.0), 0.4 * 512);
}

// A control that fills itself with one colour, as a drawing fills its rectangle.
class TFill : public TControl {
 protected:
  void Paint(QPainter& painter) override {
    painter.fillRect(QRectF(0, 0, Width(), Height()), QColor(255, 0, 0));
  }
};

// A drawing is rendered afresh at each size and gets its alignment and size back, also when
// the export fails.
TEST_F(ExportTargetsTest, ADrawingIsRenderedAtEachSizeAndPutBack) {
  TFill parent, drawing;
  parent.SetBounds(0, 0, 300, 200);
  drawing.SetParent(&parent);
  drawing.SetAlign(TAlignLayout::Client);
  const QSizeF before(drawing.Width(), drawing.Height());
  FExporter.SetSource(&drawing);
  FExporter.SetOptions({.Background = QColor(0, 0, 255)});
  const QImage foreground = FExporter.Picture({162, TIconLook::Foreground, {}});
  EXPECT_EQ(foreground.pixel(81, 81), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(foreground.pixel(31, 81)), 0);  // outside the 98 px safe square
  EXPECT_EQ(QImage(FExporter.Picture({20, TIconLook::Opaque, {}})).size(), QSize(20, 20));

  FSource.reset();
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    if (fail) {  // a folder in the way of the second file
      QFile::remove(Path("apple-touch-icon.png"));
      ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("apple-touch-icon.png")));
    }
    FExporter.SetOutputDir(FDir.path());
    bool failed = false;
    try {
      ApplySet(FDir.path(), FExporter.PlanSet(TExportTarget::Web, {}, {}), {});
    } catch (const Exception&) {
      failed = true;
    }
    EXPECT_EQ(failed, fail);
    EXPECT_EQ(drawing.Align(), TAlignLayout::Client);
    EXPECT_EQ(QSizeF(drawing.Width(), drawing.Height()), before);
  }
  EXPECT_EQ(QImage(Path("icon-512.png")).pixel(256, 256), qRgb(255, 0, 0));
}

// A file that cannot be written ends the run there and keeps the files before it.
TEST_F(ExportTargetsTest, AFailurePartWayKeepsTheFilesBefore) {
  ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("icon-192.png")));  // a folder in the way
  EXPECT_THROW(Export(TExportTarget::Web), Exception);
  EXPECT_EQ(FPrinted, QStringList({Path("favicon.ico"), Path("apple-touch-icon.png")}));
  EXPECT_EQ(FilesUnder(FDir.path()), QStringList({"apple-touch-icon.png", "favicon.ico"}));
}

TEST(ExportTargets, NamesAndColours) {
  for (TExportTarget t : ExportTargets()) EXPECT_EQ(FindTarget(TargetName(t)), t);
  EXPECT_EQ(FindTarget(QStringLiteral("icons")), std::nullopt);  // the window's sets stay apart

  const std::pair<const char*, std::optional<QColor>> colours[] = {
      {"#fff", QColor(255, 255, 255)},  {"#1E90FF", QColor(30, 144, 255)},
      {"white", QColor(255, 255, 255)}, {"DodgerBlue", QColor(30, 144, 255)},
      {"#12345", std::nullopt},         {"#80FF0000", std::nullopt},
      {"transparent", std::nullopt},    {"Null", std::nullopt},
      {"xFFFF0000", std::nullopt},      {"", std::nullopt},
      {"notacolour", std::nullopt},     {"#ggg", std::nullopt},
  };
  for (const auto& [text, colour] : colours)
    EXPECT_EQ(ParseBackgroundColor(QString::fromLatin1(text)), colour) << text;

  const std::pair<const char*, const char*> names[] = {
      {"/x/logo.svg", "logo"},    {"my app.png", "my-app"}, {"a.b.png", "a.b"},
      {"/x/.hidden.png", "icon"}, {"/x/", "icon"},          {"ünï.png", "-n-"},
  };
  for (const auto& [file, name] : names)
    EXPECT_EQ(DesktopIconName(QString::fromUtf8(file)), QString::fromLatin1(name)) << file;
}

TEST(IconFiles, IcoKeepsItsPngEntry32BitForAnOpaquePicture) {
  // The format asks for 32-bit PNG entries; an opaque picture would otherwise be written as RGB.
  QImage opaque(256, 256, QImage::Format_ARGB32_Premultiplied);
  opaque.fill(qRgb(10, 20, 30));
  const QByteArray ico = IcoFile({opaque});
  const quint32 offset = qFromLittleEndian<quint32>(ico.constData() + 6 + 12);
  ASSERT_EQ(ico.mid(int(offset), 4), QByteArray("\x89PNG"));
  EXPECT_EQ(quint8(ico[int(offset) + 25]), 6);  // colour type RGBA
}

TEST(IconFiles, IcoRefusesSidesItCannotDescribe) {
  EXPECT_THROW(IcoFile({QImage(257, 257, QImage::Format_ARGB32)}), EArgumentException);
}

}  // namespace
