// The macOS and Windows package sets: every file by its published name and size, the macOS
// body, the Windows plates and margins, and the files that name them.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include "engine/export_targets.h"
#include "engine/macos_icons.h"
#include "engine/target_exporter.h"
#include "engine/windows_tiles.h"
#include "platform/picture/bitmap.h"
#include "tests/engine/icns_entries.h"
#include "tests/engine/written_files.h"
#include "tests/solid_bitmap.h"

namespace {

// Every file under a folder, relative, with its picture's size (empty for other files).
std::map<QString, QSize> Written(const QString& root) {
  std::map<QString, QSize> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[QDir(root).relativeFilePath(path)] =
        path.endsWith(u".png") ? QImage(path).size() : QSize();
  }
  return files;
}

class PlatformTilesTest : public testing::Test {
 protected:
  void Export(TExportTarget target, const TTargetOptions& options = {}) {
    FExporter.SetSource(FSource.get());
    FExporter.SetOptions(options);
    FExporter.SetOutputDir(FDir.path());
    ApplySet(FDir.path(), FExporter.PlanSet(target, {}, {}), {});
  }
  QString Path(const QString& rel) const { return FDir.filePath(rel); }

  QTemporaryDir FDir;
  std::unique_ptr<TBitmap> FSource = Solid(100, 100, qRgb(255, 0, 0));
  TTargetExporter FExporter;
};

TEST_F(PlatformTilesTest, MacosWritesTheMacIdiomSetAndAnIcnsOfEverySize) {
  Export(TExportTarget::Macos);
  std::map<QString, QSize> expected{{"AppIcon.icns", {}}, {"AppIcon.appiconset/Contents.json", {}}};
  for (int side : {16, 32, 64, 128, 256, 512, 1024})
    expected[QStringLiteral("AppIcon.appiconset/AppIcon-%1.png").arg(side)] = QSize(side, side);
  EXPECT_EQ(Written(FDir.path()), expected);

  // The ten slots of the published table, each naming a file of its pixels.
  const QJsonArray images =
      QJsonDocument::fromJson(Contents(Path("AppIcon.appiconset/Contents.json")))
          .object()[u"images"]
          .toArray();
  QStringList slotNames;
  for (const QJsonValue& v : images) {
    const QJsonObject image = v.toObject();
    EXPECT_EQ(image[u"idiom"].toString(), QStringLiteral("mac"));
    const QString size = image[u"size"].toString(), scale = image[u"scale"].toString();
    slotNames << size + u'@' + scale;
    const int pixels = size.section(u'x', 0, 0).toInt() * scale.chopped(1).toInt();
    EXPECT_EQ(QImage(Path("AppIcon.appiconset/") + image[u"filename"].toString()).width(), pixels)
        << size.toStdString() << '@' << scale.toStdString();
  }
  EXPECT_EQ(slotNames,
            QStringList({"16x16@1x", "16x16@2x", "32x32@1x", "32x32@2x", "128x128@1x", "128x128@2x",
                         "256x256@1x", "256x256@2x", "512x512@1x", "512x512@2x"}));

  // Every entry of the .icns, walked by hand and listed by icnsutils where it is installed.
  const QStringList entries = IcnsEntries(Contents(Path("AppIcon.icns")));
  EXPECT_EQ(entries, QStringList({"icp4:16", "ic11:32", "icp5:32", "ic12:64", "ic07:128",
                                  "ic13:256", "ic08:256", "ic14:512", "ic09:512", "ic10:1024"}));
  const QString icns2png = QStandardPaths::findExecutable(QStringLiteral("icns2png"));
  if (icns2png.isEmpty()) GTEST_SKIP() << "needs the Debian package icnsutils";
  QProcess list;
  list.start(icns2png, {QStringLiteral("-l"), Path("AppIcon.icns")});
  ASSERT_TRUE(list.waitForFinished());
  EXPECT_EQ(list.exitCode(), 0);
  const QString listed = QString::fromLocal8Bit(list.readAllStandardOutput());
  for (const QString& entry : entries)
    EXPECT_TRUE(listed.contains(QStringLiteral("'%1'").arg(entry.section(u':', 0, 0))))
        << entry.toStdString() << " not in\n"
        << listed.toStdString();
}

// A full-bleed source goes on the body, 824 of 1024 with its continuous corners and the shadow
// below; a source with a shape of its own is kept as it is.
TEST_F(PlatformTilesTest, MacosPutsAFullBleedSourceOnTheBodyAndKeepsAShapedOne) {
  FExporter.SetSource(FSource.get());
  const QImage icon =
      FExporter.Picture({1024, TIconLook::MacBody, {}}).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(icon.pixel(512, 512), qRgb(255, 0, 0));
  EXPECT_EQ(icon.pixel(101, 512), qRgb(255, 0, 0));  // the body's side, flat
  EXPECT_LT(qAlpha(icon.pixel(98, 512)), 64);        // beside it only the soft shadow
  EXPECT_EQ(qAlpha(icon.pixel(50, 512)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_LT(qAlpha(icon.pixel(105, 105)), 255);  // the corner is rounded
  // Below the body the shadow, darker than above it.
  const int below = qAlpha(icon.pixel(512, 930)), above = qAlpha(icon.pixel(512, 94));
  EXPECT_GT(below, 20);
  EXPECT_GT(below, above);
  EXPECT_EQ(qRed(icon.pixel(512, 930)), 0);

  // A round source keeps its own shape and margins.
  QImage disc(100, 100, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if ((x - 49.5) * (x - 49.5) + (y - 49.5) * (y - 49.5) < 40 * 40)
        disc.setPixel(x, y, qRgb(0, 0, 255));
  TBitmap round;
  round.SetImage(disc);
  FExporter.SetSource(&round);
  EXPECT_EQ(FExporter.Picture({256, TIconLook::MacBody, {}}),
            FExporter.Picture({256, TIconLook::Plain, {}}));
}

TEST_F(PlatformTilesTest, WindowsWritesEveryAssetByItsPublishedNameAndSize) {
  Export(TExportTarget::Windows, {.Background = QColor(0, 0, 255)});
  // Microsoft's asset size tables, at 100, 125, 150, 200 and 400 %.
  const std::pair<const char*, std::vector<QSize>> scaled[] = {
      {"Square44x44Logo", {{44, 44}, {55, 55}, {66, 66}, {88, 88}, {176, 176}}},
      {"Square71x71Logo", {{71, 71}, {89, 89}, {107, 107}, {142, 142}, {284, 284}}},
      {"Square150x150Logo", {{150, 150}, {188, 188}, {225, 225}, {300, 300}, {600, 600}}},
      {"Wide310x150Logo", {{310, 150}, {388, 188}, {465, 225}, {620, 300}, {1240, 600}}},
      {"Square310x310Logo", {{310, 310}, {388, 388}, {465, 465}, {620, 620}, {1240, 1240}}},
      {"StoreLogo", {{50, 50}, {63, 63}, {75, 75}, {100, 100}, {200, 200}}},
      {"SplashScreen", {{620, 300}, {775, 375}, {930, 450}, {1240, 600}, {2480, 1200}}},
  };
  std::map<QString, QSize> expected{{"Package.appxmanifest-fragment.xml", {}}};
  for (const auto& [name, sizes] : scaled) {
    const int scales[] = {100, 125, 150, 200, 400};
    for (size_t i = 0; i < sizes.size(); ++i)
      expected[QStringLiteral("Assets/%1.scale-%2.png").arg(QLatin1String(name)).arg(scales[i])] =
          sizes[i];
  }
  for (int side : {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256})
    for (const char* variant : {"", "_altform-unplated", "_altform-lightunplated"})
      expected[QStringLiteral("Assets/Square44x44Logo.targetsize-%1%2.png")
                   .arg(side)
                   .arg(QLatin1String(variant))] = QSize(side, side);
  EXPECT_EQ(Written(FDir.path()), expected);

  // The fragment names files that exist (at their unqualified names) on the plate's colour.
  QByteArray fragment = Contents(Path("Package.appxmanifest-fragment.xml"));
  QXmlStreamReader xml("<r xmlns:uap=\"u\">" + fragment + "</r>");
  QStringList named;
  QString colour;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
      if (a.name() == u"BackgroundColor")
        colour = a.value().toString();
      else if (a.value().startsWith(u"Assets\\"))
        named << a.qualifiedName().toString();
    }
    if (xml.name() == u"Logo") named << xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(colour, QStringLiteral("#0000FF"));
  EXPECT_EQ(named,
            QStringList({"Assets\\StoreLogo.png", "Square150x150Logo", "Square44x44Logo",
                         "Wide310x150Logo", "Square71x71Logo", "Square310x310Logo", "Image"}));
  for (const char* name : {"StoreLogo", "Square150x150Logo", "Square44x44Logo", "Wide310x150Logo",
                           "Square71x71Logo", "Square310x310Logo", "SplashScreen"})
    EXPECT_TRUE(fragment.contains(QByteArray("\"Assets\\") + name + ".png\"") ||
                fragment.contains(QByteArray(">Assets\\") + name + ".png<"))
        << name;
}

// A name that gives its size is the asset of that shape and role drawn at it: the tiles of
// older packages and of tools that name one size each (the small tile at its scales, the app
// list's icon of Windows 8.1 as today's list icon).
TEST(WindowsSizedAsset, TheAssetOfTheNamedSize) {
  const struct {
    const char* name;
    int width, height, artWidth, artHeight;  // 0: no such asset
  } cases[] = {
      {"Square30x30Logo", 30, 30, 75, 75},
      {"Square44x44Logo", 44, 44, 75, 75},
      {"Square71x71Logo", 71, 71, 66, 66},
      {"Square89x89Logo", 89, 89, 66, 66},
      {"Square107x107Logo", 107, 107, 66, 66},
      {"Square142x142Logo", 142, 142, 66, 66},
      {"Square150x150Logo", 150, 150, 66, 50},
      {"Square284x284Logo", 284, 284, 66, 66},
      {"Square310x310Logo", 310, 310, 66, 50},
      {"Square600x600Logo", 600, 600, 66, 50},
      {"StoreLogo", 50, 50, 75, 75},
      {"Wide310x150Logo", 310, 150, 66, 50},
      {"SplashScreen", 620, 300, 66, 50},
      {"Square30x44Logo", 0, 0, 0, 0},
      {"Wide44x44Logo", 0, 0, 0, 0},
      {"Square0x0Logo", 0, 0, 0, 0},
      {"128x128", 0, 0, 0, 0},
      {"icon", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TIconPicture> picture = WindowsSizedAsset(QString::fromLatin1(c.name));
    ASSERT_EQ(picture.has_value(), c.width > 0);
    if (!picture) continue;
    EXPECT_EQ(picture->Look, TIconLook::WinPlated);
    EXPECT_EQ(QSize(picture->Width(), picture->Rows()), QSize(c.width, c.height));
    EXPECT_EQ(QSize(picture->ArtWidth, picture->ArtHeight), QSize(c.artWidth, c.artHeight));
  }
}

// The art keeps the published margins on its plate; the unplated icons are transparent where
// the art does not reach.
TEST_F(PlatformTilesTest, WindowsPlatesAndMargins) {
  FExporter.SetSource(FSource.get());
  FExporter.SetOptions({.Background = QColor(0, 0, 255)});
  struct TCase {
    int Width, Height, ArtWidth, ArtHeight;
    QRect Red;  // where the square source lands
  };
  // Medium tile: 66 % wide, 50 % high, so a square is 74 px (75, less one for even margins).
  // Small tile: 66 % both ways. Wide tile: 50 % of the height. List icon: 75 %.
  for (const TCase& c :
       {TCase{150, 150, 66, 50, {38, 38, 74, 74}}, TCase{71, 71, 66, 66, {13, 13, 45, 45}},
        TCase{310, 150, 66, 50, {118, 38, 74, 74}}, TCase{44, 44, 75, 75, {6, 6, 32, 32}}}) {
    SCOPED_TRACE(testing::Message() << c.Width << 'x' << c.Height);
    TIconPicture picture{c.Width, TIconLook::WinPlated, {}};
    picture.Height = c.Height;
    picture.ArtWidth = c.ArtWidth;
    picture.ArtHeight = c.ArtHeight;
    for (TIconLook look : {TIconLook::WinPlated, TIconLook::WinBare}) {
      picture.Look = look;
      const QImage image = FExporter.Picture(picture).convertToFormat(QImage::Format_ARGB32);
      ASSERT_EQ(image.size(), QSize(c.Width, c.Height));
      QRect red;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QRgb p = image.pixel(x, y);
          if (p == qRgb(255, 0, 0))
            red |= QRect(x, y, 1, 1);
          else
            EXPECT_EQ(p, look == TIconLook::WinPlated ? qRgb(0, 0, 255) : 0u);
        }
      EXPECT_EQ(red, c.Red);
    }
  }
  // A target-size icon has no margin of its own: a wide source leaves bands, transparent
  // unplated and the plate's colour plated.
  FSource = Solid(200, 100, qRgb(255, 0, 0));
  FExporter.SetSource(FSource.get());
  TIconPicture target{32, TIconLook::WinBare, {}};
  target.ArtWidth = target.ArtHeight = 100;
  QImage unplated = FExporter.Picture(target).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(unplated.pixel(0, 16), qRgb(255, 0, 0));
  EXPECT_EQ(unplated.pixel(16, 2), 0u);
  target.Look = TIconLook::WinPlated;
  EXPECT_EQ(FExporter.Picture(target).pixel(16, 2), qRgb(0, 0, 255));
}

}  // namespace
