#include "engine/platform_views.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/target_exporter.h"
#include "platform/controls/control.h"
#include "platform/picture/bitmap.h"
#include "tests/engine/red_art.h"
#include "tests/solid_bitmap.h"

namespace {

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

  // A square logo on transparency, as large as its picture but for a pixel's margin.
  const auto full = Margined({1, 1}, 98);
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

// A full-bleed icon's corners are the platform's to cut: what counts is the art a user would
// miss, its logo off its own ground, or the foreground where there is one.
TEST(PlatformViews, TheCutCountsOnlyTheArtAUserWouldMiss) {
  // A blue tile with a white logo: a centred disc, or a square running into the top left
  // corner; and a white square logo on transparency as large as the tile.
  const auto tile = [](const QRect& logo, bool disc) {
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(qRgb(10, 132, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (disc)
      painter.drawEllipse(logo);
    else
      painter.drawRect(logo);
    painter.end();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
  };
  const auto centred = tile({60, 60, 80, 80}, true);
  const auto cornered = tile({0, 0, 70, 70}, false);
  const auto transparent = Margined({1, 1}, 98);
  const auto small = Disc(0.5);
  struct TCase {
    const char* Name;
    TObject* Source;
    TObject* Foreground;
    std::vector<TPlatformView> Warned;  // of iOS light and the Android circle
  };
  const TCase cases[] = {
      {"full bleed, logo centred", centred.get(), nullptr, {}},
      {"full bleed, logo into the corner",
       cornered.get(),
       nullptr,
       {TPlatformView::IosLight, TPlatformView::AndroidCircle}},
      {"transparent logo too large for the circle",
       transparent.get(),
       nullptr,
       {TPlatformView::IosLight, TPlatformView::AndroidCircle}},
      // The foreground is the art: the tile's own logo no longer counts, this one does.
      {"full bleed with a foreground too large",
       centred.get(),
       transparent.get(),
       {TPlatformView::IosLight, TPlatformView::AndroidCircle}},
      {"full bleed with a small foreground", cornered.get(), small.get(), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTargetExporter exporter;
    exporter.SetSource(c.Source);
    exporter.SetLayers({.Foreground = c.Foreground});
    const QStringList report = MaskReport(exporter, {TExportTarget::Ios, TExportTarget::Android});
    for (TPlatformView view : {TPlatformView::IosLight, TPlatformView::AndroidCircle}) {
      const bool warned = std::count(c.Warned.begin(), c.Warned.end(), view) > 0;
      const double cut = MaskCut(exporter, view);
      EXPECT_EQ(cut > MaskCutShown, warned) << PlatformView(view).Name.toStdString() << " " << cut;
      // The page's figure is the warning's.
      EXPECT_EQ(report.contains(PlatformView(view).Name + QStringLiteral(": ") + CutCaption(cut)),
                warned);
    }
  }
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
