#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "engine/icon_converter.h"
#include "platform/controls/layouts.h"
#include "platform/controls/shapes.h"
#include "platform/core/exception.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

// A drawing of our own, shaped like the drawings the vector page exports (a root, a square
// view box aligned Fit, shapes aligned Scale), exported with the converter at every size of
// both lists.

namespace {

constexpr QRgb Blue = 0xFF1D3557, Red = 0xFFE63946, Green = 0xFF2A9D8F;

template <class T>
T* AddShape(TControl& parent, float x, float y, float w, float h, QRgb fill) {
  auto* shape = new T;
  shape->SetParent(&parent);
  shape->SetAlign(TAlignLayout::Scale);
  shape->SetBounds(x, y, w, h);
  shape->Fill().SetColor(fill);
  shape->Stroke().SetKind(TBrushKind::None);
  return shape;
}

// In 100 x 100 units: a blue ground, a red disc of diameter 20 in the middle and a green
// triangle in the top-left quarter, its outline written in units of its own.
struct TDrawing {
  TLayout Host;  // the preview area that holds the root, aligned Client: square, so that
                 // Cut keeps a square root and covers every size with the drawing
  TLayout* Root;

  TDrawing() {
    Host.SetBounds(0, 0, 200, 200);
    Root = new TLayout;
    Root->SetBounds(224, 142, 100, 100);
    auto* viewBox = new TLayout;
    viewBox->SetParent(Root);
    viewBox->SetAlign(TAlignLayout::Fit);
    viewBox->SetBounds(0, 0, 100, 100);
    AddShape<TRectangle>(*viewBox, 0, 0, 100, 100, Blue);
    AddShape<TEllipse>(*viewBox, 40, 40, 20, 20, Red);
    auto* triangle = AddShape<TPath>(*viewBox, 10, 10, 20, 20, Green);
    triangle->Data().MoveTo({0, 0});
    triangle->Data().LineTo({1000, 0});
    triangle->Data().LineTo({0, 1000});
    triangle->Data().ClosePath();
    triangle->SetWrapMode(TPathWrapMode::Fit);
    // Built at its own size, then shown: the host lays it out.
    Root->SetParent(&Host);
    Root->SetAlign(TAlignLayout::Client);
  }
};

// Where the red disc lies along a row or a column through the picture's centre: the first
// and last pixel that is mostly red.
std::pair<int, int> RedSpan(const QImage& image, bool horizontal) {
  const int n = horizontal ? image.width() : image.height();
  int first = -1, last = -1;
  for (int i = 0; i < n; ++i) {
    const QRgb p =
        horizontal ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i);
    if (qRed(p) > 200 && qBlue(p) < 128) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

void ExpectSameDrawing(const QImage& image, int side) {
  // Opaque everywhere: the ground covers the whole picture, with no bands and no seams.
  for (QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                   QPoint(image.width() - 1, image.height() - 1)})
    EXPECT_EQ(qAlpha(image.pixel(p)), 255) << p.x() << "," << p.y();
  // The disc is round, in the middle, and 20% of the drawing's side across.
  const auto [left, right] = RedSpan(image, true);
  const auto [top, bottom] = RedSpan(image, false);
  const double across = side * 0.2;
  EXPECT_NEAR(right - left + 1, across, 2);
  EXPECT_NEAR(bottom - top + 1, across, 2);
  EXPECT_NEAR((left + right + 1) / 2.0, image.width() / 2.0, 1.5);
  EXPECT_NEAR((top + bottom + 1) / 2.0, image.height() / 2.0, 1.5);
  // Sharp: from the ground to the disc in at most two pixels.
  int blended = 0;
  for (int x = std::max(0, left - 4); x < left; ++x) {
    const QRgb p = image.pixel(x, image.height() / 2);
    if (qRed(p) > qRed(Blue) + 8) ++blended;
  }
  EXPECT_LE(blended, 2);
}

// Exports root with the converter at every size of the list that goes with type (icons
// with Fit, launch images with Cut) and hands each picture written to check.
template <class Check>
void ExportEverySize(TControl& root, const QString& dir, TResizeType type, Check check) {
  const TImageSizes sizes =
      TImageSizesHelper::Create(type == TResizeType::Fit ? IconSizes() : LaunchImageSizes());
  TIconConverter converter;
  converter.SetSource(&root);
  converter.SetOutputDir(dir);
  converter.SetOutputResolutions(sizes);
  converter.SetResizeType(type);
  ApplySet(converter.OutputDir(), converter.PlanSet({}), {});
  for (const TImageSize& size : sizes) {
    const QString name = size.FileName();
    SCOPED_TRACE(name.toStdString());
    const QImage image(QDir(dir).filePath(name));
    ASSERT_EQ(image.size(), QSize(size.Width, size.Height));
    // The margins that Fit leaves beside a square drawing are transparent, and the file keeps
    // them (a picture opaque throughout may be written without alpha).
    if (type == TResizeType::Fit && size.Width != size.Height) {
      EXPECT_TRUE(image.hasAlphaChannel());
    }
    check(size, image);
  }
}

TEST(DrawingExport, EverySizeOfBothListsIsTheSameDrawing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TDrawing drawing;
  const QRectF before(drawing.Root->Position().Point(),
                      QSizeF(drawing.Root->Width(), drawing.Root->Height()));

  for (TResizeType type : {TResizeType::Fit, TResizeType::Cut}) {
    ExportEverySize(
        *drawing.Root, dir.path(), type, [&](const TImageSize& size, const QImage& image) {
          // Fit lays the drawing out at the size: a centred square of the shorter side.
          // Cut covers the size with it and cuts the overhang: a square of the longer side.
          ExpectSameDrawing(image, type == TResizeType::Fit ? std::min(size.Width, size.Height)
                                                            : std::max(size.Width, size.Height));
        });
    // Aligned Client in its host again, at the size it had.
    EXPECT_EQ(drawing.Root->Align(), TAlignLayout::Client);
    EXPECT_EQ(QRectF(drawing.Root->Position().Point(),
                     QSizeF(drawing.Root->Width(), drawing.Root->Height())),
              before);
  }
  // The largest launch image is rows 483..1724 of a 2208 x 2208 drawing: of the triangle
  // (10..30 units, 221..662 px) only the lower tip shows, at the top left.
  const QImage large(QDir(dir.path()).filePath(QStringLiteral("2208 1242.png")));
  EXPECT_EQ(large.pixel(300, 10), Green);
  EXPECT_EQ(large.pixel(500, 10), Blue);
  EXPECT_EQ(large.pixel(300, 200), Blue);
  const QImage icon(QDir(dir.path()).filePath(QStringLiteral("180 180.png")));
  EXPECT_EQ(icon.pixel(20, 20), Green);
  EXPECT_EQ(icon.pixel(160, 20), Blue);
}

// Drawings read from component text, as the vector page exports them.
class LoadedDrawingExport : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterVectorClasses(); }

  static std::unique_ptr<TControl> Load(const QString& text) {
    std::unique_ptr<TComponent> root = TComponentHelper::CreateFromDfmString(text);
    auto* control = dynamic_cast<TControl*>(root.get());
    if (!control) return nullptr;
    root.release();
    return std::unique_ptr<TControl>(control);
  }

  static QString SampleText() {
    QFile file(QStringLiteral(":/drawings/sample_drawing.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Mean difference of two pictures of one size, premultiplied, over all channels (0..255).
  static double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
      for (int i = 0; i < x.width(); ++i) {
        const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
      }
    return sum / (4.0 * x.width() * x.height());
  }
};

TEST_F(LoadedDrawingExport, SampleDrawingIsTheSameDrawingAtEverySize) {
  std::unique_ptr<TControl> root = Load(SampleText());
  ASSERT_TRUE(root);
  // A reference rendering at 512 x 512, made before the export.
  root->SetBounds(root->Position().X(), root->Position().Y(), 512, 512);
  const QImage reference = root->MakeScreenshot()->Image();
  root->SetBounds(224, 142, 100, 100);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (TResizeType type : {TResizeType::Fit, TResizeType::Cut}) {
    ExportEverySize(*root, dir.path(), type, [&](const TImageSize& size, const QImage& image) {
      // The drawing is a square of the shorter side (Fit) or of the longer side, cut to
      // the size (Cut): the part of the reference that the picture shows, brought to one
      // scale and compared at the smaller of the two, must look the same.
      const int side = type == TResizeType::Fit ? std::min(size.Width, size.Height)
                                                : std::max(size.Width, size.Height);
      const double k = 512.0 / side;
      const QRect shown = QRectF((side - size.Width) / 2.0 * k, (side - size.Height) / 2.0 * k,
                                 size.Width * k, size.Height * k)
                              .toRect();
      const QImage part = reference.copy(shown);
      const auto smooth = [](const QImage& i, QSize to) {
        return i.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      };
      EXPECT_LT(image.width() <= part.width() ? MeanDifference(image, smooth(part, image.size()))
                                              : MeanDifference(smooth(image, part.size()), part),
                3.0);
    });
    EXPECT_EQ(root->Align(), TAlignLayout::None);
    EXPECT_EQ(root->Width(), 100);
    EXPECT_EQ(root->Height(), 100);
  }
}

TEST_F(LoadedDrawingExport, ScaledLayoutContainerFillsEachSize) {
  std::unique_ptr<TControl> root =
      Load(QStringLiteral("object Root: TLayout\n"
                          "  Size.Width = 200.0\n"
                          "  Size.Height = 100.0\n"
                          "  Size.PlatformDefault = False\n"
                          "  object Box: TScaledLayoutContainer\n"
                          "    Align = Client\n"
                          "    WrapMode = Fit\n"
                          "    object Content: TScaledLayout\n"
                          "      Size.Width = 40.0\n"
                          "      Size.Height = 40.0\n"
                          "      Size.PlatformDefault = False\n"
                          "      object TRectangle\n"
                          "        Align = Client\n"
                          "        Fill.Color = xFFFF0000\n"
                          "        Stroke.Kind = None\n"
                          "      end\n"
                          "    end\n"
                          "  end\n"
                          "end\n"));
  ASSERT_TRUE(root);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (TResizeType type : {TResizeType::Fit, TResizeType::Cut}) {
    ExportEverySize(*root, dir.path(), type, [](const TImageSize& size, const QImage& image) {
      // The content is a red square of the container's shorter side, centred. Fit makes
      // the root W x H; Cut keeps the root at 2:1, which is wider than every launch size,
      // so the root is H high and the square H wide, cut to at most W.
      const auto [left, right] = RedSpan(image, true);
      const auto [top, bottom] = RedSpan(image, false);
      EXPECT_NEAR(right - left + 1, std::min(size.Width, size.Height), 1);
      EXPECT_NEAR(bottom - top + 1, size.Height, 1);
      EXPECT_NEAR((left + right + 1) / 2.0, size.Width / 2.0, 1);
      EXPECT_EQ(qAlpha(image.pixel(0, size.Height / 2)), left > 0 ? 0 : 255);
    });
  }
  EXPECT_EQ(root->Width(), 200);
  EXPECT_EQ(root->Height(), 100);
}

TEST_F(LoadedDrawingExport, ControlIsRestoredAfterAFailurePartWay) {
  TLayout host;  // declared first: freed after the root leaves it
  host.SetBounds(0, 0, 300, 300);
  std::unique_ptr<TControl> root = Load(SampleText());
  ASSERT_TRUE(root);
  root->SetParent(&host);
  root->SetAlign(TAlignLayout::Client);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A directory where the third file should go makes the third save fail.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("152 152.png")));
  TIconConverter converter;
  converter.SetSource(root.get());
  converter.SetOutputDir(dir.path());
  converter.SetOutputResolutions(TImageSizesHelper::Create(IconSizes()));
  EXPECT_THROW(ApplySet(converter.OutputDir(), converter.PlanSet({}), {}), Exception);
  EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("180 180.png"))));
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("144 144.png"))));
  EXPECT_EQ(root->Align(), TAlignLayout::Client);
  EXPECT_EQ(root->Width(), 300);
  EXPECT_EQ(root->Height(), 300);
  // And the drawing is laid out for that size again: the view box fills the square.
  auto& viewBox = dynamic_cast<TControl&>(*root->Children(0));
  EXPECT_FLOAT_EQ(viewBox.Width(), 300);
  EXPECT_FLOAT_EQ(viewBox.Height(), 300);
}

}  // namespace
