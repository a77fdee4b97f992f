#include "platform/picture/png_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "platform/picture/png_encoder.h"
#include "tests/platform/picture/png_pattern.h"

namespace {

QImage Pattern(int w, int h, QImage::Format format) {
  return PngTestPattern(w, h).convertToFormat(format);
}

QByteArray WrittenByQt(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
  return bytes;
}

QImage Premultiplied(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// RGBA and RGB files, as the general writer and as our encoder with each row filter write
// them, decode to exactly the pixels the general reader gives.
TEST(PngDecoderTest, DecodesTheCommonKindAsTheGeneralReaderDoes) {
  for (QSize size : {QSize(1, 1), QSize(37, 3), QSize(53, 67)})
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
      const QImage image = Pattern(size.width(), size.height(), format);
      QList<QByteArray> files = {WrittenByQt(image)};
      for (TPngFilter filter : {TPngFilter::None, TPngFilter::Sub, TPngFilter::Up,
                                TPngFilter::Average, TPngFilter::Paeth, TPngFilter::Adaptive})
        files.append(EncodePng(Premultiplied(image), {6, filter}));
      for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " format "
                                        << int(format) << " file " << i);
        const QImage decoded = DecodeCommonPng(files[i], 8192);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(Premultiplied(decoded), Premultiplied(QImage::fromData(files[i], "png")));
      }
    }
}

// The pixels come premultiplied, rounded as the general reader's are once converted, for every
// colour value at every alpha.
TEST(PngDecoderTest, PremultipliesEveryValueAtEveryAlphaAsQtDoes) {
  QImage straight(256, 256, QImage::Format_ARGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) straight.setPixel(x, y, qRgba(x, 255 - x, (x * 7 + y) & 255, y));
  const QByteArray file = WrittenByQt(straight);
  const QImage decoded = DecodeCommonPng(file, 8192);
  ASSERT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(decoded, Premultiplied(QImage::fromData(file, "png")));
}

// Every other kind, and every file it doubts, is left to the general reader.
TEST(PngDecoderTest, LeavesOtherKindsAndDoubtfulFilesToTheGeneralReader) {
  const QImage rgba = Pattern(20, 10, QImage::Format_ARGB32);
  const QByteArray good = EncodePng(Premultiplied(rgba));
  ASSERT_FALSE(DecodeCommonPng(good, 8192).isNull());
  QByteArray badChecksum = good;
  badChecksum[badChecksum.indexOf("IDAT") + 10] ^= 0x01;
  const struct {
    const char* name;
    QByteArray bytes;
    int maxSide;
  } kCases[] = {
      {"16 bits a channel", WrittenByQt(rgba.convertToFormat(QImage::Format_RGBA64)), 8192},
      {"palette", WrittenByQt(rgba.convertToFormat(QImage::Format_Indexed8)), 8192},
      {"grey", WrittenByQt(rgba.convertToFormat(QImage::Format_Grayscale8)), 8192},
      {"a data checksum that disagrees", badChecksum, 8192},
      {"cut in its data", good.left(good.indexOf("IDAT") + 20), 8192},
      {"wider than allowed", good, 19},
      {"no PNG", QByteArray("GIF89a") + good, 8192},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DecodeCommonPng(c.bytes, c.maxSide).isNull());
  }
}

}  // namespace
