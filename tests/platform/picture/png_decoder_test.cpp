#include "platform/picture/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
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
// them, decode to exactly the pixels the general reader gives, and libpng's path to the same.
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
        EXPECT_EQ(decoded, DecodePng(files[i], qint64(1) << 30));  // the same bytes by libpng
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

// The reference pictures of every PNG kind (pngsuite/README.md) and each one's pixels as its
// raw samples give them, straight RGBA made by png_reference.py.
QDir Suite() {
  return QDir(QStringLiteral(VANTELO_PNGSUITE));
}
QByteArray ReferencePixels(const QString& name) {
  QFile file(
      Suite().filePath(QString(name).replace(QStringLiteral(".png"), QStringLiteral(".rgba.z"))));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray packed = file.readAll();
  QByteArray pixels(32 * 32 * 4, '\0');
  uLongf length = uLongf(pixels.size());
  if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &length,
                 reinterpret_cast<const Bytef*>(packed.constData()),
                 uLong(packed.size())) != Z_OK ||
      length != uLongf(pixels.size()))
    return {};
  return pixels;
}

// Grey of 1 to 16 bits, colour of 8 and 16, palettes with and without alphas, grey and colour
// with alpha, transparent grey levels and colours, all of them interlaced too: each loads as
// its samples give it, within a level (premultiplied, as the bitmap holds it). A transparent
// 16-bit colour is compared with the samples at 16 bits: the two such pictures have 453 clear
// pixels (the general reader made 315 of them clear).
TEST(PngDecoderTest, EveryKindOfTheReferencePicturesDecodesToItsSamples) {
  const QStringList names = Suite().entryList({QStringLiteral("*.png")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray reference = ReferencePixels(name);
    ASSERT_FALSE(reference.isEmpty());
    TBitmap b;
    b.LoadFromFile(Suite().filePath(name));
    ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(32, 32));
    int wrong = 0, clear = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const auto* p = reinterpret_cast<const quint8*>(reference.constData()) + (y * 32 + x) * 4;
        const QRgb want = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
        const QRgb got = b.Image().pixel(x, y);
        wrong += std::abs(qRed(got) - qRed(want)) > 1 || std::abs(qGreen(got) - qGreen(want)) > 1 ||
                 std::abs(qBlue(got) - qBlue(want)) > 1 || std::abs(qAlpha(got) - qAlpha(want)) > 1;
        clear += qAlpha(got) == 0;
      }
    EXPECT_EQ(wrong, 0);
    if (name.contains(QStringLiteral("tbbn2c16")) || name.contains(QStringLiteral("tbgn2c16"))) {
      EXPECT_EQ(clear, 453);
    }
  }
}

// Every kind refuses a file cut short or a changed byte in its data, and keeps the old picture.
TEST(PngDecoderTest, EveryKindRefusesCutAndBrokenFiles) {
  for (const QString& name : Suite().entryList({QStringLiteral("*.png")}, QDir::Files)) {
    QFile file(Suite().filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QByteArray changed = good;
    changed[good.indexOf("IDAT") + 6] ^= 0x10;
    for (const QByteArray& bytes : {good.left(good.size() * 6 / 10), good.left(40), changed}) {
      SCOPED_TRACE(testing::Message() << name.toStdString() << ", " << bytes.size() << " bytes");
      TBitmap b(3, 2);
      EXPECT_THROW(b.LoadFromData(bytes, "png"), EInvalidGraphic);
      EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(3, 2));
    }
  }
}

}  // namespace
