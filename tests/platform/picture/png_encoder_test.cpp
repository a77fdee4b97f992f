#include "platform/picture/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <utility>
#include <vector>

#include "tests/platform/picture/png_pattern.h"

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

// The pattern with every pixel opaque, in the premultiplied format (which has an alpha channel).
QImage OpaquePattern(int w, int h) {
  return PngTestPattern(w, h)
      .convertToFormat(QImage::Format_RGB32)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pattern opaque but for one pixel of the given alpha, last in reading order, where a scan
// for opaqueness that stops early or skips the end would miss it.
QImage OpaqueButLast(int w, int h, int alpha) {
  QImage image = OpaquePattern(w, h);
  image.setPixel(w - 1, h - 1, qPremultiply(qRgba(200, 100, 50, alpha)));
  return image;
}

// A picture whose every pixel is opaque is written as RGB (colour type 2), any other as RGBA
// (6); each reads back as the picture's own premultiplied pixels, with every filter.
TEST(PngEncoderTest, OpaquePicturesAreWrittenAsRgbAndOthersKeepTheirAlpha) {
  const struct {
    const char* name;
    QImage image;
    bool alwaysRgba;
    int colourType;
  } kCases[] = {
      {"opaque, premultiplied", OpaquePattern(53, 67), false, 2},
      {"opaque, one pixel wide", OpaquePattern(1, 40), false, 2},
      {"opaque, no alpha channel", OpaquePattern(37, 5).convertToFormat(QImage::Format_RGB32),
       false, 2},
      {"opaque, byte-ordered RGBA", OpaquePattern(37, 5).convertToFormat(QImage::Format_RGBA8888),
       false, 2},
      {"opaque, RGBA asked for", OpaquePattern(37, 5), true, 6},
      {"one translucent pixel", OpaqueButLast(53, 67, 254), false, 6},
      {"one transparent pixel", OpaqueButLast(53, 67, 0), false, 6},
      {"one translucent pixel, byte-ordered RGBA",
       OpaqueButLast(37, 5, 128).convertToFormat(QImage::Format_RGBA8888), false, 6},
  };
  for (const auto& c : kCases) {
    const QImage expected = c.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (TPngFilter filter : {TPngFilter::None, TPngFilter::Sub, TPngFilter::Up,
                              TPngFilter::Average, TPngFilter::Paeth, TPngFilter::Adaptive}) {
      SCOPED_TRACE(testing::Message() << c.name << ", filter " << int(filter));
      const QByteArray png = EncodePng(c.image, {6, filter, c.alwaysRgba});
      ASSERT_GE(png.size(), 33);
      EXPECT_EQ(int(png[25]), c.colourType);
      const QImage read = QImage::fromData(png, "png");
      EXPECT_EQ(read.hasAlphaChannel(), c.colourType == 6);
      EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
  }
}

// A partly transparent pixel's straight colour in the file is its neighbour's, wherever the
// pixel falls in the row (the encoder passes over clear and opaque pixels several at a time):
// under a row of one opaque colour, among clear and opaque pixels of it, a run of partly
// transparent pixels of the same colour reads back as that colour, not as the premultiplied
// value divided out.
TEST(PngEncoderTest, PartlyTransparentPixelsTakeTheirNeighboursStraightColour) {
  const auto colour = [](int alpha) { return qRgba(200, 120, 40, alpha); };
  for (int width : {1, 3, 4, 5, 15, 16, 17, 20, 33, 37})
    for (int run : {1, 3})
      for (int alpha : {20, 128})
        for (int x0 = 0; x0 < width; ++x0) {
          SCOPED_TRACE(testing::Message() << "width " << width << ", run of " << run << " at " << x0
                                          << ", alpha " << alpha);
          const int x1 = std::min(width, x0 + run);
          QImage image(width, 2, QImage::Format_ARGB32_Premultiplied);
          for (int x = 0; x < width; ++x) {
            image.setPixel(x, 0, colour(255));
            image.setPixel(x, 1,
                           x >= x0 && x < x1 ? qPremultiply(colour(alpha))
                           : x % 2           ? colour(255)
                                             : qRgba(0, 0, 0, 0));
          }
          const QImage read = QImage::fromData(EncodePng(image), "png");
          ASSERT_EQ(read.format(), QImage::Format_ARGB32);
          for (int x = x0; x < x1; ++x) EXPECT_EQ(read.pixel(x, 1), colour(alpha));
        }
}

// A drawing (flat fills with antialiased edges on transparency) is written with its rows left
// unfiltered, which deflates it smaller; a photo-like picture (smooth shading with noise) keeps
// its filtered rows, without which it would be far larger.
TEST(PngEncoderTest, DrawingsAreLeftUnfilteredAndPhotosFiltered) {
  QImage drawing(300, 200, QImage::Format_ARGB32_Premultiplied);
  drawing.fill(Qt::transparent);
  {
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 120, 220));
    painter.drawRoundedRect(QRectF(20.5, 10.5, 260, 180), 40, 40);
    painter.setBrush(QColor(250, 200, 40, 200));
    painter.drawEllipse(QRectF(90.3, 40.7, 120, 120));
  }
  QImage photo(300, 200, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) {
      const int noise = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 29);
      photo.setPixel(x, y, qRgb(x / 2 + noise, y + noise, (x + y) / 3 + noise));
    }
  for (int level : {5, 9}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(EncodePng(drawing, {level}), EncodePng(drawing, {level, TPngFilter::None}));
    EXPECT_LT(EncodePng(photo, {level}).size(),
              EncodePng(photo, {level, TPngFilter::None}).size() * 3 / 4);
  }
}

// A large drawing at the encoder's own choice is deflated by the search for drawings, which
// must stay as small as libdeflate's level 5 (what large drawings were written with) and read
// back as the picture, flat bands or none.
TEST(PngEncoderTest, LargeDrawingsAreAsSmallAsLevelFive) {
  QImage drawing(640, 480, QImage::Format_ARGB32_Premultiplied);
  drawing.fill(Qt::transparent);
  {
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 40), 3.5));
    painter.setBrush(QColor(30, 120, 220));
    painter.drawRoundedRect(QRectF(20.5, 10.5, 600, 460), 90, 90);
    painter.setBrush(QColor(250, 200, 40, 200));
    for (int i = 0; i < 6; ++i)
      painter.drawEllipse(QRectF(60.3 + 85 * i, 100.7 + 30 * i, 120, 140));
    painter.setPen(QPen(QColor(255, 255, 255, 160), 9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i)
      painter.drawLine(QPointF(50 + 45 * i, 420), QPointF(80 + 40 * i, 350));
  }
  QImage banded(640, 2400, QImage::Format_ARGB32_Premultiplied);
  banded.fill(QColor(242, 242, 247));
  QPainter(&banded).drawImage(0, 960, drawing);
  for (const QImage& image : {drawing, banded}) {
    SCOPED_TRACE(image.height());
    const QByteArray own = EncodePng(image);
    EXPECT_LE(own.size(), EncodePng(image, {5}).size() * 21 / 20);
    EXPECT_EQ(QImage::fromData(own, "png").convertToFormat(QImage::Format_ARGB32_Premultiplied),
              image.convertToFormat(QImage::Format_ARGB32)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

// Drawings of every shape the search for drawings meets (flat fills, soft edges, clear and
// translucent areas, patches of noise, rows repeated into runs, rows wider than a copy's reach)
// read back as themselves, made at random from fixed seeds.
TEST(PngEncoderTest, RandomDrawingsReadBackAsThemselves) {
  for (quint32 seed = 1; seed <= 24; ++seed) {
    quint32 state = seed * 2654435761u;
    const auto next = [&](quint32 below) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % below;
    };
    const int width = seed % 8 == 0 ? 8200 + int(next(200)) : 300 + int(next(500));
    const int height = seed % 8 == 0 ? 40 : 220 + int(next(300));
    const auto colour = [&] {
      return QColor(int(next(256)), int(next(256)), int(next(256)),
                    next(3) == 0 ? int(next(256)) : 255);
    };
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(next(4) == 0 ? QColor(Qt::transparent) : colour());
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      for (int shape = int(next(12)); shape > 0; --shape) {
        painter.setBrush(colour());
        const QRectF box(next(width) - 20.3, next(height) - 20.7, next(400) + 1.5, next(300) + 1.5);
        next(2) ? painter.drawEllipse(box) : painter.drawRoundedRect(box, 12, 12);
      }
    }
    if (next(2)) {  // a patch of noise
      const int x0 = int(next(width)), y0 = int(next(height));
      for (int y = y0; y < std::min(height, y0 + 40); ++y)
        for (int x = x0; x < std::min(width, x0 + 60); ++x)
          image.setPixel(
              x, y,
              qPremultiply(qRgba(int(next(256)), int(next(256)), int(next(256)), int(next(256)))));
    }
    for (int run = int(next(3)); run > 0; --run) {  // a row repeated into a run
      const int from = int(next(height)), copies = int(next(200));
      for (int y = from + 1; y < std::min(height, from + 1 + copies); ++y)
        std::copy_n(image.constScanLine(from), image.bytesPerLine(), image.scanLine(y));
    }
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << width << " x " << height);
    EXPECT_EQ(QImage::fromData(EncodePng(image), "png")
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied),
              image.convertToFormat(QImage::Format_ARGB32)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

// A picture of one colour but for the test pattern's rows in the given ranges: the rows
// between them repeat the one above, as the bands of a launch picture above and below its logo.
QImage Banded(int w, int h, QRgb colour, std::vector<std::pair<int, int>> patternRows = {}) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(qPremultiply(colour));
  const QImage pattern = Pattern(w, h);
  for (const auto& [from, to] : patternRows)
    for (int y = from; y < to; ++y)
      std::copy_n(pattern.constScanLine(y), pattern.bytesPerLine(), image.scanLine(y));
  return image;
}

// The image data of a PNG file inflated by zlib, which checks the stream's checksum; empty
// when it fails or does not come to `expected` bytes.
QByteArray InflatedImageData(const QByteArray& png, qsizetype expected) {
  QByteArray data;
  for (qsizetype at = 8; at + 8 <= png.size();) {
    const auto length = qFromBigEndian<quint32>(png.constData() + at);
    if (png.mid(at + 4, 4) == "IDAT") data += png.mid(at + 8, length);
    at += 12 + qsizetype(length);
  }
  QByteArray out(expected + 1, '\0');
  uLongf length = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                 reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK ||
      qsizetype(length) != expected)
    return {};
  return out.left(expected);
}

// Rows that repeat the one above are written as copies of it rather than deflated: wherever
// the runs fall, however long the rows (a copy reaches back 32 768 bytes at most: 10 922 RGB
// pixels and a filter byte), opaque or not, with every filter, the file reads back as the
// picture and its stream inflates with the right checksum.
TEST(PngEncoderTest, RunsOfRepeatedRowsReadBackAsThePicture) {
  const QRgb opaque = qRgb(242, 242, 247), translucent = qRgba(10, 132, 255, 128);
  const QRgb clear = qRgba(0, 0, 0, 0);
  const struct {
    const char* name;
    QImage image;
  } kCases[] = {
      {"runs above and below a band", Banded(300, 600, opaque, {{250, 350}})},
      {"translucent runs", Banded(300, 600, translucent, {{250, 350}})},
      {"clear runs", Banded(300, 600, clear, {{250, 350}})},
      {"a run at the start", Banded(300, 600, opaque, {{400, 600}})},
      {"a run at the end", Banded(300, 600, translucent, {{0, 200}})},
      {"every row the same", Banded(300, 600, opaque)},
      {"single rows between runs", Banded(300, 900, opaque, {{300, 301}, {600, 601}})},
      {"too short a run to be one", Banded(300, 600, opaque, {{0, 296}, {300, 600}})},
      {"RGB rows a copy reaches", Banded(10922, 12, opaque, {{5, 6}})},
      {"RGB rows past a copy's reach", Banded(10923, 12, opaque, {{5, 6}})},
      {"RGBA rows past a copy's reach", Banded(8192, 12, translucent, {{5, 6}})},
      {"a row past a copy's reach, not flat, repeated",
       Pattern(10923, 1).scaled(10923, 8).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
      {"one pixel wide", Banded(1, 20000, opaque, {{9000, 9100}})},
  };
  for (const auto& c : kCases) {
    const QImage expected = c.image.convertToFormat(QImage::Format_ARGB32)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (TPngFilter filter :
         {TPngFilter::Adaptive, TPngFilter::None, TPngFilter::Up, TPngFilter::Paeth})
      for (int level : {0, 1, 12}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", filter " << int(filter) << ", level " << level);
        const QByteArray png = EncodePng(c.image, {level, filter});
        ASSERT_GE(png.size(), 33);
        const int channels = png[25] == 2 ? 3 : 4;
        EXPECT_EQ(
            InflatedImageData(png, c.image.height() * (c.image.width() * channels + 1)).size(),
            c.image.height() * (c.image.width() * channels + 1));
        EXPECT_EQ(QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected);
      }
  }
}

// The picture that bands make, one under the other, each band's last row repeated.
QImage Stacked(const std::vector<TPngBand>& bands) {
  int height = 0;
  for (const TPngBand& band : bands) height += band.Rows.height() + band.Copies;
  QImage whole(bands.front().Rows.width(), height, QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  for (const TPngBand& band : bands) {
    const QImage rows = band.Rows.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < rows.height() + band.Copies; ++r, ++y)
      std::copy_n(rows.constScanLine(std::min(r, rows.height() - 1)), rows.bytesPerLine(),
                  whole.scanLine(y));
  }
  return whole;
}

// One row of a colour.
QImage Row(int w, QRgb colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage row(w, 1, format);
  row.fill(QColor::fromRgba(colour));
  return row;
}

// A logo (a soft-edged disc) on a colour, its rows only, as a launch picture's middle.
QImage LogoBand(int w, int h, QRgb colour) {
  QImage band(w, h, QImage::Format_ARGB32_Premultiplied);
  band.fill(QColor::fromRgba(colour));
  QPainter painter(&band);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 80, 180));
  painter.drawEllipse(QRectF(w / 2.0 - h / 2.0 + 0.3, 0.6, h - 1.2, h - 1.2));
  return band;
}

// Bands encode as the picture they make would, byte for byte, whatever the colour's
// transparency, the filter and the effort; a band that is not the right shape gives no file.
TEST(PngEncoderTest, BandsEncodeAsThePictureTheyMake) {
  const QRgb opaque = qRgb(242, 242, 247), translucent = qRgba(10, 132, 255, 128);
  const QRgb clear = qRgba(0, 0, 0, 0);
  const auto logo = [](QRgb colour, int above, int below) {
    return std::vector<TPngBand>{{Row(300, colour), above - 1},
                                 {LogoBand(300, 90, colour), 0},
                                 {Row(300, colour), below - 1}};
  };
  const struct {
    const char* name;
    std::vector<TPngBand> bands;
  } kCases[] = {
      {"a logo on a colour", logo(opaque, 400, 500)},
      {"on a translucent colour", logo(translucent, 300, 300)},
      {"on nothing", logo(clear, 200, 700)},
      {"runs too short to be runs", logo(opaque, 2, 3)},
      {"a logo's last row repeated", {{LogoBand(300, 90, translucent), 200}}},
      {"a photo's rows repeated", {{Pattern(300, 40), 100}, {Pattern(300, 40), 300}}},
      {"rows of another format",
       {{Row(300, opaque, QImage::Format_RGB32), 300}, {LogoBand(300, 90, opaque), 300}}},
  };
  for (const auto& c : kCases) {
    const QImage whole = Stacked(c.bands);
    for (TPngFilter filter : {TPngFilter::Adaptive, TPngFilter::None, TPngFilter::Paeth})
      for (int level : {0, 1, 9}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", filter " << int(filter) << ", level " << level);
        const QByteArray png = EncodePng(c.bands, {level, filter});
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(png, EncodePng(whole, {level, filter}));
      }
  }
  EXPECT_TRUE(EncodePng(std::vector<TPngBand>{}).isEmpty());
  EXPECT_TRUE(EncodePng({{Row(300, opaque), 5}, {Row(301, opaque), 5}}).isEmpty());
  EXPECT_TRUE(EncodePng({{Row(300, opaque), 5}, {QImage(), 5}}).isEmpty());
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
