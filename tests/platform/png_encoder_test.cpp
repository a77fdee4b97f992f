#include "platform/png_encoder.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/platform/png_pattern.h"

namespace {

// The test pattern, premultiplied as the program holds pictures.
QImage Pattern(int w, int h) {
  return PngTestPattern(w, h).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Read back and premultiplied again, the file gives the picture's own pixels, as far as Qt's
// round trip through straight alpha keeps them (the straight colours of partly transparent
// pixels are the encoder's choice).
TEST(PngEncoderTest, EveryFilterAndLevelReadsBackAsThePremultipliedPicture) {
  // Sizes below, at and across the encoder's strip of rows; one pixel wide and high too.
  for (QSize size : {QSize(1, 1), QSize(37, 1), QSize(1, 40), QSize(53, 67)}) {
    const QImage image = Pattern(size.width(), size.height());
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (TPngFilter filter : {TPngFilter::None, TPngFilter::Sub, TPngFilter::Up,
                              TPngFilter::Average, TPngFilter::Paeth, TPngFilter::Adaptive})
      for (int level : {1, 6, 12}) {
        const QByteArray png = EncodePng(image, {level, filter});
        QImage read = QImage::fromData(png, "png");
        ASSERT_FALSE(read.isNull()) << size.width() << "x" << size.height();
        EXPECT_TRUE(read.hasAlphaChannel());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected)
            << size.width() << "x" << size.height() << " filter " << int(filter) << " level "
            << level;
      }
  }
}

TEST(PngEncoderTest, WritesEightBitRgbaHeaderAndNothingForANullPicture) {
  const QByteArray png = EncodePng(Pattern(3, 2));
  ASSERT_GE(png.size(), 33);
  EXPECT_EQ(png.mid(12, 4), "IHDR");
  EXPECT_EQ(png.mid(16, 8), QByteArray::fromHex("0000000300000002"));
  EXPECT_EQ(png.mid(24, 2), QByteArray::fromHex("0806"));  // 8 bits, colour type RGBA
  EXPECT_TRUE(png.endsWith(QByteArray::fromHex("49454e44ae426082")));
  EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

}  // namespace
