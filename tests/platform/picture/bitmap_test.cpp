#include "platform/picture/bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/exception.h"
#include "platform/picture/resample.h"
#include "tests/platform/picture/exif_jpeg.h"
#include "tests/platform/picture/png_crc.h"
#include "tests/solid_bitmap.h"

namespace {

// Premultiplied 0xAARRGGBB as stored.
quint32 Px(const TBitmap& b, int x, int y) {
  return reinterpret_cast<const quint32*>(b.Image().constScanLine(y))[x];
}

int Alpha(quint32 p) {
  return int(p >> 24);
}

std::unique_ptr<TBitmap> Checkerboard(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  auto b = std::make_unique<TBitmap>();
  b->SetImage(image);
  return b;
}

// Colours and alphas that differ from pixel to pixel, so any shift shows.
std::unique_ptr<TBitmap> Noise(const QSize& size) {
  QImage noise(size, QImage::Format_ARGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, (quint32(x) * 2654435761u ^ quint32(y) * 40503u) * 2246822519u);
  auto b = std::make_unique<TBitmap>();
  b->SetImage(noise);
  return b;
}

// The picture must be exactly `inside` (premultiplied) within `rect` and fully transparent
// outside it.
void ExpectPlaced(const TBitmap& b, const QRect& rect, quint32 inside) {
  int wrong = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (Px(b, x, y) != (rect.contains(x, y) ? inside : 0u)) ++wrong;
  EXPECT_EQ(wrong, 0) << "pixels off in " << b.Width() << "x" << b.Height();
}

// The part of pixel [i, i + 1) that the span [from, from + length) covers.
double Covered(int i, double from, double length) {
  return std::clamp(std::min(i + 1.0, from + length) - std::max(double(i), from), 0.0, 1.0);
}

TEST(TBitmapResize, ScalesUniformlyAndCentresWithTiesToEven) {
  // The scaled picture keeps its exact size; its edge is placed from that size, not from a
  // rounded one, and a partly covered last row or column is drawn with that part of its alpha.
  const struct {
    int w, h, newW, newH;
    int left, top;
    double scaledW, scaledH;
  } kCases[] = {
      {200, 100, 180, 180, 0, 45, 180, 90},        // bands top and bottom
      {100, 200, 180, 180, 45, 0, 90, 180},        // bands left and right
      {1024, 768, 427, 320, 0, 0, 426.667, 320},   // 0.167 -> 0, the last column two thirds
      {1920, 1080, 180, 180, 0, 39, 180, 101.25},  // 39.375 -> 39 (not 79 / 2 -> 40)
      {1001, 750, 180, 180, 0, 23, 180, 134.865},  // 22.567 -> 23 (not 45 / 2 -> 22)
      {10, 10, 13, 10, 2, 0, 10, 10},              // excess 3: 1.5 -> 2
      {10, 10, 15, 10, 2, 0, 10, 10},              // excess 5: 2.5 -> 2
      {10, 10, 17, 10, 4, 0, 10, 10},              // excess 7: 3.5 -> 4
      {10, 10, 10, 11, 0, 0, 10, 10},              // excess 1: 0.5 -> 0
      {7, 3, 70, 30, 0, 0, 70, 30},                // enlargement, same proportions
      {300, 200, 2001, 1334, 0, 0, 2001, 1334},
      {50, 1, 10, 10, 0, 5, 10, 0.2},  // a sliver: a fifth of row 5, at 4.9 -> 5
  };
  const quint32 kColour = 0xFF3366CC;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.newW << "x" << c.newH);
    auto bitmap = Solid(c.w, c.h, kColour);
    TBitmap& b = *bitmap;
    b.Resize(c.newW, c.newH);
    ASSERT_EQ(b.Width(), c.newW);
    ASSERT_EQ(b.Height(), c.newH);
    int wrong = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const double part = Covered(x, c.left, c.scaledW) * Covered(y, c.top, c.scaledH);
        const quint32 p = Px(b, x, y);
        // Whole pixels exactly, partly covered ones within a level of their part.
        const int slack = part == 1 || part == 0 ? 0 : 1;
        for (int channel = 0; channel < 4; ++channel) {
          const int want = int(std::lround(((kColour >> (8 * channel)) & 0xff) * part));
          if (std::abs(int((p >> (8 * channel)) & 0xff) - want) > slack) ++wrong;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TBitmapResize, EmptyBitmapJustTakesTheSize) {
  TBitmap b;
  b.Resize(4, 3);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 3);
  ExpectPlaced(b, {}, 0);
  b.Resize(0, 5);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Height(), 5);  // each side is kept, so width then height gives storage
  b.SetWidth(2);
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.Image().size(), QSize(2, 5));
}

TEST(TBitmapResize, LargeReductionAveragesEverySourcePixel) {
  auto bitmap = Checkerboard(2048, 2048);
  TBitmap& b = *bitmap;
  b.Resize(29, 29);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) {
      const quint32 p = Px(b, x, y);
      ASSERT_EQ(Alpha(p), 255);
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(int((p >> (8 * c)) & 0xff), 128, 2) << x << "," << y;
    }
}

// Straight-alpha resampling would pull the colour of transparent pixels into the edge; in
// premultiplied alpha an opaque white shape stays white at every level of coverage.
TEST(TBitmapResize, TransparentEdgesShowNoFringe) {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(0x00000000);  // transparent black around the shape
  for (int y = 20; y < 45; ++y)
    for (int x = 13; x < 51; ++x) image.setPixel(x, y, 0xFFFFFFFF);
  for (const QSize to : {QSize(29, 29), QSize(150, 150), QSize(100, 37)}) {
    TBitmap b;
    b.SetImage(image);
    b.Resize(to.width(), to.height());
    int partial = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const quint32 p = Px(b, x, y);
        const int a = Alpha(p);
        if (a > 0 && a < 255) ++partial;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(int((p >> (8 * c)) & 0xff), a) << to.width() << " at " << x << "," << y;
      }
    EXPECT_GT(partial, 0) << "edges should be smooth";
  }
}

TEST(TBitmapResize, EnlargementInterpolates) {
  QImage image(4, 1, QImage::Format_ARGB32);
  for (int x = 0; x < 4; ++x) image.setPixel(x, 0, x < 2 ? 0xFF000000 : 0xFFFFFFFF);
  TBitmap b;
  b.SetImage(image);
  b.Resize(32, 8);
  int between = 0, previous = -1;
  for (int x = 0; x < 32; ++x) {
    const int v = int(Px(b, x, 0) & 0xff);
    EXPECT_GE(v, previous) << x;  // a ramp, not a staircase with ringing past the ends
    previous = v;
    if (v > 0 && v < 255) ++between;
  }
  EXPECT_EQ(int(Px(b, 0, 0) & 0xff), 0);
  EXPECT_EQ(int(Px(b, 31, 0) & 0xff), 255);
  EXPECT_GE(between, 4);
}

// Only the kept part is computed, yet every pixel equals that of scaling the whole picture
// and cutting the part out: reductions and enlargements, parts reaching outside.
TEST(TBitmapResize, ResizedPartIsTheSameAsScalingTheWholeAndCutting) {
  struct TCase {
    QSize Source, Target;
    QRect Keep;
  };
  const TCase cases[] = {
      {{300, 200}, {150, 100}, {10, 20, 60, 50}},    // reduction, inside
      {{300, 200}, {751, 500}, {100, 0, 400, 500}},  // enlargement, full height
      {{200, 100}, {180, 180}, {0, 30, 180, 40}},    // stretched to the size given
      {{64, 48}, {427, 320}, {0, 0, 426, 320}},      // the cut of an odd excess
      {{50, 50}, {40, 40}, {-5, 30, 20, 20}},        // partly outside the picture
      {{50, 50}, {40, 40}, {100, 100, 5, 5}},        // wholly outside: transparent
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Target.width() << "x" << c.Target.height() << " keep "
                                    << c.Keep.x() << "," << c.Keep.y());
    const auto source = Noise(c.Source);
    TBitmap whole, expected, part;
    whole.SetResizedPart(*source, c.Target.width(), c.Target.height(), QRect({0, 0}, c.Target));
    expected.SetSize(c.Keep.width(), c.Keep.height());
    expected.CopyFromBitmap(whole, c.Keep, QPoint(0, 0));
    part.SetResizedPart(*source, c.Target.width(), c.Target.height(), c.Keep);
    EXPECT_EQ(part.Image(), expected.Image());
  }
}

// Resampling with the processor's wider instructions gives exactly the plain arithmetic's
// pixels: reductions and enlargements, odd and even widths, a last column partly covered, taps
// that differ in number between neighbours, and windows of a cut.
TEST(TBitmapResize, WideInstructionsGiveThePlainPixels) {
  struct TCase {
    QSize Source, Target;
    QRect Keep;  // empty: Resize to Target, fitted
  };
  const TCase cases[] = {
      {{2560, 1600}, {320, 480}, {}},                // strong reduction, fitted
      {{301, 203}, {97, 61}, {}},                    // odd sides, a partly covered edge
      {{64, 48}, {427, 320}, {0, 0, 426, 320}},      // enlargement, cut
      {{300, 200}, {751, 500}, {101, 3, 399, 497}},  // enlargement, odd window
      {{1000, 700}, {333, 233}, {1, 1, 331, 231}},   // reduction by a fraction, window
      {{7, 5}, {3, 2}, {}},                          // tiny
      {{5, 9}, {1, 1}, {}},                          // one pixel
  };
  struct TRestore {
    ~TRestore() { AllowWideResampling(true); }
  } restore;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Source.width() << "x" << c.Source.height() << " to "
                                    << c.Target.width() << "x" << c.Target.height());
    const auto source = Noise(c.Source);
    QImage made[2];
    for (const bool wide : {false, true}) {
      AllowWideResampling(wide);
      TBitmap picture;
      if (c.Keep.isEmpty()) {
        picture.CopyFromBitmap(*source);
        picture.Resize(c.Target.width(), c.Target.height());
      } else {
        picture.SetResizedPart(*source, c.Target.width(), c.Target.height(), c.Keep);
      }
      made[wide] = picture.Image();
    }
    EXPECT_EQ(made[0], made[1]);
  }
}

TEST(TBitmap, CopyFromBitmapCopiesAlphaUnchangedAndClips) {
  const quint32 kSrc = 0x80400000;  // half-transparent red, premultiplied
  const quint32 kDst = 0xFF0000FF;  // opaque blue
  const struct {
    QRect sourceRect;
    QPoint dest;
    QRect expected;  // where the destination now holds source pixels
  } kCases[] = {
      {{0, 0, 4, 4}, {0, 0}, {0, 0, 4, 4}},
      {{1, 1, 2, 2}, {3, 2}, {3, 2, 2, 2}},
      {{0, 0, 4, 4}, {-2, -1}, {0, 0, 2, 3}},  // clipped by the destination
      {{-2, 0, 4, 4}, {0, 0}, {2, 0, 2, 4}},   // clipped by the source, moved along
      {{2, 2, 10, 10}, {5, 5}, {5, 5, 1, 1}},  // clipped by both
      {{0, 0, 4, 4}, {6, 6}, {}},              // entirely outside
  };
  TBitmap src(4, 4);
  QImage fill(4, 4, QImage::Format_ARGB32_Premultiplied);
  fill.fill(kSrc);
  src.SetImage(fill);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.sourceRect.x() << "," << c.sourceRect.y()
                                    << " to " << c.dest.x() << "," << c.dest.y());
    auto bitmap = Solid(6, 6, kDst);
    TBitmap& dst = *bitmap;
    dst.CopyFromBitmap(src, c.sourceRect, c.dest);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(Px(dst, x, y), c.expected.contains(x, y) ? kSrc : kDst) << x << "," << y;
  }

  TBitmap whole;
  whole.CopyFromBitmap(src);
  ASSERT_EQ(whole.Width(), 4);
  EXPECT_EQ(Px(whole, 3, 3), kSrc);
  src.SetSize(1, 1);  // the copy is independent of its source
  EXPECT_EQ(Px(whole, 3, 3), kSrc);
}

class TBitmapFileTest : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  QStringList Entries() const {
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  QTemporaryDir FDir;
};

// A PNG keeps transparency in an RGBA file (colour type 6), whatever the case of ".png".
TEST_F(TBitmapFileTest, SavesPngAsRgbaKeepingTransparency) {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(0x80FF0000);
  image.setPixel(0, 0, 0x00000000);
  image.setPixel(4, 2, 0xFF00FF00);
  TBitmap b;
  b.SetImage(image);
  for (const QString& name :
       {QStringLiteral("180 180.png"), QStringLiteral("UP.PNG"), QStringLiteral("mixed.Png")}) {
    SCOPED_TRACE(name.toStdString());
    b.SaveToFile(Path(name));
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(26);
    ASSERT_TRUE(head.startsWith("\x89PNG"));
    EXPECT_EQ(int(head[25]), 6);  // RGBA
    QImage back(Path(name));
    ASSERT_EQ(back.size(), QSize(5, 3));
    back = back.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(back.pixel(4, 2), 0xFF00FF00u);
    EXPECT_NEAR(qAlpha(back.pixel(2, 1)), 0x80, 1);
    EXPECT_NEAR(qRed(back.pixel(2, 1)), 0xFF, 2);
  }
  EXPECT_EQ(Entries().size(), 3);  // no temporary files stay behind
}

TEST_F(TBitmapFileTest, ChoosesTheEncoderByExtension) {
  auto b = Solid(8, 8, 0xFF336699);
  b->SaveToFile(Path(QStringLiteral("a.JPG")));
  EXPECT_EQ(QImageReader(Path(QStringLiteral("a.JPG"))).format(), QByteArray("jpeg"));
  b->SaveToFile(Path(QStringLiteral("a.bmp")));
  EXPECT_EQ(QImageReader(Path(QStringLiteral("a.bmp"))).format(), QByteArray("bmp"));
}

TEST_F(TBitmapFileTest, ReplacesAnOlderFileAndFailsWithoutTouchingIt) {
  const QString target = Path(QStringLiteral("1 1.png"));
  Solid(4, 4, 0xFFFF0000)->SaveToFile(target);
  Solid(2, 3, 0xFF00FF00)->SaveToFile(target);
  QImage now(target);
  EXPECT_EQ(now.size(), QSize(2, 3));
  EXPECT_EQ(now.pixel(1, 1), 0xFF00FF00u);

  // No encoder for the extension, and an empty picture: nothing is created or replaced.
  const auto expectSaveFailed = [](const TBitmap& b, const QString& path) {
    try {
      b.SaveToFile(path);
      ADD_FAILURE() << "saved";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Saving bitmap failed."));
    }
  };
  expectSaveFailed(*Solid(2, 2, 0xFFFFFFFF), Path(QStringLiteral("x.xyz0")));
  expectSaveFailed(*Solid(2, 2, 0xFFFFFFFF), Path(QStringLiteral("noextension")));
  expectSaveFailed(TBitmap(), target);
  EXPECT_EQ(QImage(target).size(), QSize(2, 3));

  // A file that cannot be created names itself.
  const QString missing = Path(QStringLiteral("no/such/dir/a.png"));
  try {
    Solid(2, 2, 0xFFFFFFFF)->SaveToFile(missing);
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"") + missing + u'"'))
        << e.Message().toStdString();
  }
  EXPECT_EQ(Entries(), QStringList({QStringLiteral("1 1.png")}));
}

TEST_F(TBitmapFileTest, ReadOnlyDirectoryKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const QString target = Path(QStringLiteral("a.png"));
  Solid(4, 4, 0xFFFF0000)->SaveToFile(target);
  QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_THROW(Solid(2, 2, 0xFF00FF00)->SaveToFile(target), EStreamError);
  QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(QImage(target).size(), QSize(4, 4));
  EXPECT_EQ(Entries(), QStringList({QStringLiteral("a.png")}));
}

void ExpectLoadFails(const QString& path) {
  auto bitmap = Solid(3, 3, 0xFF112233);
  TBitmap& b = *bitmap;
  try {
    b.LoadFromFile(path);
    ADD_FAILURE() << "loaded " << path.toStdString();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (") + path + QStringLiteral(")."));
  }
  EXPECT_EQ(b.Width(), 3);  // the old picture stays
  EXPECT_EQ(Px(b, 1, 1), 0xFF112233u);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray BigEndian(quint32 v) {
  const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(bytes, 4);
}

TEST_F(TBitmapFileTest, LoadsByExtensionAndReportsFailures) {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(0x80FF0000);
  image.save(Path(QStringLiteral("ok.PNG")), "PNG");
  TBitmap b;
  b.LoadFromFile(Path(QStringLiteral("ok.PNG")));
  ASSERT_EQ(b.Width(), 6);
  ASSERT_EQ(b.Height(), 4);
  EXPECT_EQ(Alpha(Px(b, 0, 0)), 0x80);  // transparency survives, held premultiplied

  WriteBytes(Path(QStringLiteral("text.png")), "not a picture at all");
  ExpectLoadFails(Path(QStringLiteral("text.png")));
  ExpectLoadFails(Path(QStringLiteral("missing.png")));
  QFile::copy(Path(QStringLiteral("ok.PNG")), Path(QStringLiteral("ok.txt")));
  ExpectLoadFails(Path(QStringLiteral("ok.txt")));  // no decoder for the extension
  QFile::copy(Path(QStringLiteral("ok.PNG")), Path(QStringLiteral("noextension")));
  ExpectLoadFails(Path(QStringLiteral("noextension")));
}

TEST_F(TBitmapFileTest, ReducesPicturesBeyondTheCanvasLimit) {
  const int side = TBitmap::MaxCanvasSide;
  QImage wide(side + side / 2, 10, QImage::Format_ARGB32);
  wide.fill(0xFF00FF00);
  ASSERT_TRUE(wide.save(Path(QStringLiteral("wide.png"))));
  TBitmap b;
  b.LoadFromFile(Path(QStringLiteral("wide.png")));
  EXPECT_EQ(b.Width(), side);
  EXPECT_EQ(b.Height(), 7);  // 10 / 1.5 = 6.67, proportions kept
}

// One stored picture, a grid of six flat colours (blocks of 16 x 16 pixels, the JPEG's own
// blocks, so that each stays flat), tagged with each of the eight orientations: each loads as the
// picture the tag describes, in its upright size. Letters name the blocks, row by row.
TEST_F(TBitmapFileTest, JpegOrientationTagIsAppliedAtLoad) {
  const QHash<QChar, QRgb> colours = {{u'R', 0xFFFF0000}, {u'G', 0xFF00FF00}, {u'B', 0xFF0000FF},
                                      {u'C', 0xFF00FFFF}, {u'M', 0xFFFF00FF}, {u'Y', 0xFFFFFF00}};
  const auto picture = [&](const QStringList& rows) {
    QImage image(16 * int(rows[0].size()), 16 * int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours[rows[y / 16][x / 16]]);
    return image;
  };
  const QByteArray stored = JpegOf(picture({"RGB", "CMY"}));
  const struct {
    int orientation;
    QStringList upright;
  } kCases[] = {
      {1, {"RGB", "CMY"}},      // as stored
      {2, {"BGR", "YMC"}},      // mirrored left to right
      {3, {"YMC", "BGR"}},      // half a turn
      {4, {"CMY", "RGB"}},      // mirrored top to bottom
      {5, {"RC", "GM", "BY"}},  // rows become columns
      {6, {"CR", "MG", "YB"}},  // a quarter turn clockwise
      {7, {"YB", "MG", "CR"}},  // rows become columns, both reversed
      {8, {"BY", "GM", "RC"}},  // a quarter turn anticlockwise
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
    const QString path = Path(QStringLiteral("photo%1.jpg").arg(c.orientation));
    WriteBytes(path, WithOrientation(stored, c.orientation));
    TBitmap b;
    b.LoadFromFile(path);
    const QImage expected = picture(c.upright);
    ASSERT_EQ(QSize(b.Width(), b.Height()), expected.size());
    // Inside each block: the decoder's smoothing of colour runs over the blocks' edges.
    int wrong = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        if ((x + 3) % 16 < 6 || (y + 3) % 16 < 6) continue;
        const QRgb got = Px(b, x, y), want = expected.pixel(x, y);
        if (std::abs(qRed(got) - qRed(want)) > 48 || std::abs(qGreen(got) - qGreen(want)) > 48 ||
            std::abs(qBlue(got) - qBlue(want)) > 48)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A sideways photo larger than the canvas is read reduced and still comes out upright, in the
// upright proportions.
TEST_F(TBitmapFileTest, ReducedPhotoComesOutUpright) {
  const int side = TBitmap::MaxCanvasSide;
  QImage stored(side * 2, 64, QImage::Format_RGB32);  // left half red, right half white
  stored.fill(Qt::white);
  for (int y = 0; y < stored.height(); ++y)
    for (int x = 0; x < side; ++x) stored.setPixel(x, y, 0xFFFF0000);
  WriteBytes(Path(QStringLiteral("wide.jpg")), WithOrientation(JpegOf(stored), 6));
  TBitmap b;
  b.LoadFromFile(Path(QStringLiteral("wide.jpg")));
  ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(32, side));
  EXPECT_GT(qRed(Px(b, 16, side / 4)), 200);  // red above
  EXPECT_LT(qGreen(Px(b, 16, side / 4)), 60);
  EXPECT_GT(qGreen(Px(b, 16, side * 3 / 4)), 200);  // white below
}

// A header that claims an absurd size is refused without the storage being allocated.
TEST_F(TBitmapFileTest, RefusesAbsurdSizes) {
  QByteArray ihdr =
      "IHDR" + BigEndian(200000) + BigEndian(200000) + QByteArray("\x08\x06\x00\x00\x00", 5);
  QByteArray png =
      QByteArray("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + ihdr + BigEndian(Crc32(ihdr));
  QByteArray iend = "IEND";
  png += BigEndian(0) + iend + BigEndian(Crc32(iend));
  WriteBytes(Path(QStringLiteral("huge.png")), png);
  ExpectLoadFails(Path(QStringLiteral("huge.png")));
}

}  // namespace
