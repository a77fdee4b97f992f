// SVG documents as sources: their natural size, where they land through Fit and Cut, what
// the reference renderer makes of them, and what loading refuses.
#include "vector/svg_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "engine/icon_converter.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/image_diff.h"

namespace {

const QString kFixtures = QStringLiteral(VANTELO_SVG_FIXTURES);

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF;

// A document of red ground whose middle square (the part of it that Cut keeps for a square
// size) is blue. `size` is the root's width and height attributes; the drawing is in a
// viewBox of w x h units.
QByteArray Ground(int w, int h, const QString& size) {
  const int side = std::min(w, h);
  return QStringLiteral(
             "<svg xmlns='http://www.w3.org/2000/svg' %1 viewBox='0 0 %2 %3'>"
             "<rect width='%2' height='%3' fill='#f00'/>"
             "<rect x='%4' y='%5' width='%6' height='%6' fill='#00f'/></svg>")
      .arg(size)
      .arg(w)
      .arg(h)
      .arg((w - side) / 2)
      .arg((h - side) / 2)
      .arg(side)
      .toUtf8();
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect Drawn(const QImage& image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) r |= QRect(x, y, 1, 1);
  return r;
}

std::unique_ptr<TSvgImage> Load(const QByteArray& text) {
  auto svg = std::make_unique<TSvgImage>();
  svg->LoadFromData(text, QStringLiteral("test.svg"));
  return svg;
}

struct TGeometryCase {
  const char* Name;
  QByteArray Text;
  QSizeF Natural;
  QRect FitIn60;  // what Fit draws of it in a 60 x 60 icon
};

TEST(SvgImage, FitsAndCutsLikeAnyPicture) {
  const TGeometryCase cases[] = {
      {"square", Ground(40, 40, "width='40' height='40'"), {40, 40}, {0, 0, 60, 60}},
      {"wide", Ground(80, 40, "width='80px' height='40px'"), {80, 40}, {0, 15, 60, 30}},
      {"tall", Ground(40, 80, "width='30pt' height='60pt'"), {40, 80}, {15, 0, 30, 60}},
      {"view box only", Ground(30, 10, ""), {30, 10}, {0, 20, 60, 20}},
      {"relative size", Ground(10, 30, "width='100%' height='50%'"), {10, 30}, {20, 0, 20, 60}},
  };
  for (const TGeometryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TSvgImage> svg = Load(c.Text);
    EXPECT_EQ(svg->NaturalSize(), c.Natural);
    // A fresh control starts at its natural size, so Cut sees the document's proportions.
    EXPECT_EQ(QSizeF(svg->Width(), svg->Height()), c.Natural);

    svg->SetBounds(0, 0, 60, 60);
    const QImage fit = svg->MakeScreenshot()->Image();
    EXPECT_EQ(Drawn(fit), c.FitIn60);
    if (c.Natural.width() != c.Natural.height()) {
      EXPECT_EQ(fit.pixel(c.FitIn60.topLeft()), Red);
    }
    EXPECT_EQ(fit.pixel(c.FitIn60.center()), Blue);

    // Cut to a square keeps the blue middle square and nothing else, whole.
    svg->SetBounds(0, 0, c.Natural.width(), c.Natural.height());
    const QImage cut = TIconConverter::ResizeAndCut(*svg, 48, 48)->Image();
    for (QPoint p : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47), QPoint(24, 24)})
      EXPECT_EQ(cut.pixel(p), Blue) << p.x() << "," << p.y();
  }
}

// A screenshot takes the drawing straight into its own pixels where they are transparent; the
// pixels are those of drawing the document's own picture over them, as any other painter gets
// (here one with a clip, which keeps it on that way): whole and cut, and over painted pixels.
TEST(SvgImage, DrawnStraightIntoAScreenshotAsThroughItsPicture) {
  std::unique_ptr<TSvgImage> svg = Load(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 20'>"
      "<defs><linearGradient id='g'><stop offset='0' stop-color='#f80'/>"
      "<stop offset='1' stop-color='#08f' stop-opacity='0.3'/></linearGradient></defs>"
      "<circle cx='11' cy='9' r='8.3' fill='url(#g)'/>"
      "<path d='M2 18 L28 3 L27 17 Z' fill='#2a4' fill-opacity='0.6'/></svg>");
  svg->SetBounds(0, 0, 61, 37);
  for (const QRect& area : {QRect(0, 0, 61, 37), QRect(7, 3, 40, 29)})
    for (const bool painted : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << area.width() << "x" << area.height() << " painted " << painted);
      QImage ground(area.size(), QImage::Format_ARGB32_Premultiplied);
      ground.fill(painted ? 0x80402010 : 0u);  // a dim premultiplied brown, or transparent
      QImage image[2];
      for (const bool clipped : {false, true}) {
        QImage& made = image[clipped];
        made = ground.copy();
        QPainter painter(&made);
        painter.setRenderHint(QPainter::Antialiasing);
        if (clipped) painter.setClipRect(made.rect());
        painter.translate(-area.x(), -area.y());
        svg->PaintTo(painter);
      }
      ASSERT_NE(image[0], ground);  // something was drawn
      EXPECT_EQ(image[0], image[1]);
      if (!painted) {
        EXPECT_EQ(svg->MakeScreenshot(area)->Image(), image[0]);
      }
    }
}

TEST(SvgImage, ExportWritesEverySizeSharp) {
  std::unique_ptr<TSvgImage> svg = Load(Ground(80, 40, "width='80' height='40'"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [sizes, type] :
       {std::pair(&IconSizes, TResizeType::Fit), std::pair(&LaunchImageSizes, TResizeType::Cut)}) {
    TIconConverter converter;
    converter.SetSource(svg.get());
    converter.SetOutputResolutions(TImageSizesHelper::Create(sizes()));
    converter.SetOutputDir(dir.path());
    converter.SetResizeType(type);
    ApplySet(converter.OutputDir(), converter.PlanSet({}), {});
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 37);
  // Drawn at 180 x 90, not scaled up from a small picture: the edge between red and blue is
  // one pixel wide or less.
  const QImage icon(QDir(dir.path()).filePath(QStringLiteral("180 180.png")));
  EXPECT_EQ(Drawn(icon), QRect(0, 45, 180, 90));
  EXPECT_EQ(icon.pixel(44, 90), Red);
  EXPECT_EQ(icon.pixel(45, 90), Blue);
  // The control is back at the size it had.
  EXPECT_EQ(QSizeF(svg->Width(), svg->Height()), QSizeF(80, 40));
}

// Pictures made by the reference renderer's command line and committed:
//   rsvg-convert -w 180 -h 180 badge.svg
//   rsvg-convert -w 1440 -h 480 --page-width 320 --page-height 480 --left -560 banner.svg
// (the banner, 120 x 40, scaled to cover 320 x 480 and cut centred).
TEST(SvgImage, SameAsTheReferenceRenderer) {
  struct TCase {
    const char* File;
    const char* Reference;
    TResizeType Type;
    QSize Size;
  } const cases[] = {
      {"badge.svg", "badge_180.png", TResizeType::Fit, {180, 180}},
      {"banner.svg", "banner_320x480.png", TResizeType::Cut, {320, 480}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TSvgImage svg;
    svg.LoadFromFile(QDir(kFixtures).filePath(QLatin1String(c.File)));
    std::unique_ptr<TBitmap> picture;
    if (c.Type == TResizeType::Fit) {
      svg.SetBounds(0, 0, c.Size.width(), c.Size.height());
      picture = svg.MakeScreenshot();
    } else {
      picture = TIconConverter::ResizeAndCut(svg, c.Size.width(), c.Size.height());
    }
    const QImage reference(QDir(kFixtures).filePath(QStringLiteral("reference/") + c.Reference));
    ASSERT_EQ(reference.size(), c.Size);
    // Compared as drawn, premultiplied, within one step per channel: in straight alpha a
    // nearly transparent pixel's colour is too coarse to compare. The words are handed over
    // as they are, so the helper does not convert them.
    const auto asDrawn = [](const QImage& image) {
      QImage p = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      return QImage(p.constBits(), p.width(), p.height(), p.bytesPerLine(), QImage::Format_ARGB32)
          .copy();
    };
    EXPECT_EQ(CountDifferingPixels(asDrawn(picture->Image()), asDrawn(reference), 1), 0);
  }
}

// A gzip header and trailer around bytes that are no compressed data.
constexpr char kBrokenGzip[] =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbagegarbage\x10\x00\x00\x00";

TEST(SvgImage, RefusedDocumentLeavesTheOldOne) {
  const QByteArray refused[] = {
      "",
      "not xml at all",
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g></svg>",
      // no size and no view box
      "<svg xmlns='http://www.w3.org/2000/svg'><rect width='5' height='5'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>",
      "<svg xmlns='http://www.w3.org/2000/svg' width='-5' height='10'/>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0 0'/>",
      // so lopsided that it is no picture at any size
      "<svg xmlns='http://www.w3.org/2000/svg' width='1e9' height='1'/>",
      // compressed data that is not what its trailer says
      QByteArray::fromRawData(kBrokenGzip, sizeof kBrokenGzip - 1),
  };
  std::unique_ptr<TSvgImage> svg = Load(Ground(80, 40, "width='80' height='40'"));
  for (const QByteArray& text : refused) {
    SCOPED_TRACE(text.toStdString());
    try {
      svg->LoadFromData(text, QStringLiteral("/some/where/bad.svg"));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (/some/where/bad.svg)."));
    }
    EXPECT_EQ(svg->NaturalSize(), QSizeF(80, 40));
  }
}

TEST(SvgImage, AbsurdNaturalSizeIsDrawnWithinTheCanvas) {
  std::unique_ptr<TSvgImage> svg = Load(
      "<svg xmlns='http://www.w3.org/2000/svg' width='1e9' height='5e8'>"
      "<rect width='1e9' height='5e8' fill='#00f'/></svg>");
  EXPECT_EQ(QSizeF(svg->Width(), svg->Height()), QSizeF(8192, 4096));
  svg->SetBounds(0, 0, 40, 40);
  EXPECT_EQ(Drawn(svg->MakeScreenshot()->Image()), QRect(0, 10, 40, 20));
}

TEST(SvgImage, CompressedDocumentLoads) {
  TSvgImage svg;
  svg.LoadFromFile(QDir(kFixtures).filePath(QStringLiteral("tower.svgz")));
  EXPECT_EQ(svg.NaturalSize(), QSizeF(30, 90));
}

TEST(SvgImage, TellsSvgFilesByName) {
  for (const char* yes : {"a.svg", "/x/B.SVG", "c.svgz", "d.Svgz"})
    EXPECT_TRUE(IsSvgFile(QLatin1String(yes))) << yes;
  for (const char* no : {"a.png", "svg", "a.svg.png", "a.svgzz", ""})
    EXPECT_FALSE(IsSvgFile(QLatin1String(no))) << no;
}

}  // namespace
