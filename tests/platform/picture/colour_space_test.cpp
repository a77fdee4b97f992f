// Pictures whose files give them a colour space other than sRGB are converted to sRGB on
// loading; sRGB pictures and unusable profiles leave the samples as they are.
#include <gtest/gtest.h>
#include <png.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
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

// The cHRM and gAMA chunks of primaries and white (x, y pairs: white, red, green, blue) and an
// encoding gamma.
QByteArray PrimariesChunks(const std::vector<double>& xy, double gamma) {
  const auto bigEndian = [](double v) {
    const quint32 n = quint32(std::lround(v * 100000));
    const char bytes[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(bytes, 4);
  };
  QByteArray chromaticities;
  for (double v : xy) chromaticities += bigEndian(v);
  return PngChunk("cHRM", chromaticities) + PngChunk("gAMA", bigEndian(gamma));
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
      {"PNG, Adobe RGB primaries with their gamma",
       PngWithChunks(patches, PrimariesChunks({0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06},
                                              256.0 / 563)),
       "png", kAdobeRgbAsSrgb, 1, false},
      {"PNG, primaries that span no colour space",
       PngWithChunks(patches, PrimariesChunks({0.3127, 0.3290, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 1.0)),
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

// A file's samples, straight RGBA widened to 16 bits (smaller depths and palettes scaled up, grey
// repeated, a transparent colour given alpha 0), read by libpng with no colour handling.
struct TSamples {
  png_uint_32 Width = 0, Height = 0;
  std::vector<png_uint_16> Rgba;
};
bool ReadSamples(png_structp png, png_infop info, TSamples& samples, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  if (std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  samples.Width = png_get_image_width(png, info);
  samples.Height = png_get_image_height(png, info);
  samples.Rgba.resize(size_t(samples.Width) * samples.Height * 4);
  rows.resize(samples.Height);
  for (png_uint_32 y = 0; y < samples.Height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(&samples.Rgba[size_t(y) * samples.Width * 4]);
  png_read_image(png, rows.data());
  return true;
}
TSamples SamplesOf(const QString& path) {
  TSamples samples;
  std::vector<png_bytep> rows;
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  const bool ok = ReadSamples(png, info, samples, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok ? samples : TSamples();
}

double SrgbFromLinear(double v) {
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// The tagged test pictures (testpngs/README.md): every kind of PNG with a gamma of 1.0 (linear
// light) or 0.65909, both with sRGB's primaries and white, and the same tagged sRGB. Each
// loads within a level of the exact conversion, computed here from its samples: through the
// file's gamma to linear light, through sRGB's curve, premultiplied by its alpha at 8 bits.
// sRGB files load as their samples. Rounding the samples to 8 bits first misses the linear
// files' darks by up to 8 levels.
TEST(ColourSpaceTest, TaggedPicturesLoadWithinALevelOfTheExactConversion) {
  const QDir dir(QStringLiteral(VANTELO_TESTPNGS));
  const QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files);
  ASSERT_EQ(names.size(), 78);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const TSamples samples = SamplesOf(dir.filePath(name));
    ASSERT_FALSE(samples.Rgba.empty());
    const double gamma = name.contains(QStringLiteral("-linear")) ? 1.0
                         : name.contains(QStringLiteral("-1.8"))  ? 0.65909
                                                                  : 0.0;  // sRGB
    TBitmap b;
    b.LoadFromFile(dir.filePath(name));
    ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(int(samples.Width), int(samples.Height)));
    double worst = 0;
    for (png_uint_32 y = 0; y < samples.Height; ++y)
      for (png_uint_32 x = 0; x < samples.Width; ++x) {
        const png_uint_16* s = &samples.Rgba[(size_t(y) * samples.Width + x) * 4];
        const int alpha = int(std::lround(s[3] / 257.0));
        const QRgb got = b.Image().pixel(int(x), int(y));
        ASSERT_EQ(qAlpha(got), alpha);
        const int channels[3] = {qRed(got), qGreen(got), qBlue(got)};
        for (int c = 0; c < 3; ++c) {
          const double v = s[c] / 65535.0;
          const double srgb = gamma > 0 ? SrgbFromLinear(std::pow(v, 1 / gamma)) : v;
          worst = std::max(worst, std::abs(channels[c] - 255 * srgb * alpha / 255));
        }
      }
    EXPECT_LE(worst, 1.0);
  }
}

}  // namespace
