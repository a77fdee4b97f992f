#include "engine/platform_views.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "engine/target_exporter.h"
#include "platform/controls/control.h"
#include "platform/picture/bitmap.h"
#include "tests/solid_bitmap.h"

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);

// The smallest rectangle of pure red pixels.
QRect RedBox(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  QRect red;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == kRed) red |= QRect(x, y, 1, 1);
  return red;
}

// A red square of `side` at `at` in a transparent 100 x 100 picture.
std::unique_ptr<TBitmap> Margined(QPoint at, int side) {
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter(&image).fillRect(QRect(at, QSize(side, side)), kRed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

// A control whose ink is the red middle half of itself, as a drawing with margins.
class TMiddleHalf : public TControl {
 protected:
  void Paint(QPainter& painter) override {
    painter.fillRect(QRectF(Width() / 4, Height() / 4, Width() / 2, Height() / 2), kRed);
  }
};

// A disc of `share` of the side, centred, opaque red.
std::unique_ptr<TBitmap> Disc(double share) {
  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kRed));
  painter.drawEllipse(QPointF(200, 200), 200 * share, 200 * share);
  painter.end();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

}  // namespace

// Where the art lands for each look: its box shrinks by the padding, centred, and trimming
// makes the ink fill the box; cover and background layers stay full bleed.
TEST(PlatformViews, PaddingAndTrimPlaceTheArt) {
  const auto full = Solid(100, 100, kRed);
  const auto margined = Margined({10, 20}, 50);
  TMiddleHalf drawing;
  drawing.SetBounds(0, 0, 300, 300);
  struct TCase {
    TObject* Source;
    TIconLook Look;
    int Size;
    double Padding;
    bool Trim;
    int Side;  // of the red square, centred; 0 for none
  };
  const TCase cases[] = {
      {full.get(), TIconLook::Plain, 100, 0, false, 100},
      {full.get(), TIconLook::Plain, 100, 0.1, false, 90},
      {full.get(), TIconLook::Plain, 100, 0.3, false, 70},
      {full.get(), TIconLook::Foreground, 108, 0, false, 66},
      {full.get(), TIconLook::Foreground, 108, 0.1, false, 58},  // 59.4, the margins whole
      {full.get(), TIconLook::Legacy, 48, 0.2, false, 34},
      {full.get(), TIconLook::Maskable, 512, 0.1, false, 260},
      {full.get(), TIconLook::Dark, 72, 0.25, false, 48},
      {full.get(), TIconLook::SplashIcon, 288, 0, false, 134},  // made to fit the 192 circle
      {full.get(), TIconLook::SplashIcon, 288, 0.3, false, 134},
      {full.get(), TIconLook::Background, 108, 0.3, false, 0},
      {margined.get(), TIconLook::Plain, 100, 0, true, 100},
      {margined.get(), TIconLook::Plain, 100, 0.2, true, 80},
      {margined.get(), TIconLook::Foreground, 108, 0, true, 66},
      {&drawing, TIconLook::Plain, 100, 0, false, 50},
      {&drawing, TIconLook::Plain, 100, 0, true, 100},
      {&drawing, TIconLook::Legacy, 72, 0.1, true, 58},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Look) << " at " << c.Size << ", padding " << c.Padding
                                    << (c.Trim ? ", trimmed" : ""));
    TTargetExporter exporter;
    exporter.SetSource(c.Source);
    exporter.SetOptions({.Background = QColor(0, 0, 255), .Padding = c.Padding, .Trim = c.Trim});
    const QImage image = exporter.Picture({c.Size, c.Look, {}});
    ASSERT_EQ(image.size(), QSize(c.Size, c.Size));
    const int margin = (c.Size - c.Side) / 2;
    EXPECT_EQ(RedBox(image), c.Side ? QRect(margin, margin, c.Side, c.Side) : QRect());
  }
}

// The share of the art a mask cuts: a full-bleed square under the circle loses its corners
// (1 - pi/4); a small disc fits every view; padding takes the art out of the circle's reach.
TEST(PlatformViews, MaskCutsWhatLiesOutsideTheShape) {
  QImage square(MaskCutSide, MaskCutSide, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::red);
  EXPECT_NEAR(InkCut(square, TMaskShape::Circle, QRectF(square.rect())), 1 - M_PI / 4, 0.002);
  // The paths are read in their 100 x 100 box: each fills most of it, within it.
  for (const TMaskShapeData& shape : MaskShapes()) {
    SCOPED_TRACE(shape.Name.toStdString());
    const QRectF bounds = MaskPath(shape.Shape, QRectF(0, 0, 100, 100)).boundingRect();
    EXPECT_NEAR(bounds.width(), 100, 0.5);
    EXPECT_NEAR(bounds.height(), 100, 0.5);
    const double cut = InkCut(square, shape.Shape, QRectF(square.rect()));
    EXPECT_GT(cut, 0.005);
    EXPECT_LE(cut, 1 - M_PI / 4 + 0.002);
  }

  const auto full = Solid(100, 100, kRed);
  const auto disc = Disc(0.5);
  struct TCase {
    TObject* Source;
    double Padding;
    TPlatformView View;
    double Low, High;  // the cut lies within
  };
  const TCase cases[] = {
      {full.get(), 0, TPlatformView::AndroidCircle, 0.05, 0.15},
      {full.get(), 0.25, TPlatformView::AndroidCircle, 0, MaskCutShown},
      {full.get(), 0, TPlatformView::IosLight, 0.02, 0.08},
      {full.get(), 0.15, TPlatformView::IosLight, 0, MaskCutShown},
      {full.get(), 0, TPlatformView::WebMaskable, 0, MaskCutShown},
      {full.get(), 0, TPlatformView::AndroidSplash, 0, MaskCutShown},
      {full.get(), 0, TPlatformView::Favicon16, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(PlatformView(c.View).Name.toStdString() +
                 QStringLiteral(", padding %1").arg(c.Padding).toStdString());
    TTargetExporter exporter;
    exporter.SetSource(c.Source);
    exporter.SetOptions({.Padding = c.Padding});
    const double cut = MaskCut(exporter, c.View);
    EXPECT_GE(cut, c.Low);
    EXPECT_LE(cut, c.High);
  }
  TTargetExporter exporter;
  exporter.SetSource(disc.get());
  for (const TPlatformViewData& v : PlatformViews()) {
    SCOPED_TRACE(v.Name.toStdString());
    EXPECT_LE(MaskCut(exporter, v.View), MaskCutShown);
    const TPlatformPreview preview = PreviewPlatform(exporter, v.View, 128);
    const int side = v.View == TPlatformView::Favicon16   ? 16
                     : v.View == TPlatformView::Favicon32 ? 32
                                                          : 128;
    EXPECT_EQ(preview.Picture.size(), QSize(side, side));
  }
  EXPECT_TRUE(MaskReport(exporter, ExportTargets()).isEmpty());

  exporter.SetSource(full.get());
  const QStringList android = MaskReport(exporter, {TExportTarget::Android});
  EXPECT_TRUE(
      android.contains(QStringLiteral("Android circle: %1")
                           .arg(CutCaption(MaskCut(exporter, TPlatformView::AndroidCircle)))))
      << android.join(u'\n').toStdString();
  for (const QString& line : android)
    EXPECT_TRUE(line.startsWith(u"Android")) << line.toStdString();
  EXPECT_EQ(CutCaption(0.005), QStringLiteral("fits"));
  EXPECT_EQ(CutCaption(0.0049 + 0.0652), QStringLiteral("7 % cut"));
}

// The preview shows what the mask keeps on the view's backdrop, and puts a drawing back.
TEST(PlatformViews, PreviewShowsTheMaskedIconOnItsBackdrop) {
  const auto full = Solid(100, 100, kRed);
  TTargetExporter exporter;
  exporter.SetSource(full.get());
  exporter.SetOptions({.Background = QColor(0, 0, 255), .SplashBackground = QColor(0, 255, 0)});
  const TPlatformPreview circle = PreviewPlatform(exporter, TPlatformView::AndroidCircle, 128);
  EXPECT_EQ(circle.Picture.pixel(64, 64), kRed);
  EXPECT_EQ(circle.Picture.pixel(64, 1), qRgb(0, 0, 255));  // the background inside the circle
  EXPECT_NE(circle.Picture.pixel(1, 1), qRgb(0, 0, 255));   // the wallpaper outside it
  EXPECT_TRUE(circle.SafeZone.contains(QPointF(64, 64)));
  EXPECT_FALSE(circle.SafeZone.contains(QPointF(64, 3)));
  const TPlatformPreview splash = PreviewPlatform(exporter, TPlatformView::AndroidSplash, 144);
  EXPECT_EQ(splash.Picture.pixel(2, 2), qRgb(0, 255, 0));

  TMiddleHalf parent, drawing;
  parent.SetBounds(0, 0, 300, 200);
  drawing.SetParent(&parent);
  drawing.SetAlign(TAlignLayout::Client);
  const QSizeF before(drawing.Width(), drawing.Height());
  exporter.SetSource(&drawing);
  exporter.SetOptions({.Trim = true});
  PreviewPlatform(exporter, TPlatformView::IosLight, 64);
  EXPECT_EQ(drawing.Align(), TAlignLayout::Client);
  EXPECT_EQ(QSizeF(drawing.Width(), drawing.Height()), before);
}
