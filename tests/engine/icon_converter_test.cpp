#include "engine/icon_converter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <vector>

#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/platform/picture/exif_jpeg.h"

namespace {

// Writes the converter's files into its folder, as the window does.
void Export(TIconConverter& converter) {
  ApplySet(converter.OutputDir(), converter.PlanSet({}), {});
}

quint32 Px(const QImage& image, int x, int y) {
  return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// Opaque pixels that differ from their neighbours, so that any shift of a kept rectangle or
// any change of scale shows.
std::unique_ptr<TBitmap> Noise(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
      v ^= v >> 13;
      image.setPixel(x, y, 0xFF000000 | (v * 2246822519u >> 8));
    }
  auto b = std::make_unique<TBitmap>();
  b->SetImage(image);
  return b;
}

std::unique_ptr<TBitmap> CopyOf(const TBitmap& source) {
  auto copy = std::make_unique<TBitmap>();
  copy->CopyFromBitmap(source);
  return copy;
}

// The file as premultiplied pixels, the form TBitmap holds.
QImage Loaded(const QString& path) {
  return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A control whose rows carry their own index in the colour, and which records the state it
// was rendered in.
class TStripes : public TControl {
 public:
  struct TShot {
    TAlignLayout Align;
    float Width, Height;
  };
  static QRgb RowColour(int y) { return 0xFF000000 | quint32(y) * 0x010307u; }
  std::vector<TShot> Shots;

 protected:
  void Paint(QPainter& painter) override {
    Shots.push_back({Align(), Width(), Height()});
    for (int y = 0; y < int(Height()); ++y)
      painter.fillRect(0, y, int(Width()), 1, QColor(RowColour(y)));
  }
};

class TIconConverterTest : public testing::Test {
 protected:
  QString Dir() const { return FDir.path(); }
  QString File(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }
  QStringList Written() const {
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // A converter ready to write into the temporary directory.
  std::unique_ptr<TIconConverter> Converter(TObject* source, TResizeType type, TImageSizes sizes) {
    auto c = std::make_unique<TIconConverter>();
    c->SetSource(source);
    c->SetResizeType(type);
    c->SetOutputResolutions(std::move(sizes));
    c->SetOutputDir(Dir());
    return c;
  }

  static void ExpectMessage(const std::function<void()>& action, const QString& message) {
    try {
      action();
      ADD_FAILURE() << "no failure, expected " << message.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }

  QTemporaryDir FDir;
};

TEST_F(TIconConverterTest, StartsEmptyAndAcceptsOnlyExistingDirectories) {
  TIconConverter c;
  EXPECT_EQ(c.Source(), nullptr);
  EXPECT_TRUE(c.OutputDir().isEmpty());
  EXPECT_TRUE(c.OutputResolutions().empty());
  EXPECT_EQ(c.ResizeType(), TResizeType::Fit);

  c.SetOutputDir(Dir());
  QFile(File("plain")).open(QIODevice::WriteOnly);
  QFile::link(Dir(), File("link"));
  for (const QString& bad : {QString(), File("missing"), File("plain")})
    ExpectMessage([&] { c.SetOutputDir(bad); }, QStringLiteral("导出目录不存在"));
  EXPECT_EQ(c.OutputDir(), Dir());  // the previous value stays
  c.SetOutputDir(File("link"));     // a link to a directory is a directory
  EXPECT_EQ(c.OutputDir(), File("link"));
}

TEST_F(TIconConverterTest, ChecksSettingsInOrderBeforeTouchingAnything) {
  auto bitmap = Noise(8, 8);
  TPersistent notAPicture;
  TControl parent;
  auto* control = new TStripes;
  parent.SetBounds(0, 0, 30, 20);
  parent.AddObject(control);
  control->SetAlign(TAlignLayout::Client);
  const TImageSizes sizes = {{4, 4}};

  TIconConverter c;
  c.SetSource(control);
  ExpectMessage([&] { Export(c); }, QStringLiteral("导出目录未指定"));
  c.SetOutputDir(Dir());
  ExpectMessage([&] { Export(c); }, QStringLiteral("导出分辨率未指定"));
  c.SetOutputResolutions(sizes);
  for (TObject* source : {static_cast<TObject*>(nullptr), static_cast<TObject*>(&notAPicture)}) {
    c.SetSource(source);
    ExpectMessage([&] { Export(c); }, QStringLiteral("源图片格式不正确"));
  }
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_TRUE(control->Shots.empty());
  EXPECT_EQ(control->Align(), TAlignLayout::Client);
  EXPECT_EQ(control->Width(), 30);
}

TEST_F(TIconConverterTest, CutKeepsTheCentredRectangleOfTheScaledBitmap) {
  const struct {
    int srcW, srcH, w, h;
    int scaledW, scaledH, left, top;
  } kCases[] = {
      {1024, 1024, 320, 480, 480, 480, 80, 0},
      {1024, 1024, 2208, 1242, 2208, 2208, 0, 483},
      {1001, 500, 500, 500, 1001, 500, 250, 0},  // excess 501: 250 cut on the left, 251 right
      {1003, 500, 500, 500, 1003, 500, 252, 0},  // excess 503: 252 left, 251 right
      {1024, 768, 426, 320, 427, 320, 0, 0},     // excess 1 comes off the right
      {1024, 768, 470, 320, 470, 353, 0, 16},
      {300, 200, 750, 1334, 2001, 1334, 626, 0},
      {2048, 1536, 1024, 768, 1024, 768, 0, 0},  // same proportions: nothing cut
      {9, 5, 5, 5, 9, 5, 2, 0},                  // excess 4 splits evenly
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " cut to " << c.w << "x" << c.h);
    const auto source = Noise(c.srcW, c.srcH);
    const QImage before = source->Image().copy();
    const auto cut = TIconConverter::ResizeAndCut(*source, c.w, c.h);
    ASSERT_EQ(cut->Width(), c.w);
    ASSERT_EQ(cut->Height(), c.h);
    EXPECT_EQ(source->Image(), before);  // the source is not changed

    // The whole source brought to the scaled size, of which the cut is the kept rectangle.
    TBitmap scaled;
    scaled.SetResizedPart(*source, c.scaledW, c.scaledH, QRect(0, 0, c.scaledW, c.scaledH));
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (Px(cut->Image(), x, y) != Px(scaled.Image(), x + c.left, y + c.top)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

// Resize keeps the scaled picture at its exact size, so bringing a source to the rounded cover
// size could leave the last kept row or column partly transparent (a 16:9 picture cut to
// 320 x 480 covers 479.81 rows). Cut covers the size: an opaque picture stays opaque. (Where
// the edges fall depends only on the proportions, so a small 16:9 source stands for a photo.)
TEST_F(TIconConverterTest, CutOfAnOpaquePictureIsOpaqueAtEveryLaunchSize) {
  for (const QSize from : {QSize(192, 108), QSize(1001, 750)}) {
    QImage image(from, QImage::Format_ARGB32);
    image.fill(0xFF208040);
    TBitmap source;
    source.SetImage(image);
    for (const TImageSize& size : TImageSizesHelper::Create(LaunchImageSizes())) {
      SCOPED_TRACE(testing::Message() << from.width() << "x" << from.height() << " cut to "
                                      << size.ToString().toStdString());
      const auto cut = TIconConverter::ResizeAndCut(source, size.Width, size.Height);
      int translucent = 0;
      for (int y = 0; y < cut->Height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(cut->Image().constScanLine(y));
        for (int x = 0; x < cut->Width(); ++x) translucent += line[x] >> 24 != 255;
      }
      EXPECT_EQ(translucent, 0);
    }
  }
}

// Without scaling the cut is a plain window on the source, column for column.
TEST_F(TIconConverterTest, CutAtScaleOneIsAWindowOnTheSource) {
  const auto source = Noise(1001, 500);
  const auto cut = TIconConverter::ResizeAndCut(*source, 500, 500);
  for (int y = 0; y < 500; y += 7)
    for (int x = 0; x < 500; ++x)
      ASSERT_EQ(Px(cut->Image(), x, y), Px(source->Image(), x + 250, y)) << x;
}

TEST_F(TIconConverterTest, FitLeavesTransparentBandsAndCascades) {
  const auto source = Noise(200, 100);
  auto c = Converter(source.get(), TResizeType::Fit, {{180, 180}, {152, 152}});
  Export(*c);
  EXPECT_EQ(Written(), QStringList({QStringLiteral("152 152.png"), QStringLiteral("180 180.png")}));

  const QImage first = Loaded(File("180 180.png"));
  ASSERT_EQ(first.size(), QSize(180, 180));
  for (int y = 0; y < 180; ++y) {
    const bool band = y < 45 || y >= 135;
    for (int x = 0; x < 180; ++x)
      ASSERT_EQ(Px(first, x, y) >> 24, band ? 0u : 255u) << x << "," << y;
  }

  // The 152 picture is a reduction of the 180 one, bands included, not of the source.
  auto cascade = CopyOf(*source);
  cascade->Resize(180, 180);
  EXPECT_EQ(first, cascade->Image());
  cascade->Resize(152, 152);
  auto fresh = CopyOf(*source);
  fresh->Resize(152, 152);
  ASSERT_NE(cascade->Image(), fresh->Image());
  EXPECT_EQ(Loaded(File("152 152.png")), cascade->Image());
}

TEST_F(TIconConverterTest, CutMakesEverySizeFromTheFullSource) {
  const auto source = Noise(120, 90);
  const TImageSizes sizes = {{60, 20}, {20, 60}, {60, 20}};  // the repeated size rewrites its file
  auto c = Converter(source.get(), TResizeType::Cut, sizes);
  Export(*c);
  EXPECT_EQ(Written(), QStringList({QStringLiteral("20 60.png"), QStringLiteral("60 20.png")}));
  for (const TImageSize& size : sizes) {
    const QImage file = Loaded(FDir.filePath(size.FileName()));
    EXPECT_EQ(file, TIconConverter::ResizeAndCut(*source, size.Width, size.Height)->Image())
        << size.ToString().toStdString();
  }
}

// A phone photo stored sideways, 400 x 200 with red on the left, whose orientation tag says a
// quarter turn clockwise: shown upright it is 200 x 400, red above white, and that is what the
// launch image is cut from.
TEST_F(TIconConverterTest, SidewaysPhotoIsCutUpright) {
  QImage stored(400, 200, QImage::Format_RGB32);
  stored.fill(Qt::white);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) stored.setPixel(x, y, 0xFFFF0000);
  const QString photo = File("photo.jpg");
  QFile file(photo);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(WithOrientation(JpegOf(stored), 6));
  file.close();
  TBitmap source;
  source.LoadFromFile(photo);
  ASSERT_EQ(QSize(source.Width(), source.Height()), QSize(200, 400));
  Export(*Converter(&source, TResizeType::Cut, {{200, 400}}));
  const QImage launch = Loaded(File("200 400.png"));
  ASSERT_EQ(launch.size(), QSize(200, 400));
  for (int y : {10, 100, 190})
    EXPECT_EQ(launch.pixel(100, y) & 0xFFF0F0F0, 0xFFF00000) << "row " << y;  // red above
  for (int y : {210, 300, 390})
    EXPECT_EQ(launch.pixel(100, y) & 0xFFF0F0F0, 0xFFF0F0F0) << "row " << y;  // white below
}

TEST_F(TIconConverterTest, ExportsTheBuiltInListsAtTheirExactSizes) {
  const auto source = Noise(64, 48);
  for (const auto& [texts, type] : {std::pair{&IconSizes(), TResizeType::Fit},
                                    std::pair{&LaunchImageSizes(), TResizeType::Cut}}) {
    QDir(Dir()).removeRecursively();
    QDir().mkpath(Dir());
    const TImageSizes sizes = TImageSizesHelper::Create(*texts);
    Export(*Converter(source.get(), type, sizes));
    ASSERT_EQ(Written().size(), texts->size());
    for (const TImageSize& size : sizes) {
      const QImage file(FDir.filePath(size.FileName()));
      EXPECT_EQ(file.size(), QSize(size.Width, size.Height)) << size.ToString().toStdString();
      // The opaque source fitted leaves transparent margins, which the file keeps; cut to
      // cover, it is opaque and written without alpha.
      EXPECT_EQ(file.hasAlphaChannel(), type == TResizeType::Fit);
    }
  }
}

TEST_F(TIconConverterTest, ReportsWhatCannotBeComputedOrWritten) {
  TBitmap noHeight, nothing;
  noHeight.SetSize(5, 0);
  ExpectMessage(
      [&] {
        Export(*Converter(&noHeight, TResizeType::Cut, {{4, 4}}));
      },
      QStringLiteral("Floating point division by zero"));
  ExpectMessage(
      [&] {
        Export(*Converter(&nothing, TResizeType::Cut, {{4, 4}}));
      },
      QStringLiteral("Invalid floating point operation"));
  EXPECT_TRUE(Written().isEmpty());

  // A size whose file cannot be created ends the export: earlier files stay, later ones are
  // not written.
  ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("36 36.png")));
  const auto source = Noise(50, 50);
  try {
    Export(*Converter(source.get(), TResizeType::Fit, {{40, 40}, {36, 36}, {29, 29}}));
    ADD_FAILURE() << "exported";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().contains(File("36 36.png"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Written(), QStringList({QStringLiteral("40 40.png")}));
}

TEST_F(TIconConverterTest, ControlCutReadsTheRatioBackFromTheControl) {
  TStripes control;
  control.SetBounds(0, 0, 300, 700);
  const struct {
    int w, h;
    float controlW, controlH;
    int top;
  } kSteps[] = {
      {320, 480, 320, 747, 134},   // 746.67 -> 747; (747 - 480) / 2 = 133.5 -> 134
      {640, 960, 640, 1494, 267},  // from 320 x 747 now, not 300 x 700 (which gives 1493)
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const auto cut = TIconConverter::ResizeAndCut(control, s.w, s.h);
    EXPECT_EQ(control.Width(), s.controlW);
    EXPECT_EQ(control.Height(), s.controlH);
    ASSERT_EQ(cut->Width(), s.w);
    ASSERT_EQ(cut->Height(), s.h);
    for (int y = 0; y < s.h; ++y)
      ASSERT_EQ(Px(cut->Image(), s.w / 2, y), TStripes::RowColour(y + s.top)) << "row " << y;
  }

  // Narrower than the control: the width follows the height and columns are cut.
  control.SetBounds(0, 0, 200, 100);
  const auto cut = TIconConverter::ResizeAndCut(control, 101, 100);
  EXPECT_EQ(control.Width(), 200);
  EXPECT_EQ(control.Height(), 100);
  EXPECT_EQ(cut->Width(), 101);

  // A banner far wider than any screenshot could be is still cut to its tall launch size.
  control.SetBounds(0, 0, 4000, 100);
  const auto tall = TIconConverter::ResizeAndCut(control, 1242, 2208);
  EXPECT_EQ(control.Width(), 88320);
  ASSERT_EQ(tall->Width(), 1242);
  ASSERT_EQ(tall->Height(), 2208);
  EXPECT_EQ(Px(tall->Image(), 600, 1000), TStripes::RowColour(1000));
}

TEST_F(TIconConverterTest, ControlRouteRendersEachSizeAndRestoresTheControl) {
  TControl parent;
  parent.SetBounds(0, 0, 300, 700);
  auto* control = new TStripes;
  parent.AddObject(control);
  control->SetAlign(TAlignLayout::Client);

  Export(*Converter(control, TResizeType::Fit, {{64, 64}, {32, 48}}));
  ASSERT_EQ(control->Shots.size(), 2u);
  EXPECT_EQ(control->Shots[0].Align, TAlignLayout::None);
  EXPECT_EQ(control->Shots[1].Width, 32);
  EXPECT_EQ(control->Shots[1].Height, 48);
  EXPECT_EQ(Loaded(File("32 48.png")).size(), QSize(32, 48));
  EXPECT_EQ(control->Align(), TAlignLayout::Client);
  EXPECT_EQ(control->Width(), 300);
  EXPECT_EQ(control->Height(), 700);

  Export(*Converter(control, TResizeType::Cut,
                    TImageSizesHelper::Create({LaunchImageSizes()[0], LaunchImageSizes()[1]})));
  EXPECT_EQ(control->Shots[2].Height, 747);
  EXPECT_EQ(control->Shots[3].Height, 1494);
  const QImage second = Loaded(File("640 960.png"));
  ASSERT_EQ(second.size(), QSize(640, 960));
  EXPECT_EQ(Px(second, 0, 0), TStripes::RowColour(267));
  EXPECT_EQ(control->Align(), TAlignLayout::Client);
  EXPECT_EQ(control->Width(), 300);
  EXPECT_EQ(control->Height(), 700);

  // A failure part-way gives the control back as well.
  ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("20 20.png")));
  EXPECT_THROW(Export(*Converter(control, TResizeType::Fit, {{10, 10}, {20, 20}, {30, 30}})),
               EStreamError);
  EXPECT_EQ(control->Align(), TAlignLayout::Client);
  EXPECT_EQ(control->Width(), 300);
  EXPECT_EQ(control->Height(), 700);
  EXPECT_FALSE(QFile::exists(File("30 30.png")));
}

}  // namespace
