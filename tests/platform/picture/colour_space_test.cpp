// Pictures whose files give them a colour space other than sRGB are converted to sRGB on
// loading; sRGB pictures and unusable profiles leave the samples as they are.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <vector>

#include "platform/picture/bitmap.h"
#include "tests/platform/picture/profile_png.h"

namespace {

// The colours the test pictures hold, left to right, and the same as sRGB, computed once from
// the spaces' definitions by colour_reference.py.
const std::vector<QRgb> kColours = {qRgb(200, 100, 50), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                    qRgb(128, 128, 128), qRgb(30, 60, 220)};
const std::vector<QRgb> kAdobeRgbAsSrgb = {qRgb(227, 100, 42), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                           qRgb(129, 129, 129), qRgb(0, 57, 225)};
const std::vector<QRgb> kDisplayP3AsSrgb = {qRgb(215, 93, 31), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                            qRgb(128, 128, 128), qRgb(17, 61, 229)};

// Each colour in a block of 16 x 16 pixels, a JPEG's own blocks, so that it stays flat there.
QImage Patches(const std::vector<QRgb>& colours) {
  QImage image(16 * int(colours.size()), 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours[x / 16]);
  return image;
}

QByteArray JpegIn(const QColorSpace& space) {
  QImage image = Patches(kColours);
  image.setColorSpace(space);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  writer.setQuality(100);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// The same JPEG with the colour space of its embedded profile changed to CMYK.
QByteArray WithCmykProfile(QByteArray jpeg) {
  const qsizetype profile = jpeg.indexOf("ICC_PROFILE") + 14;  // name, sequence, count
  jpeg.replace(profile + 16, 4, "CMYK");
  return jpeg;
}

TEST(ColourSpaceTest, PicturesAreConvertedToSrgbOnLoading) {
  const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
  const QImage patches = Patches(kColours);
  const struct {
    const char* name;
    QByteArray file, format;
    const std::vector<QRgb>& expected;
    int tolerance;
    bool ignored;
  } kCases[] = {
      {"PNG, no colour chunk", PngWithChunks(patches, {}), "png", kColours, 0, false},
      {"PNG, sRGB profile", PngWithChunks(patches, IccpChunk(srgb)), "png", kColours, 0, false},
      {"PNG, sRGB chunk", PngWithChunks(patches, PngChunk("sRGB", QByteArray(1, 0))), "png",
       kColours, 0, false},
      // A gamma alone is not applied, as by the common decoders.
      {"PNG, gAMA of 1.0 alone", PngWithChunks(patches, PngChunk("gAMA", {"\0\x01\x86\xA0", 4})),
       "png", kColours, 0, false},
      {"PNG, Adobe RGB profile", PngWithChunks(patches, IccpChunk(adobe)), "png", kAdobeRgbAsSrgb,
       2, false},
      {"PNG, Display P3 profile", PngWithChunks(patches, IccpChunk(p3)), "png", kDisplayP3AsSrgb, 2,
       false},
      {"PNG, CMYK profile", PngWithChunks(patches, IccpChunk(CmykProfile())), "png", kColours, 0,
       true},
      {"PNG, profile that does not inflate", PngWithChunks(patches, PngChunk("iCCP", "p\0\0xyz")),
       "png", kColours, 0, true},
      {"JPEG, no profile", JpegIn({}), "jpg", kColours, 3, false},
      {"JPEG, Adobe RGB profile", JpegIn(QColorSpace::AdobeRgb), "jpg", kAdobeRgbAsSrgb, 3, false},
      {"JPEG, Display P3 profile", JpegIn(QColorSpace::DisplayP3), "jpg", kDisplayP3AsSrgb, 3,
       false},
      {"JPEG, CMYK profile", WithCmykProfile(JpegIn(QColorSpace::AdobeRgb)), "jpg", kColours, 3,
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    b.LoadFromData(c.file, c.format);
    ASSERT_EQ(b.Width(), 16 * int(kColours.size()));
    EXPECT_EQ(b.ColourProfileIgnored(), c.ignored);
    for (size_t k = 0; k < kColours.size(); ++k) {
      const QRgb got = b.Image().pixel(16 * int(k) + 8, 8), want = c.expected[k];
      EXPECT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << "patch " << k;
      EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << "patch " << k;
      EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << "patch " << k;
    }
  }
}

// A picture loaded after one whose profile was ignored is not reported for it.
TEST(ColourSpaceTest, TheIgnoredProfileIsTheLastLoadedPicturesOwn) {
  const QImage patches = Patches(kColours);
  TBitmap b;
  b.LoadFromData(PngWithChunks(patches, IccpChunk(CmykProfile())), "png");
  EXPECT_TRUE(b.ColourProfileIgnored());
  b.LoadFromData(PngWithChunks(patches, {}), "png");
  EXPECT_FALSE(b.ColourProfileIgnored());
}

}  // namespace
