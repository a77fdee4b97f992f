#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>
#include <utility>

#include "tests/image_diff.h"

// The image boxes start with these pictures; a picture that is missing from the resource list
// or drawn at the wrong size would only show up as an empty box in the window.
TEST(SamplePictures, ShipAtTheirSizesWithTheirBackgrounds) {
  const QImage icon(QStringLiteral(":/pictures/icon_sample.png"));
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(512, 512));
  EXPECT_TRUE(icon.hasAlphaChannel());
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corners are transparent";
  EXPECT_EQ(qAlpha(icon.pixel(511, 511)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(256, 20)), 255);

  const QImage splash(QStringLiteral(":/pictures/splash_sample.png"));
  ASSERT_FALSE(splash.isNull());
  EXPECT_EQ(splash.size(), QSize(1024, 1024));
  EXPECT_EQ(splash.pixel(0, 0), splash.pixel(1023, 1023)) << "a plain field";
  EXPECT_EQ(qAlpha(splash.pixel(0, 0)), 255);
}

// The vector page's memo starts with this text; the reader's own tests check what it builds.
TEST(SampleDrawing, IsComponentTextOfItsFixedLength) {
  QFile file(QStringLiteral(":/drawings/sample_drawing.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 405);
  EXPECT_EQ(lines.front(), "object FVectorContainer: TLayout");
  EXPECT_EQ(lines.back(), "end");
  EXPECT_EQ(lines.filter(QRegularExpression("^    object TPath$")).size(), 7);
  for (const QString& line : lines) {
    const qsizetype indent = line.size() - line.trimmed().size();
    EXPECT_EQ(indent % 2, 0) << line.toStdString();
  }
}

// A glyph that the SVG renderer cannot read leaves its side-bar button blank; each one must
// paint in its own colour.
TEST(SideBarGlyphs, RenderInTheirColours) {
  for (const char* name : {"glyph_bitmap", "glyph_vector", "glyph_info"}) {
    for (const auto& [suffix, colour] : {std::pair{"", QColor(0x72, 0x72, 0x72)},
                                         std::pair{"_selected", QColor(0x32, 0xCD, 0x32)}}) {
      const QString path = QStringLiteral(":/style/%1%2.svg").arg(name, suffix);
      QSvgRenderer svg(path);
      ASSERT_TRUE(svg.isValid()) << path.toStdString();
      QImage image(48, 48, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      svg.render(&painter);
      painter.end();
      int painted = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
          if (image.pixel(x, y) == colour.rgb()) ++painted;
      EXPECT_GT(painted, 48 * 48 / 5) << path.toStdString();
    }
  }
}

// The application's icon ships twice: the PNG sizes that vantelo-export rendered from the
// drawing at build time, and the SVG written from the same shapes. Both must show one picture.
TEST(ApplicationIcon, TheScalableFormIsThePictureOfTheExportedSizes) {
  for (const int size : {16, 64, 256}) {
    const QString png =
        QStringLiteral(VANTELO_ICON_THEME "/%1x%1/apps/" VANTELO_ICON_NAME ".png").arg(size);
    const QImage exported(png);
    ASSERT_EQ(exported.size(), QSize(size, size)) << png.toStdString();
    QSvgRenderer svg(QStringLiteral(VANTELO_ICON_THEME "/scalable/apps/" VANTELO_ICON_NAME ".svg"));
    ASSERT_TRUE(svg.isValid());
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    // The two renderers may differ along antialiased edges, nowhere else.
    const int differing = CountDifferingPixels(exported, drawn, 40);
    EXPECT_LE(differing, size * size / 50) << size;
    // And neither is empty: the tile covers most of the square.
    int opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) opaque += qAlpha(exported.pixel(x, y)) == 255;
    EXPECT_GT(opaque, size * size * 2 / 3) << size;
  }
}
