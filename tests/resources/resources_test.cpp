#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>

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
