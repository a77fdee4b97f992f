/*
 * Runs the exporter's build command on small JSON projects and checks its exit status, its two
 * output streams and the files it leaves behind. The fixture draws the source pictures into a
 * temporary folder, and its build helper wipes the default output folder, writes the project text
 * and runs the command from there. The tests then read the results back from disk: pixels through
 * the image helpers, and catalogs, storyboards and startup links through a walker that follows
 * each name to its picture. One test compares two commands byte for byte, one feeds in broken
 * projects, and one hands the Android tree to aapt2. Checks must read the output before the next
 * build, which deletes it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>

#include "tests/cli/run_export.h"

namespace {

// A file that cannot be opened reads as empty, just like an empty file, so a search for expected
// text in it fails rather than crashes.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The conversion gives plain, unpremultiplied 32-bit pixels whatever format the file was stored
// in, so they compare directly with qRgb. As qRgb sets alpha to 255, an equality with it also
// proves the pixel opaque.
QImage Argb(const QString& path) {
  return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Whether any pixel that is not fully transparent lies wholly outside the circle of `diameter`
// centred on the picture.
bool InkOutsideCircle(const QImage& picture, double diameter) {
  // The picture is taken to be square: the centre comes from the width alone and serves both axes.
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const double c = image.width() / 2.0, r = diameter / 2;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Only ink counts, but even the faintest antialiased pixel is ink.
      if (qAlpha(image.pixel(x, y)) == 0) continue;
      // The pixel's nearest point to the centre.
      const double nx = std::clamp(c, double(x), x + 1.0), ny = std::clamp(c, double(y), y + 1.0);
      // A pixel that merely touches the circle passes, because its nearest point is measured and
      // not its middle. In a picture 4 wide the centre is 2: pixel (0, 0) has its nearest point at
      // (1, 1), 1.41 away, so it is outside a circle of diameter 2, while pixel (1, 1) touches the
      // centre and is inside.
      if (std::hypot(nx - c, ny - c) > r) return true;
    }
  return false;
}

// The ink's bounding box: every pixel that is not fully transparent.
QRect InkBox(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  // Starts as a null rectangle, which a union ignores, so the first ink pixel sets the box by
  // itself. A blank picture returns the null rectangle, whose width is 0.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
  return box;
}

// Every Contents.json, storyboard and startup link names a file that exists, at the pixel
// size its entry implies; returns what it checked, for the caller to expect.
QStringList CheckMetadata(const QString& out) {
  // Paths are collected relative to the output folder, in the form FilesUnder gives, so the caller
  // can look its own listing up in them.
  QStringList checked;
  for (const QString& rel : FilesUnder(out)) {
    const QString path = out + u'/' + rel;
    // Names inside a metadata file are relative to that file's folder; the trailing slash lets
    // them be appended as they are.
    const QString dir = QFileInfo(path).absolutePath() + u'/';
    SCOPED_TRACE(rel.toStdString());
    if (rel.endsWith(u"Contents.json")) {
      QJsonParseError error{};
      const QJsonObject root = QJsonDocument::fromJson(Contents(path), &error).object();
      EXPECT_EQ(error.error, QJsonParseError::NoError);
      EXPECT_EQ(root[u"info"].toObject()[u"author"].toString(), QStringLiteral("xcode"));
      // A colour set names no pictures: its two entries are checked by count alone, and nothing of
      // it goes into the returned list.
      if (rel.contains(u".colorset/")) {
        EXPECT_EQ(root[u"colors"].toArray().size(), 2);
        continue;
      }
      // An image set's pictures are the 1x size times their scale, per idiom.
      std::map<QString, QSize> base;
      // Two rules apply to the entries: an app icon states its size in points, while an image set
      // states none and can only be checked for agreement between its own pictures.
      for (const QJsonValue& v : root[u"images"].toArray()) {
        const QJsonObject image = v.toObject();
        const QString file = image[u"filename"].toString();
        // Only the size is asked of the reader, so the picture need not be decoded in full. A
        // missing or unreadable file gives an invalid size, which the next check reports.
        const QSize size = QImageReader(dir + file).size();
        EXPECT_TRUE(size.isValid()) << file.toStdString();
        // The scale is text such as "3x"; dropping the last character leaves 3. An entry without a
        // scale counts as 1x.
        const int scale =
            image.contains(u"scale") ? image[u"scale"].toString().chopped(1).toInt() : 1;
        if (rel.contains(u".appiconset/")) {
          // The size is text such as "83.5x83.5", and the part before the x is parsed as a double
          // because points can be fractional: 83.5 at 2x is 167 pixels. Truncating the points to
          // 83 first would expect 166.
          const double points = image[u"size"].toString().section(u'x', 0, 0).toDouble();
          EXPECT_EQ(size.width(), int(std::lround(points * scale))) << file.toStdString();
        } else {
          const QString idiom = image[u"idiom"].toString();
          // The first entry met for an idiom fixes its 1x size, and later ones, other appearances
          // included, must be that size times their own scale. A first picture of 2868 at 3x sets
          // 956, so a 2x one would have to be 1912.
          if (!base.count(idiom)) base[idiom] = size / scale;
          EXPECT_EQ(size, base[idiom] * scale) << file.toStdString();
        }
        // Section 0 to -2 drops the file name of the metadata and keeps its folder, which the
        // picture's name then follows.
        checked << rel.section(u'/', 0, -2) + u'/' + file;
      }
    } else if (rel.endsWith(u".storyboard")) {
      // Images collects what the image views show and colours the named colours; both are resolved
      // against the catalog folders beside the storyboard once the parse has ended.
      QXmlStreamReader xml(Contents(path));
      QStringList images, colours;
      // A syntax error also ends this loop, so hasError has to be asked afterwards to tell a
      // broken storyboard from a finished one.
      while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // Reads from the element the reader stands on now, so it must be called before the next
        // readNext. An absent attribute gives an empty string.
        const auto attr = [&](const char* name) {
          return xml.attributes().value(QLatin1String(name)).toString();
        };
        if (xml.name() == u"imageView") images << attr("image");
        // A colour without a name carries its value in place and has no colour set to look for.
        if (xml.name() == u"color" && !attr("name").isEmpty()) colours << attr("name");
        if (xml.name() == u"image") {
          // The resource's size in points is the image set's 1x picture.
          const QString set = dir + attr("name") + QStringLiteral(".imageset/");
          const QJsonArray entries =
              QJsonDocument::fromJson(Contents(set + QStringLiteral("Contents.json")))
                  .object()[u"images"]
                  .toArray();
          // Taking the last entry of an empty array is not allowed, so the failure is recorded and
          // the walk goes on with the next element.
          if (entries.isEmpty()) {
            ADD_FAILURE() << "no pictures in " << set.toStdString();
            continue;
          }
          // One entry is enough here: the pictures of a set are checked against each other when
          // its own Contents.json comes up. Its pixels divided by its scale give the points the
          // storyboard must state.
          const QJsonObject last = entries.last().toObject();
          const QSize pixels = QImageReader(set + last[u"filename"].toString()).size();
          EXPECT_EQ(QSize(attr("width").toInt(), attr("height").toInt()),
                    pixels / last[u"scale"].toString().chopped(1).toInt());
        }
      }
      EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
      // The launch screen shows exactly one picture; none at all would otherwise pass, as the loop
      // below would have nothing to check.
      EXPECT_EQ(images.size(), 1);
      for (const QString& image : images)
        EXPECT_TRUE(QFileInfo(dir + image + QStringLiteral(".imageset")).isDir());
      for (const QString& c : colours)
        EXPECT_TRUE(QFile::exists(dir + c + QStringLiteral(".colorset/Contents.json")))
            << c.toStdString();
      checked << rel;
    } else if (rel.endsWith(u"startup-links.html")) {
      // The groups are device width, device height, pixel ratio, orientation, the optional colour
      // scheme and the picture's path. The pattern is strict on purpose of the count further down:
      // a link that differs in its wording is not matched, and the totals then disagree.
      static const QRegularExpression kLink(QStringLiteral(
          "<link rel=\"apple-touch-startup-image\" media=\"screen and \\(device-width: (\\d+)px\\) "
          "and \\(device-height: (\\d+)px\\) and \\(-webkit-device-pixel-ratio: (\\d)\\) and "
          "\\(orientation: (portrait|landscape)\\)(?: and \\(prefers-color-scheme: "
          "(light|dark)\\))?\" "
          "href=\"([^\"]+)\">"));
      int links = 0;
      QStringList schemes;
      // The links are counted in the loop's step, once for each match taken by next in the body.
      for (auto it = kLink.globalMatch(QString::fromUtf8(Contents(path))); it.hasNext(); ++links) {
        const QRegularExpressionMatch m = it.next();
        const int ratio = m.captured(3).toInt();
        // The media query gives the device in CSS pixels, so the ratio turns them into picture
        // pixels: 430 by 932 at ratio 3 needs a picture of 1290 by 2796.
        QSize size(m.captured(1).toInt() * ratio, m.captured(2).toInt() * ratio);
        // Device width and height stay those of the upright device in both orientations, so a
        // landscape picture has them swapped: 1024 by 1366 at ratio 2 is 2048 by 2732 upright and
        // 2732 by 2048 on its side.
        if (m.captured(4) == u"landscape") size.transpose();
        EXPECT_EQ(QImageReader(dir + m.captured(6)).size(), size) << m.captured(6).toStdString();
        // Holds both ways: a dark link must name a -dark picture, and a light link or one without
        // a scheme must not. Group 5 is empty when the link has no scheme.
        EXPECT_EQ(m.captured(6).endsWith(u"-dark.png"), m.captured(5) == u"dark");
        schemes << m.captured(5);
        checked << rel.section(u'/', 0, -2) + u'/' + m.captured(6);
      }
      // Every line but the comment and the meta tag is a link the pattern read; the links
      // name an appearance each, or none (one picture for both).
      EXPECT_EQ(links, Contents(path).count("<link"));
      // Duplicates go but first appearances keep their order, so a light link has to come before
      // the first dark one. A page with no links leaves an empty list, which matches neither form
      // and fails.
      schemes.removeDuplicates();
      EXPECT_TRUE(schemes == QStringList({"light", "dark"}) || schemes == QStringList({""}))
          << schemes.join(u',').toStdString();
      EXPECT_TRUE(Contents(path).contains("name=\"apple-mobile-web-app-capable\""));
    }
  }
  return checked;
}

// Gives each test its own temporary folder with the same source pictures in it. GoogleTest builds
// a new fixture per test, so no project or output carries over from one test to another, only
// between builds inside one.
class BuildCommandTest : public testing::Test {
 protected:
  // The colours and shapes are chosen to be told apart in the output by single pixels, and the
  // pixel checks depend on them: a change here changes the expected values below. A failed
  // assertion in SetUp keeps the test body from running.
  void SetUp() override {
    // A typical app icon: opaque to its edges, a white shape on a blue tile.
    QImage tile(256, 256, QImage::Format_ARGB32);
    // The same colour as #0A84FF, which a project below names as its background: 0A is 10, 84 is
    // 132 and FF is 255.
    tile.fill(qRgb(10, 132, 255));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&tile).fillRect(80, 80, 96, 96, Qt::white);
    ASSERT_TRUE(tile.save(File("tile.png")));
    // A logo as wide as its square: its corners poke out of any circle it is fitted into.
    Write("logo.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
          "<rect width='100' height='100' fill='#ff0000'/></svg>");
    // Black and round, so that the output can show both that the colour is replaced and that the
    // shape is this one and not the logo's square.
    Write("mono.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
          "<circle cx='50' cy='50' r='50' fill='#000'/></svg>");
    // The radius of 40 in a box of 100 leaves a margin, so the corners stay transparent wherever
    // no background is put behind it.
    Write("dark.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
          "<circle cx='50' cy='50' r='40' fill='#00ff00'/></svg>");
    QImage tinted(64, 64, QImage::Format_ARGB32);
    tinted.fill(qRgba(200, 40, 90, 255));
    ASSERT_TRUE(tinted.save(File("tinted.png")));
    // Twice as wide as high, unlike the square layer it has to fill.
    QImage back(80, 40, QImage::Format_ARGB32);
    back.fill(qRgb(0, 160, 0));
    ASSERT_TRUE(back.save(File("back.png")));
    QImage photo(600, 300, QImage::Format_ARGB32);
    photo.fill(qRgb(250, 200, 0));
    ASSERT_TRUE(photo.save(File("photo.png")));
  }
  QString File(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  void Write(const char* name, const QByteArray& text) const {
    QFile f(File(name));
    // The assertion returns from this helper only; the caller carries on with the failure
    // recorded. Opening for writing truncates, so a second project replaces the first entirely,
    // and the file is flushed and closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Where the command writes when the project has no output key. Build clears this folder and no
  // other.
  QString Out() const { return FDir.filePath(QStringLiteral("assets")); }
  QString Path(const char* rel) const { return Out() + u'/' + QString::fromLatin1(rel); }
  // Builds the project text in the folder, from there; the output starts empty.
  TRun Build(const QByteArray& project, const QStringList& extra = {}) {
    // Removing a folder that does not exist does no harm, so the first build needs no special
    // case. Without this, files of an earlier build would show up in the listings of the next.
    QDir(Out()).removeRecursively();
    Write("vantelo.json", project);
    // The project file is not named on the command line; the command finds vantelo.json in the
    // folder it runs in.
    return RunExport(QStringList{QStringLiteral("build")} + extra, FDir.path());
  }

  // Deletes the folder and all that was written into it when the fixture is destroyed.
  QTemporaryDir FDir;
};

// Each project writes what its layers ask for, says on standard error what it fell back to,
// and every metadata file names pictures of the right size.
TEST_F(BuildCommandTest, ProjectsWriteWhatTheirLayersAskFor) {
  // One project and what its build must give. Adding a case needs the full list of notes, since
  // these are compared whole, while Present and Absent are samples of the output.
  struct TCase {
    const char* Name;
    QByteArray Project;
    // Relative to the output folder. Absent may name a folder as well as a file, since the
    // existence test answers for both.
    QStringList Present, Absent;
    QStringList Notes;  // the keys the notes begin with, in order
    // Optional, for what the lists cannot say. It runs while the case's output is on disk and may
    // build again itself, as one case does.
    std::function<void()> Check;
  };
  // The checks capture the fixture and are called later from the loop, once the case's build has
  // run; nothing in them is evaluated while the table is set up.
  const TCase cases[] = {
      {"icon only",
       R"({"icon": {"source": "tile.png"}, "targets": ["ios", "android"]})",
       {"ios/AppIcon.appiconset/AppIcon-1024.png", "android/res/mipmap-xxxhdpi/ic_launcher.png"},
       {"ios/AppIcon.appiconset/AppIcon-1024-dark.png",
        "android/res/mipmap-mdpi/ic_launcher_monochrome.png", "ios/Splash.imageset", "web",
        "icons"},
       {"icon.foreground", "icon.dark", "icon.tinted", "android"},
       [this] {
         // A square's shape is no themed icon: no layer, and none named.
         EXPECT_FALSE(Contents(Path("android/res/mipmap-anydpi-v26/ic_launcher.xml"))
                          .contains("monochrome"));
       }},
      {"foreground and colour",
       R"({"icon": {"source": "tile.png", "foreground": "logo.svg", "background": "#0A84FF"}})",
       {"ios/AppIcon.appiconset/AppIcon-1024-dark.png",
        "ios/AppIcon.appiconset/AppIcon-1024-tinted.png",
        "android/res/mipmap-xxxhdpi/ic_launcher_monochrome.png",
        "android/res/values/ic_launcher_background.xml", "web/icon-maskable-512.png",
        "desktop/tile.icns", "icons/29 29.png", "launch/2048 1536.png",
        "ios/Splash.imageset/Splash@3x.png", "android/res/drawable-mdpi/splash_icon.png"},
       {"desktop/hicolor/scalable", "ios/Splash.imageset/Splash-dark.png",
        "ios/AppIcon.appiconset/AppIcon-180.png", "ios/AppIcon.appiconset/AppIcon-180-dark.png",
        "android/res/drawable-mdpi/splash_icon_dark.png"},
       {"splash.source", "splash.background", "splash.dark.source", "splash.dark.background",
        "icon.monochrome", "icon.dark", "icon.tinted"},
       [this] {
         // The adaptive foreground is the logo inside the 66/108 safe square.
         EXPECT_EQ(InkBox(QImage(Path("android/res/mipmap-xxxhdpi/ic_launcher_foreground.png"))),
                   QRect(84, 84, 264, 264));
         // iOS lists the dark and tinted looks as current Xcode does.
         int dark = 0, tinted = 0;
         for (const QJsonValue& v :
              QJsonDocument::fromJson(Contents(Path("ios/AppIcon.appiconset/Contents.json")))
                  .object()[u"images"]
                  .toArray()) {
           const QJsonArray appearances = v.toObject()[u"appearances"].toArray();
           // An entry without appearances is the ordinary light icon.
           if (appearances.isEmpty()) continue;
           EXPECT_EQ(v.toObject()[u"idiom"].toString(), QStringLiteral("universal"));
           EXPECT_EQ(appearances[0].toObject()[u"appearance"].toString(),
                     QStringLiteral("luminosity"));
           // Each comparison adds 0 or 1, so the totals count the dark and the tinted entries.
           dark += appearances[0].toObject()[u"value"].toString() == u"dark";
           tinted += appearances[0].toObject()[u"value"].toString() == u"tinted";
         }
         EXPECT_EQ(dark, 1);
         EXPECT_EQ(tinted, 1);
         const QImage darkIcon = Argb(Path("ios/AppIcon.appiconset/AppIcon-1024-dark.png"));
         // The logo where the light icon has its art: the whole square, as the source's.
         EXPECT_EQ(darkIcon.pixel(5, 5), qRgb(255, 0, 0));
         EXPECT_EQ(darkIcon.pixel(512, 512), qRgb(255, 0, 0));
         // The tinted icon is the logo in grey. qGray weighs red, green and blue by 11, 16 and 5
         // parts of 32, so pure red gives 255 * 11 / 32 = 87 in each channel.
         EXPECT_EQ(Argb(Path("ios/AppIcon.appiconset/AppIcon-1024-tinted.png")).pixel(512, 512),
                   qRgb(qGray(255, 0, 0), qGray(255, 0, 0), qGray(255, 0, 0)));
         // The maskable icon and the desktop tile have the logo on the colour.
         const QImage maskable = Argb(Path("web/icon-maskable-512.png"));
         // A pixel near the corner shows the background reaching the edge, and the centre shows
         // the logo on top of it.
         EXPECT_EQ(maskable.pixel(2, 2), qRgb(10, 132, 255));
         EXPECT_EQ(maskable.pixel(256, 256), qRgb(255, 0, 0));
         const QImage tile = Argb(Path("desktop/hicolor/512x512/apps/tile.png"));
         // Three points tell the layers apart: the corner lies outside the tile, the point near
         // the top is on the tile but above the logo, and the centre is on the logo.
         EXPECT_EQ(qAlpha(tile.pixel(2, 2)), 0);
         EXPECT_EQ(tile.pixel(256, 60), qRgb(10, 132, 255));
         EXPECT_EQ(tile.pixel(256, 256), qRgb(255, 0, 0));
         // The launch screens take the icon's colour and its foreground.
         EXPECT_EQ(Argb(Path("web/startup/1290x2796.png")).pixel(5, 5), qRgb(10, 132, 255));
         // The project gives no dark background, so the dark screen is black; the note on
         // splash.dark.background announces it.
         EXPECT_EQ(Argb(Path("web/startup/1290x2796-dark.png")).pixel(5, 5), qRgb(0, 0, 0));
         // Half of 1290 by 2796, the middle of the screen, where the logo sits.
         EXPECT_EQ(Argb(Path("web/startup/1290x2796.png")).pixel(645, 1398), qRgb(255, 0, 0));
       }},
      {"all sizes",
       R"({"icon": {"source": "tile.png", "foreground": "logo.svg"}, "ios": {"sizes": "all"},
           "targets": ["ios"]})",
       {"ios/AppIcon.appiconset/AppIcon-40.png", "ios/AppIcon.appiconset/AppIcon-167-dark.png",
        "ios/AppIcon.appiconset/AppIcon-114-tinted.png"},
       {"ios/AppIcon.appiconset/AppIcon-20.png"},
       {"icon.dark", "icon.tinted"},
       [this] {
         // Each appearance at each size and scale, as Xcode lists them.
         const QJsonArray images =
             QJsonDocument::fromJson(Contents(Path("ios/AppIcon.appiconset/Contents.json")))
                 .object()[u"images"]
                 .toArray();
         // Light, dark and tinted, with 16 entries each, make 48.
         EXPECT_EQ(images.size(), 48);
         // --ios-sizes stands in for the file's key.
         const TRun single = Build(
             R"({"icon": {"source": "tile.png"}, "ios": {"sizes": "all"}, "targets": ["ios"]})",
             {QStringLiteral("--ios-sizes=single"), QStringLiteral("--quiet")});
         // This build has replaced the case's output. That is harmless because the loop has
         // finished its own checks by the time it calls this one.
         EXPECT_EQ(single.Status, 0) << single.Err.toStdString();
         // The option wins over the file's "all": one picture and the catalog are left.
         EXPECT_EQ(FilesUnder(Path("ios/AppIcon.appiconset")),
                   QStringList({"AppIcon-1024.png", "Contents.json"}));
       }},
      {"mobile launch screens",
       R"({"icon": {"source": "tile.png"}, "targets": ["ios", "android", "splash"]})",
       {"ios/Splash.imageset/Splash.png", "ios/LaunchScreen.storyboard",
        "android/res/drawable-mdpi/splash_icon.png", "android/res/values/splash_theme.xml"},
       {"web"},
       {"splash.source", "splash.background", "splash.dark.source", "splash.dark.background",
        "icon.foreground", "icon.dark", "icon.tinted", "android"},
       {}},
      {"picture background",
       R"({"icon": {"source": "tile.png", "foreground": "logo.svg", "background": "back.png"},
           "targets": ["android"]})",
       {"android/res/mipmap-hdpi/ic_launcher_background.png"},
       {"android/res/values/ic_launcher_background.xml"},
       {"icon.monochrome"},
       [this] {
         // The very corner has the picture's colour, so the background fills its layer to the
         // edge.
         EXPECT_EQ(Argb(Path("android/res/mipmap-hdpi/ic_launcher_background.png")).pixel(0, 0),
                   qRgb(0, 160, 0));
         // A picture background is referred to as a mipmap; the colour resource that a plain
         // colour would need is among the absent files.
         EXPECT_TRUE(Contents(Path("android/res/mipmap-anydpi-v26/ic_launcher.xml"))
                         .contains("@mipmap/ic_launcher_background"));
       }},
      {"monochrome, dark and tinted",
       R"({"icon": {"source": "tile.png", "foreground": "logo.svg", "monochrome": "mono.svg",
                    "dark": "dark.svg", "tinted": "tinted.png"}, "targets": ["ios", "android"]})",
       {"ios/AppIcon.appiconset/AppIcon-1024-dark.png",
        "ios/AppIcon.appiconset/AppIcon-1024-tinted.png",
        "android/res/mipmap-xxxhdpi/ic_launcher_monochrome.png"},
       {},
       {},
       [this] {
         const QImage mono = Argb(Path("android/res/mipmap-xxxhdpi/ic_launcher_monochrome.png"));
         // The source is black, yet the layer is white: only its shape is taken over.
         EXPECT_EQ(mono.pixel(216, 216), qRgb(255, 255, 255));
         // The picture is 432 wide and the art is expected to fill 84 to 348, a radius of 132
         // round 216. The point (90, 90) is 178 from the centre, outside the circle but inside the
         // square the logo would have filled.
         EXPECT_EQ(qAlpha(mono.pixel(90, 90)), 0);  // the circle's shape, not the logo's square
         const QImage dark = Argb(Path("ios/AppIcon.appiconset/AppIcon-1024-dark.png"));
         EXPECT_EQ(dark.pixel(512, 512), qRgb(0, 255, 0));
         EXPECT_EQ(qAlpha(dark.pixel(5, 5)), 0);  // on transparency
         // By the weights of qGray, (200 * 11 + 40 * 16 + 90 * 5) / 32 = 102 in each channel.
         const QRgb tinted =
             Argb(Path("ios/AppIcon.appiconset/AppIcon-1024-tinted.png")).pixel(512, 512);
         EXPECT_EQ(tinted, qRgb(qGray(200, 40, 90), qGray(200, 40, 90), qGray(200, 40, 90)));
       }},
      {"splash logo, light and dark",
       R"({"icon": {"source": "tile.png"}, "targets": ["splash"],
           "splash": {"source": "logo.svg", "background": "#FFFFFF",
                      "dark": {"source": "dark.svg", "background": "#101010"}}})",
       {"ios/Splash.imageset/Splash.png", "ios/Splash.imageset/Splash-dark@3x.png",
        "ios/SplashBackground.colorset/Contents.json", "ios/LaunchScreen.storyboard",
        "android/res/drawable-xxxhdpi/splash_icon.png",
        "android/res/drawable-xxxhdpi/splash_icon_dark.png",
        "android/res/values-v31/splash_theme.xml", "android/res/values-night-v31/splash_theme.xml",
        "android/res/drawable-night/launch_background.xml", "web/startup-links.html",
        "web/startup/2732x2048-dark.png"},
       {"ios/AppIcon.appiconset", "android/res/mipmap-mdpi", "web/favicon.ico"},
       {},
       [this] {
         // Android's launch icon: 288 dp, the logo's ink inside the 192 dp circle, reaching it.
         const std::pair<const char*, int> densities[] = {
             {"mdpi", 288}, {"hdpi", 432}, {"xhdpi", 576}, {"xxhdpi", 864}, {"xxxhdpi", 1152}};
         // The sizes are 288 dp times the density: 1 for mdpi, 1.5 for hdpi, and so on up to 4 for
         // xxxhdpi, which gives 1152.
         for (const auto& [density, px] : densities) {
           SCOPED_TRACE(density);
           for (const char* name : {"splash_icon", "splash_icon_dark"}) {
             const QImage icon(Out() + QStringLiteral("/android/res/drawable-%1/%2.png")
                                           .arg(QLatin1String(density), QLatin1String(name)));
             // Stops this check if the size is wrong, since the circle below is worked out from
             // px. It leaves only the lambda, and the loop over the cases goes on.
             ASSERT_EQ(icon.size(), QSize(px, px));
             EXPECT_FALSE(InkOutsideCircle(icon, px * 2 / 3.0)) << name;
             // The lower bound keeps the logo from being drawn too small. A square just fitting
             // the 192 circle has its diagonal as the diameter, so its side is 192 / 1.414 =
             // 135.8; cut to 135 and less one for rounding, 134 is required. The round dark logo
             // can be wider and passes too.
             EXPECT_GE(InkBox(icon).width(), int(px * 2 / 3.0 / std::sqrt(2.0)) - 1) << name;
           }
         }
         EXPECT_TRUE(Contents(Path("android/res/drawable-night/launch_background.xml"))
                         .contains("@drawable/splash_icon_dark"));
         EXPECT_TRUE(Contents(Path("android/res/values/splash_colors.xml"))
                         .contains("<color name=\"splash_background_dark\">#101010</color>"));
         const QByteArray storyboard = Contents(Path("ios/LaunchScreen.storyboard"));
         EXPECT_TRUE(storyboard.contains("contentMode=\"center\" image=\"Splash\""));
         // Hexadecimal 10 is 16, the dark background the project gives.
         EXPECT_EQ(Argb(Path("web/startup/2732x2048-dark.png")).pixel(5, 5), qRgb(16, 16, 16));
         EXPECT_EQ(Argb(Path("web/startup/2732x2048-dark.png")).pixel(1366, 1024), qRgb(0, 255, 0));
       }},
      {"splash cover",
       R"({"icon": {"source": "tile.png"}, "targets": ["splash", "launch"],
           "splash": {"source": "photo.png", "fill": "cover"}})",
       {"ios/Splash.imageset/Splash-iphone@3x.png", "ios/Splash.imageset/Splash-ipad@2x.png",
        "launch/1242 2208.png"},
       {"ios/Splash.imageset/Splash.png", "web/startup/2048x2732-dark.png"},
       {"splash.background", "splash.dark.source", "splash.dark.background", "splash.fill"},
       [this] {
         // Square, 956 points at 3x, so that one picture can fill the screen in either
         // orientation.
         EXPECT_EQ(QImageReader(Path("ios/Splash.imageset/Splash-iphone@3x.png")).size(),
                   QSize(2868, 2868));
         // A covering picture is scaled to fill the view, where a logo is centred at its own size.
         EXPECT_TRUE(Contents(Path("ios/LaunchScreen.storyboard")).contains("scaleAspectFill"));
         EXPECT_EQ(Argb(Path("web/startup/2048x2732.png")).pixel(1024, 5), qRgb(250, 200, 0));
         // The launch set covers the screen with the launch picture.
         EXPECT_EQ(Argb(Path("launch/1242 2208.png")).pixel(5, 5), qRgb(250, 200, 0));
         // Android's launch icon is the app's icon, since it shows no picture.
         EXPECT_EQ(Argb(Path("android/res/drawable-mdpi/splash_icon.png")).pixel(144, 144),
                   qRgb(255, 255, 255));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The output of this build is what all the checks down to the call of Check refer to.
    const TRun run = Build(c.Project);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Every file printed exists, and every file written is printed.
    QStringList printed;
    // The command prints paths that are made relative here, to match the form of the listing.
    for (const QString& f : Lines(run.Out)) printed << QDir(Out()).relativeFilePath(f);
    // Files are printed in the order of writing, while the listing is compared in sorted order.
    // Sorting keeps duplicates, so a file printed twice still fails the comparison.
    printed.sort();
    EXPECT_EQ(printed, FilesUnder(Out()));
    for (const QString& p : c.Present)
      EXPECT_TRUE(QFile::exists(Out() + u'/' + p)) << p.toStdString();
    for (const QString& a : c.Absent)
      EXPECT_FALSE(QFile::exists(Out() + u'/' + a)) << a.toStdString();
    QStringList notes;
    for (const QString& line : Lines(run.Err)) {
      // The mask report's warnings come last; the export command's test reads them.
      if (line.startsWith(QStringLiteral("vantelo-export: warning: "))) continue;
      ASSERT_TRUE(line.startsWith(QStringLiteral("vantelo-export: note: "))) << line.toStdString();
      // The prefix "vantelo-export: note: " is 22 characters long, and the key runs from there to
      // the next colon.
      notes << line.mid(22).section(u':', 0, 0);
    }
    // Compared as a whole list: a missing note, an extra one or a change of order fails.
    EXPECT_EQ(notes, c.Notes) << run.Err.toStdString();
    // Every picture of a catalog set and every startup image is named by its metadata.
    const QStringList checked = CheckMetadata(Out());
    static const QRegularExpression kNamed(QStringLiteral("\\.(appiconset|imageset)/|/startup/"));
    // The other direction of the metadata check: CheckMetadata proves that what is named exists,
    // and this proves that what exists is named.
    for (const QString& f : FilesUnder(Out())) {
      if (f.endsWith(u".png") && kNamed.match(f).hasMatch()) {
        EXPECT_TRUE(checked.contains(f)) << f.toStdString();
      }
    }
    // Comes after the general checks because it may rebuild and so replace the files they read.
    if (c.Check) c.Check();
    // Quiet, the same files and not a word.
    const TRun quiet = Build(c.Project, {QStringLiteral("--quiet")});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Out + quiet.Err, QString());
    // Compared with the list kept from the first build, since Check may have changed the folder in
    // between.
    EXPECT_EQ(FilesUnder(Out()), printed);
  }
}

// A project of the icon alone writes what the one-source command writes, byte for byte.
TEST_F(BuildCommandTest, AnIconOnlyProjectWritesWhatEverythingWrites) {
  // The project names its own output folder, so this build writes beside the default one.
  const TRun run = Build(R"({"icon": {"source": "tile.png", "background": "#336699"},
                             "output": "out"})");
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QString other = FDir.filePath(QStringLiteral("everything"));
  QDir().mkpath(other);
  const TRun everything =
      RunExport({QStringLiteral("everything"), File("tile.png"), other,
                 QStringLiteral("--background=#336699"), QStringLiteral("--quiet")});
  ASSERT_EQ(everything.Status, 0) << everything.Err.toStdString();
  const QString out = FDir.filePath(QStringLiteral("out"));
  // Must hold before the contents are compared: with equal listings, going through one folder
  // covers both.
  ASSERT_EQ(FilesUnder(out), FilesUnder(other));
  for (const QString& f : FilesUnder(out))
    EXPECT_TRUE(Contents(out + u'/' + f) == Contents(other + u'/' + f)) << f.toStdString();
}

// A project that cannot be built as it stands: exit 2, the file and the key and value (or the
// line and column) named, nothing written, not even the output folder.
TEST_F(BuildCommandTest, BadProjectsExitWithTwoAndWriteNothing) {
  // Starts with the PNG signature, so it is taken for a PNG by its contents but cannot be decoded.
  // It is used by the last build of this test.
  Write("corrupt.png", "\x89PNG\r\n\x1a\n not really");
  struct TCase {
    QByteArray Project;
    QString Message;  // after "vantelo-export: vantelo.json"
  };
  // Syntax errors give line and column, counted from 1, of the first character that does not fit:
  // after the trailing comma that is the brace at 4:3. Columns count characters and not bytes, as
  // the name with two accented letters shows: the stray string is at 32, where bytes would give
  // 34. Problems with a key or value give the line alone.
  const TCase cases[] = {
      {"{\n  \"icon\": {\n    \"source\": \"tile.png\",\n  }\n}\n", ":4:3: "},
      {"{\"icon\": {\"source\": \"tile.png\"}, \"targets\": [\"ios\" \"android\"]}", ":1:52: "},
      {"{\n\n  \"icon\": {\"source\": \"ünï.png\" \"x\"}}", ":3:32: "},
      {"{\"icon\": {\"source\": \"tile.png\"}}\nx", ":2:1: "},
      {"", ":1:1: "},
      {"[1, 2]", ": expected an object"},
      {R"({"icon": {"source": "tile.png"}, "colour": "red"})", ":1: colour = \"red\": unknown key"},
      {R"({"icon": {"source": "tile.png", "forground": "logo.svg"}})",
       ":1: icon.forground = \"logo.svg\": unknown key (icon takes source, foreground"},
      {R"({"icon": {"source": "tile.png"}, "splash": {"dark": {"fill": "cover"}}})",
       ":1: splash.dark.fill = \"cover\": unknown key"},
      {R"({"icon": {"foreground": "logo.svg"}})", ":1: icon.source: missing"},
      {R"({"icon": {"source": "tile.png", "foreground": "nope.svg"}})",
       ":1: icon.foreground = \"nope.svg\": no such file"},
      {R"({"icon": {"source": "tile.png"}, "splash": {"dark": {"source": "gone.svg"}}})",
       ":1: splash.dark.source = \"gone.svg\": no such file"},
      {R"({"icon": {"source": "tile.png"}, "splash": {"background": "#12345"}})",
       ":1: splash.background = \"#12345\": not a colour"},
      {R"({"icon": {"source": "tile.png", "background": "#GG0000"}})",
       ":1: icon.background = \"#GG0000\": not a colour"},
      {R"({"icon": {"source": "tile.png", "background": "blueish"}})",
       ":1: icon.background = \"blueish\": neither a colour"},
      {R"({"icon": {"source": "tile.png", "background": "sky.png"}})",
       ":1: icon.background = \"sky.png\": no such file"},
      {R"({"icon": {"source": "tile.png"}, "splash": {"dark": {"background": "transparent"}}})",
       ":1: splash.dark.background = \"transparent\": not a colour"},
      {R"({"icon": {"source": "tile.png"}, "targets": ["ios", "iphone"]})",
       ":1: targets = \"iphone\": unknown target"},
      {R"({"icon": {"source": "tile.png"}, "targets": "ios"})",
       ":1: targets = \"ios\": expected a list"},
      {R"({"icon": {"source": "tile.png"}, "ios": {"sizes": 16}})",
       ":1: ios.sizes = 16: expected \"single\" or \"all\""},
      {R"({"icon": {"source": "tile.png"}, "splash": {"fill": "stretch"}})",
       ":1: splash.fill = \"stretch\": expected \"logo\" or \"cover\""},
      {R"({"icon": {"source": 12}})", ":1: icon.source = 12: expected a file name"},
      {R"({"icon": {"source": "tile.png", "padding": 40}})",
       ":1: icon.padding = 40: expected a percent from 0 to 30"},
      {R"({"icon": {"source": "tile.png"}, "output": "tile.png"})",
       ":1: output = \"tile.png\": not a folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Project.toStdString());
    const TRun run = Build(c.Project);
    EXPECT_EQ(run.Status, 2);
    // Only the start is compared, so a case may leave off the rest of a long message.
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantelo-export: vantelo.json") + c.Message))
        << run.Err.toStdString();
    // One mistake gives one line, with no follow-up errors caused by it.
    EXPECT_EQ(Lines(run.Err).size(), 1) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    // Build removed the folder before the run, so finding it here means the command created it.
    EXPECT_FALSE(QFileInfo::exists(Out()));
  }
  // Every problem of a file in one run, each on its line with its key and value.
  const TRun three = Build(
      "{\n"
      "  \"icon\": {\n"
      "    \"source\": \"tile.png\",\n"
      "    \"background\": \"#GG0000\",\n"
      "    \"forground\": \"logo.svg\"\n"
      "  },\n"
      "  \"targets\": [\"ios\", \"iphone\"]\n"
      "}\n");
  EXPECT_EQ(three.Status, 2);
  // Here the full text is compared, and with it the order, which follows the lines of the file: 4,
  // 5, then 7.
  EXPECT_EQ(
      Lines(three.Err),
      QStringList({"vantelo-export: vantelo.json:4: icon.background = \"#GG0000\": not a "
                   "colour (#RGB, #RRGGBB or a colour name, opaque)",
                   "vantelo-export: vantelo.json:5: icon.forground = \"logo.svg\": unknown "
                   "key (icon takes source, foreground, background, monochrome, dark, tinted, "
                   "dark-background, appearance, padding, trim)",
                   "vantelo-export: vantelo.json:7: targets = \"iphone\": unknown target "
                   "(ios, android, web, desktop, macos, windows, icons, launch or splash)"}))
      << three.Err.toStdString();
  EXPECT_EQ(three.Out, QString());
  EXPECT_FALSE(QFileInfo::exists(Out()));
  // A project file that is not there, a second one, an option build does not take.
  for (const QStringList& args :
       {QStringList{QStringLiteral("build"), File("none.json")},
        QStringList{QStringLiteral("build"), File("a.json"), File("b.json")},
        QStringList{QStringLiteral("build"), QStringLiteral("--fast")}}) {
    // Calls the command directly, because Build takes no project name and would write vantelo.json
    // first.
    const TRun run = RunExport(args, FDir.path());
    EXPECT_EQ(run.Status, 2) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out()));
  }
  const TRun help = RunExport({QStringLiteral("build"), QStringLiteral("--help")}, FDir.path());
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: vantelo-export build")))
      << help.Out.toStdString();
  // A source that is there but does not load fails the build (1) before its first file.
  const TRun corrupt = Build(R"({"icon": {"source": "tile.png", "dark": "corrupt.png"}})");
  // Status 2 is for a project or command line that is wrong in itself, status 1 for a well-formed
  // project whose source fails to load.
  EXPECT_EQ(corrupt.Status, 1);
  EXPECT_TRUE(corrupt.Err.contains(QStringLiteral("vantelo.json: icon.dark = \"corrupt.png\": ")))
      << corrupt.Err.toStdString();
  // The main source is good and could have been exported, so empty output shows that the sources
  // are loaded before anything is written.
  EXPECT_EQ(corrupt.Out, QString());
  EXPECT_FALSE(QFileInfo::exists(Out()));
}

// Android's own resource compiler takes the whole res/ tree, and links everything that API 29
// knows against its framework, with a manifest naming the icons and the launch theme. The -v31
// themes are compiled only: their attributes came with API 31.
TEST_F(BuildCommandTest, AndroidResourcesCompileAndLinkWithAapt2) {
  const QString aapt2 = QStandardPaths::findExecutable(QStringLiteral("aapt2"));
  const QString framework = QStringLiteral("/usr/share/android-framework-res/framework-res.apk");
  // Both the tool and the framework package are needed; without either, the test is skipped and
  // not failed.
  if (aapt2.isEmpty() || !QFile::exists(framework))
    GTEST_SKIP() << "needs the Debian packages aapt and android-framework-res";
  for (const char* project :
       {R"({"icon": {"source": "tile.png", "foreground": "logo.svg", "background": "back.png"},
           "targets": ["android", "splash"], "splash": {"dark": {"source": "dark.svg"}}})",
        R"({"icon": {"source": "tile.png"}, "targets": ["android", "splash"]})"}) {
    SCOPED_TRACE(project);
    const TRun run = Build(project, {QStringLiteral("--quiet")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QString res = Path("android/res");
    const QString work = FDir.filePath(QStringLiteral("aapt"));
    // Cleared for each project, since the link step takes whatever lies in the flat folder and
    // would otherwise mix in resources of the project before.
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/flat"));
    // Runs aapt2 and reports its error text on failure. It uses EXPECT because an ASSERT cannot
    // return from a function with a result; a caller that must stop wraps the result in
    // ASSERT_TRUE. The wait is limited to two minutes.
    const auto tool = [&](const QStringList& args) {
      QProcess process;
      process.start(aapt2, args);
      EXPECT_TRUE(process.waitForFinished(120000));
      EXPECT_EQ(process.exitCode(), 0) << args.join(u' ').toStdString() << "\n"
                                       << process.readAllStandardError().toStdString();
      return process.exitCode() == 0;
    };
    // The whole tree at once, as a build would.
    EXPECT_TRUE(tool({QStringLiteral("compile"), QStringLiteral("--dir"), res, QStringLiteral("-o"),
                      work + QStringLiteral("/all.zip")}));
    QStringList linked;
    // Compiled a second time, file by file, so that the link can be given a selection; the archive
    // made above holds the whole tree.
    for (const QString& rel : FilesUnder(res)) {
      // The first part of the path is the resource folder. This leaves out values-v31 and
      // values-night-v31 but keeps mipmap-anydpi-v26.
      if (rel.section(u'/', 0, 0).endsWith(u"-v31")) continue;
      ASSERT_TRUE(tool({QStringLiteral("compile"), QStringLiteral("-o"),
                        work + QStringLiteral("/flat"), res + u'/' + rel}));
    }
    // The listing gives bare names, so the folder is put back in front for the command line.
    for (const QString& flat : QDir(work + QStringLiteral("/flat")).entryList(QDir::Files))
      linked << work + QStringLiteral("/flat/") + flat;
    QFile manifest(work + QStringLiteral("/AndroidManifest.xml"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // Each reference in the manifest has to resolve at link time, so a missing icon, round icon or
    // launch theme makes the link fail.
    manifest.write(
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
        "package=\"org.example.check\">\n"
        "  <application android:icon=\"@mipmap/ic_launcher\" "
        "android:roundIcon=\"@mipmap/ic_launcher_round\" "
        "android:theme=\"@style/Theme.App.Launch\">\n"
        "    <activity android:name=\".Main\" android:exported=\"true\" />\n"
        "  </application>\n"
        "</manifest>\n");
    // Flushes the text to disk before aapt2, a separate process, reads it.
    manifest.close();
    // The framework package supplies the android: attributes and parent styles that the resources
    // refer to; the compiled files come last, as plain arguments.
    EXPECT_TRUE(tool(QStringList{QStringLiteral("link"), QStringLiteral("-I"), framework,
                                 QStringLiteral("--manifest"), manifest.fileName(),
                                 QStringLiteral("--min-sdk-version"), QStringLiteral("21"),
                                 QStringLiteral("-o"), work + QStringLiteral("/check.apk")} +
                     linked));
  }
}

}  // namespace
