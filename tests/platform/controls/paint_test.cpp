#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/layouts.h"
#include "platform/controls/shapes.h"
#include "platform/controls/text.h"
#include "platform/core/exception.h"
#include "tests/gui_application.h"

namespace {

constexpr TAlphaColor Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00;

QColor Pixel(const TBitmap& b, int x, int y) {
  return b.Image().pixelColor(x, y);
}

// Expects an opaque pixel of exactly this colour.
void ExpectColor(const TBitmap& b, int x, int y, TAlphaColor want) {
  EXPECT_EQ(Pixel(b, x, y).rgba(), QColor::fromRgba(want).rgba())
      << "at " << x << "," << y << " got " << Pixel(b, x, y).name(QColor::HexArgb).toStdString();
}

void ExpectClear(const TBitmap& b, int x, int y) {
  EXPECT_EQ(Pixel(b, x, y).alpha(), 0) << "at " << x << "," << y;
}

// A drawing root of the given size; shapes are added as children.
std::unique_ptr<TLayout> Root(float w, float h) {
  auto root = std::make_unique<TLayout>();
  root->SetBounds(0, 0, w, h);
  return root;
}

template <class T>
T* Add(TControl& parent, float x, float y, float w, float h, TAlphaColor fill) {
  auto* shape = new T;
  shape->SetBounds(x, y, w, h);
  shape->Fill().SetColor(fill);
  shape->Stroke().SetKind(TBrushKind::None);
  shape->SetParent(&parent);
  return shape;
}

TEST(Screenshot, IsWidthByHeightPixelsFullyTransparent) {
  auto root = Root(7, 3);
  auto shot = root->MakeScreenshot();
  ASSERT_EQ(shot->Width(), 7);
  ASSERT_EQ(shot->Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) ExpectClear(*shot, x, y);
  // Fractional sizes round to the nearest pixel, ties to even.
  root->SetBounds(0, 0, 10.5f, 11.5f);
  shot = root->MakeScreenshot();
  EXPECT_EQ(shot->Width(), 10);
  EXPECT_EQ(shot->Height(), 12);
  root->SetBounds(0, 0, 0, 5);
  EXPECT_TRUE(root->MakeScreenshot()->IsEmpty());
}

TEST(Screenshot, EnormousSizeRaisesInsteadOfTakingUnboundedMemory) {
  auto root = Root(100000, 100000);
  Add<TRectangle>(*root, 50000, 50000, 10, 10, Red);
  try {
    root->MakeScreenshot();
    FAIL() << "no exception";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Out of memory"));
  }
  // A part of it can still be had.
  auto part = root->MakeScreenshot(QRect(49995, 49995, 20, 20));
  ASSERT_EQ(part->Width(), 20);
  ExpectClear(*part, 4, 4);
  ExpectColor(*part, 5, 5, Red);
  ExpectColor(*part, 14, 14, Red);
  ExpectClear(*part, 15, 15);
}

TEST(Screenshot, PaintToDrawsAtTheDevicesResolution) {
  // On a screen of scale 2 (as the preview may be) the same drawing is drawn with twice
  // the pixels, translucent parts included, not enlarged from one pixel per unit.
  auto root = Root(10, 10);
  Add<TRectangle>(*root, 2.5f, 2.5f, 5, 5, Red)->SetOpacity(0.5f);
  QImage screen(20, 20, QImage::Format_ARGB32_Premultiplied);
  screen.setDevicePixelRatio(2);
  screen.fill(Qt::transparent);
  {
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::Antialiasing);
    root->PaintTo(painter);
  }
  EXPECT_EQ(screen.pixelColor(4, 10).alpha(), 0);
  EXPECT_NEAR(screen.pixelColor(5, 10).alpha(), 128, 2);
  EXPECT_NEAR(screen.pixelColor(14, 10).alpha(), 128, 2);
  EXPECT_EQ(screen.pixelColor(15, 10).alpha(), 0);
  // A screenshot stays at one pixel per unit whatever the device it is made beside.
  EXPECT_EQ(root->MakeScreenshot()->Width(), 10);
}

TEST(Screenshot, DoesNotDependOnWhereTheRootSits) {
  auto root = Root(10, 10);
  root->SetBounds(224, 142, 10, 10);
  Add<TRectangle>(*root, 0, 0, 10, 10, Red);
  auto shot = root->MakeScreenshot();
  ExpectColor(*shot, 0, 0, Red);
  ExpectColor(*shot, 9, 9, Red);
}

TEST(Paint, RectangleFillsExactlyItsRectangle) {
  auto root = Root(20, 10);
  Add<TRectangle>(*root, 5, 2, 10, 6, Red);
  auto shot = root->MakeScreenshot();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      if (x >= 5 && x < 15 && y >= 2 && y < 8)
        ExpectColor(*shot, x, y, Red);
      else
        ExpectClear(*shot, x, y);
    }
}

TEST(Paint, EdgesAreAntialiased) {
  auto root = Root(10, 10);
  Add<TRectangle>(*root, 2.5f, 0, 5, 10, Red);
  Add<TEllipse>(*root, 0, 0, 10, 10, Blue)->SetOpacity(0.f);  // invisible: draws nothing
  auto shot = root->MakeScreenshot();
  EXPECT_NEAR(Pixel(*shot, 2, 5).alpha(), 128, 2);
  ExpectColor(*shot, 3, 5, Red);
  EXPECT_NEAR(Pixel(*shot, 7, 5).alpha(), 128, 2);
  ExpectClear(*shot, 8, 5);

  auto circle = Root(20, 20);
  Add<TEllipse>(*circle, 0, 0, 20, 20, Blue);
  shot = circle->MakeScreenshot();
  int partial = 0;
  for (int x = 0; x < 20; ++x) {
    const int a = Pixel(*shot, x, 3).alpha();
    if (a > 0 && a < 255) ++partial;
  }
  EXPECT_GE(partial, 2);  // both ends of the row cut through the edge
  ExpectColor(*shot, 10, 10, Blue);
  ExpectClear(*shot, 0, 0);
}

TEST(Paint, ChildrenInOrderLaterOnTop) {
  auto root = Root(10, 10);
  Add<TRectangle>(*root, 0, 0, 6, 10, Red);
  Add<TRectangle>(*root, 4, 0, 6, 10, Blue);
  auto shot = root->MakeScreenshot();
  ExpectColor(*shot, 2, 5, Red);
  ExpectColor(*shot, 5, 5, Blue);
  ExpectColor(*shot, 8, 5, Blue);
}

TEST(Paint, PositionScaleAndRotation) {
  auto root = Root(20, 20);
  auto* scaled = Add<TRectangle>(*root, 2, 2, 4, 3, Red);
  scaled->Scale().SetPoint({2, 2});  // covers 2..10 x 2..8
  auto* turned = Add<TRectangle>(*root, 10, 15, 10, 2, Blue);
  turned->SetRotationAngle(90);  // about its centre (15, 16): x 14..16, y 11..21
  auto shot = root->MakeScreenshot();
  ExpectColor(*shot, 2, 2, Red);
  ExpectColor(*shot, 9, 7, Red);
  ExpectClear(*shot, 10, 5);
  ExpectClear(*shot, 5, 8);
  ExpectColor(*shot, 14, 12, Blue);
  ExpectColor(*shot, 15, 19, Blue);
  ExpectClear(*shot, 11, 16);
  ExpectClear(*shot, 18, 16);

  // Scaled unevenly and turned: the scaled 20 x 10 rectangle turns as a whole about its
  // centre (15, 15), standing 10 wide and 20 high.
  auto both = Root(30, 30);
  auto* r = Add<TRectangle>(*both, 5, 10, 10, 10, Red);
  r->Scale().SetPoint({2, 1});
  r->SetRotationAngle(90);
  shot = both->MakeScreenshot();
  ExpectColor(*shot, 10, 5, Red);
  ExpectColor(*shot, 19, 24, Red);
  ExpectClear(*shot, 7, 15);
  ExpectClear(*shot, 22, 15);
}

TEST(Paint, OpacityBlendsTheControlWithItsChildrenAsOneLayer) {
  auto root = Root(10, 10);
  auto* group = Add<TRectangle>(*root, 0, 0, 10, 10, TAlphaColors::Null);
  Add<TRectangle>(*group, 0, 0, 6, 10, Red);
  Add<TRectangle>(*group, 4, 0, 6, 10, Blue);
  group->SetOpacity(0.5f);
  auto shot = root->MakeScreenshot();
  // Where the two overlap only the upper one shows, at half strength.
  const QColor overlap = Pixel(*shot, 5, 5);
  EXPECT_NEAR(overlap.alpha(), 128, 2);
  EXPECT_EQ(overlap.red(), 0);
  EXPECT_EQ(overlap.blue(), 255);
  EXPECT_NEAR(Pixel(*shot, 1, 5).alpha(), 128, 2);
}

TEST(Paint, DeeplyNestedTranslucentControlsStayBounded) {
  auto root = Root(2000, 2000);
  TControl* parent = root.get();
  for (int i = 0; i < 200; ++i) {
    auto* group = Add<TRectangle>(*parent, 0, 0, 2000, 2000, TAlphaColors::Null);
    group->SetOpacity(0.99f);
    parent = group;
  }
  Add<TRectangle>(*parent, 0, 0, 10, 10, Red);
  auto shot = root->MakeScreenshot();
  EXPECT_GT(Pixel(*shot, 5, 5).alpha(), 0);
  EXPECT_EQ(Pixel(*shot, 5, 5).red(), 255);
}

TEST(Paint, TranslucentChildKeepsATurnedClip) {
  auto root = Root(20, 20);
  auto* box = Add<TRectangle>(*root, 5, 5, 10, 10, TAlphaColors::Null);
  box->SetRotationAngle(45);
  box->SetClipChildren(true);
  auto* inner = Add<TRectangle>(*box, -10, -10, 30, 30, Red);
  inner->SetOpacity(0.5f);
  auto shot = root->MakeScreenshot();
  EXPECT_NEAR(Pixel(*shot, 10, 10).alpha(), 128, 2);
  // A corner of the unturned square lies outside the turned one.
  ExpectClear(*shot, 5, 5);
}

TEST(Paint, ClipChildrenCutsAtTheControlsRectangle) {
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip);
    auto root = Root(20, 10);
    auto* box = Add<TRectangle>(*root, 0, 0, 10, 10, TAlphaColors::Null);
    box->SetClipChildren(clip);
    Add<TRectangle>(*box, 5, 0, 10, 10, Red);
    auto shot = root->MakeScreenshot();
    ExpectColor(*shot, 9, 5, Red);
    if (clip)
      ExpectClear(*shot, 12, 5);
    else
      ExpectColor(*shot, 12, 5, Red);
  }
}

TEST(Paint, StrokeStaysInsideAndFillIsOptional) {
  auto root = Root(10, 10);
  auto* r = Add<TRectangle>(*root, 0, 0, 10, 10, Red);
  r->Fill().SetKind(TBrushKind::None);
  r->Stroke().SetKind(TBrushKind::Solid);
  r->Stroke().SetColor(Blue);
  r->Stroke().SetThickness(2);
  auto shot = root->MakeScreenshot();
  ExpectColor(*shot, 0, 0, Blue);
  ExpectColor(*shot, 1, 5, Blue);
  ExpectColor(*shot, 9, 9, Blue);
  ExpectClear(*shot, 2, 5);
  ExpectClear(*shot, 5, 5);
}

TEST(Paint, DashedLineHasGapsSolidLineHasNone) {
  for (TStrokeDash dash : {TStrokeDash::Solid, TStrokeDash::Dash}) {
    auto root = Root(40, 4);
    auto* line = new TLine;
    line->SetLineType(TLineType::Top);
    line->SetLineLocation(TLineLocation::Inner);
    line->SetBounds(0, 0, 40, 4);
    line->Stroke().SetColor(Green);
    line->Stroke().SetThickness(2);
    line->Stroke().SetDash(dash);
    line->SetParent(root.get());
    auto shot = root->MakeScreenshot();
    int clear = 0;
    for (int x = 0; x < 40; ++x)
      if (Pixel(*shot, x, 1).alpha() == 0) ++clear;
    if (dash == TStrokeDash::Solid)
      EXPECT_EQ(clear, 0);
    else
      EXPECT_GE(clear, 4);  // dash 3, gap 1, in multiples of the thickness 2
    ExpectClear(*shot, 5, 3);
  }
}

TEST(Paint, LinearAndRadialGradients) {
  auto root = Root(20, 20);
  auto* linear = Add<TRectangle>(*root, 0, 0, 10, 20, 0);
  linear->Fill().SetKind(TBrushKind::Gradient);
  linear->Fill().Gradient().Points().Points(0).SetColor(Red);
  linear->Fill().Gradient().Points().Points(1).SetColor(Blue);
  auto* radial = Add<TRectangle>(*root, 10, 0, 10, 20, 0);
  radial->Fill().SetKind(TBrushKind::Gradient);
  radial->Fill().Gradient().SetStyle(TGradientStyle::Radial);
  radial->Fill().Gradient().Points().Points(0).SetColor(Red);
  radial->Fill().Gradient().Points().Points(1).SetColor(Blue);
  auto shot = root->MakeScreenshot();
  // Top to bottom, red to blue.
  EXPECT_GT(Pixel(*shot, 5, 0).red(), 240);
  EXPECT_GT(Pixel(*shot, 5, 19).blue(), 240);
  EXPECT_NEAR(Pixel(*shot, 5, 10).red(), 128, 10);
  // From the centre (red) to the edges (blue).
  EXPECT_GT(Pixel(*shot, 15, 10).red(), 200);
  EXPECT_GT(Pixel(*shot, 19, 10).blue(), 200);
  EXPECT_GT(Pixel(*shot, 15, 0).blue(), 200);
}

TEST(Paint, RoundedCorners) {
  auto root = Root(20, 20);
  auto* r = Add<TRectangle>(*root, 0, 0, 20, 20, Red);
  r->SetXRadius(8);
  r->SetYRadius(8);
  r->SetCorners(SetOf(TCorner::TopLeft));
  auto shot = root->MakeScreenshot();
  ExpectClear(*shot, 0, 0);
  ExpectClear(*shot, 1, 1);
  ExpectColor(*shot, 19, 0, Red);
  ExpectColor(*shot, 0, 19, Red);
  ExpectColor(*shot, 19, 19, Red);
  ExpectColor(*shot, 8, 0, Red);
}

TEST(Paint, CircleEllipsePieArcLineText) {
  auto root = Root(40, 20);
  Add<TCircle>(*root, 0, 0, 20, 10, Red);             // a circle of 10 centred: x 5..15
  auto* pie = Add<TPie>(*root, 20, 0, 20, 20, Blue);  // the quarter from the right to the top
  auto shot = root->MakeScreenshot();
  ExpectColor(*shot, 10, 5, Red);
  ExpectClear(*shot, 3, 5);
  ExpectClear(*shot, 17, 5);
  ExpectColor(*shot, 34, 6, Blue);
  ExpectClear(*shot, 26, 6);
  ExpectClear(*shot, 34, 14);
  delete pie;

  auto arcRoot = Root(20, 20);
  auto* arc = Add<TArc>(*arcRoot, 0, 0, 20, 20, Red);
  arc->Stroke().SetKind(TBrushKind::Solid);
  arc->Stroke().SetColor(Blue);
  arc->Stroke().SetThickness(2);
  arc->SetStartAngle(0);
  arc->SetEndAngle(360);
  shot = arcRoot->MakeScreenshot();
  ExpectClear(*shot, 10, 10);  // an arc is never filled
  EXPECT_GT(Pixel(*shot, 1, 10).alpha(), 200);
  EXPECT_EQ(Pixel(*shot, 1, 10).blue(), 255);

  auto lineRoot = Root(10, 10);
  auto* line = new TLine;
  line->SetBounds(0, 0, 10, 10);
  line->Stroke().SetThickness(2);
  line->SetParent(lineRoot.get());
  shot = lineRoot->MakeScreenshot();
  EXPECT_EQ(Pixel(*shot, 5, 5).alpha(), 255);
  ExpectClear(*shot, 9, 0);
  ExpectClear(*shot, 0, 9);

  NeedGuiApplication();
  auto textRoot = Root(60, 30);
  auto* text = new TText;
  text->SetBounds(0, 0, 60, 30);
  text->SetText(QStringLiteral("HH"));
  text->Font().SetSize(20);
  text->SetColor(Red);
  text->SetParent(textRoot.get());
  shot = textRoot->MakeScreenshot();
  int inked = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (Pixel(*shot, x, y).alpha() > 0) {
        ++inked;
        EXPECT_GT(x, 5);  // centred, not at the left edge
      }
  EXPECT_GT(inked, 40);
}

// A tall outline, 10 x 20 units, written away from the origin.
void DrawTallOutline(TPathData& d) {
  d.MoveTo({100, 100});
  d.LineTo({110, 100});
  d.LineTo({110, 120});
  d.LineTo({100, 120});
  d.ClosePath();
}

TEST(PathWrap, FitIsCentredStretchFillsOriginalStaysTileRepeats) {
  {
    auto root = Root(40, 20);
    auto* path = Add<TPath>(*root, 0, 0, 40, 20, Red);
    DrawTallOutline(path->Data());
    path->SetWrapMode(TPathWrapMode::Fit);
    auto shot = root->MakeScreenshot();
    ExpectClear(*shot, 14, 10);
    ExpectColor(*shot, 15, 0, Red);
    ExpectColor(*shot, 24, 19, Red);
    ExpectClear(*shot, 25, 10);
  }
  {
    auto root = Root(40, 20);
    auto* path = Add<TPath>(*root, 0, 0, 40, 20, Red);
    DrawTallOutline(path->Data());
    path->SetWrapMode(TPathWrapMode::Stretch);
    auto shot = root->MakeScreenshot();
    ExpectColor(*shot, 0, 0, Red);
    ExpectColor(*shot, 39, 19, Red);
  }
  {
    auto root = Root(120, 130);
    auto* path = Add<TPath>(*root, 0, 0, 120, 130, Red);
    DrawTallOutline(path->Data());
    path->SetWrapMode(TPathWrapMode::Original);
    auto shot = root->MakeScreenshot();
    ExpectColor(*shot, 100, 100, Red);
    ExpectColor(*shot, 109, 119, Red);
    ExpectClear(*shot, 99, 110);
    ExpectClear(*shot, 110, 110);
  }
  {
    // A triangle whose box is 6 x 6, repeated from the rectangle's corner.
    auto root = Root(18, 12);
    auto* path = Add<TPath>(*root, 0, 0, 18, 12, Red);
    path->Data().MoveTo({50, 50});
    path->Data().LineTo({56, 50});
    path->Data().LineTo({50, 56});
    path->Data().ClosePath();
    path->SetWrapMode(TPathWrapMode::Tile);
    auto shot = root->MakeScreenshot();
    for (int tx : {0, 6, 12})
      for (int ty : {0, 6}) {
        SCOPED_TRACE(testing::Message() << "tile " << tx << "," << ty);
        ExpectColor(*shot, tx + 1, ty + 1, Red);
        ExpectClear(*shot, tx + 5, ty + 5);
      }
    // A shape far bigger than the picture still draws the tiles that show.
    path->SetBounds(0, 0, 6e6f, 6e6f);
    shot = root->MakeScreenshot();
    ExpectColor(*shot, 13, 7, Red);
    ExpectClear(*shot, 17, 11);
  }
}

TEST(PathWrap, FitFramesCurvesByTheirControlPointsAndLoneMoves) {
  // An arch of one cubic segment, closed along its chord: the curve itself reaches y 75,
  // its control points y 100, so the outline is framed as 100 x 100.
  auto root = Root(20, 20);
  auto* path = Add<TPath>(*root, 0, 0, 20, 20, Red);
  TPathData& d = path->Data();
  d.MoveTo({0, 0});
  d.CurveTo({0, 100}, {100, 100}, {100, 0});
  d.ClosePath();
  path->SetWrapMode(TPathWrapMode::Fit);
  auto shot = root->MakeScreenshot();
  // Scaled by 0.2: the chord at y 0, the bottom of the arch at y 15.
  ExpectColor(*shot, 10, 1, Red);
  ExpectColor(*shot, 10, 13, Red);
  ExpectClear(*shot, 10, 16);
  ExpectClear(*shot, 1, 14);

  // A square pinned in a 40-unit frame by moves that draw nothing keeps its place in it.
  d.Clear();
  d.MoveTo({0, 0});
  d.ClosePath();
  d.MoveTo({40, 40});
  d.MoveTo({10, 10});
  d.LineTo({20, 10});
  d.LineTo({20, 20});
  d.LineTo({10, 20});
  d.ClosePath();
  shot = root->MakeScreenshot();
  ExpectClear(*shot, 4, 4);
  ExpectColor(*shot, 5, 5, Red);
  ExpectColor(*shot, 9, 9, Red);
  ExpectClear(*shot, 10, 10);
}

TEST(Paint, FilledCircleCoversItsAreaAtEveryExportSize) {
  // A circle of radius 20 in a 48-unit frame, as an icon drawing has it, at icon sizes
  // from the smallest up. Coverage is the alpha summed over the picture.
  for (int size : {29, 48, 96, 180}) {
    SCOPED_TRACE(testing::Message() << size << " px");
    const float k = size / 48.f;
    auto root = Root(static_cast<float>(size), static_cast<float>(size));
    Add<TCircle>(*root, 4 * k, 4 * k, 40 * k, 40 * k, Red);
    const QImage image = root->MakeScreenshot()->Image();
    double covered = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, y)) / 255.0;
    const double exact = M_PI * (20.0 * k) * (20.0 * k);
    EXPECT_NEAR(covered / exact, 1.0, 0.001) << covered << " of " << exact;
  }
}

// The exact share of pixel (x, y) that a convex polygon covers: the pixel's square clipped by
// each of the polygon's edges in turn, then its area.
double ExactCoverage(const std::vector<QPointF>& polygon, int x, int y) {
  std::vector<QPointF> piece = {
      {double(x), double(y)}, {x + 1.0, double(y)}, {x + 1.0, y + 1.0}, {double(x), y + 1.0}};
  for (size_t i = 0; i < polygon.size() && !piece.empty(); ++i) {
    const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const auto side = [&](QPointF p) {  // > 0 inside a clockwise (on screen) polygon
      return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    };
    std::vector<QPointF> kept;
    for (size_t j = 0; j < piece.size(); ++j) {
      const QPointF p = piece[j], q = piece[(j + 1) % piece.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) kept.push_back(p);
      if ((sp >= 0) != (sq >= 0)) kept.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    piece = std::move(kept);
  }
  double area = 0;
  for (size_t j = 0; j < piece.size(); ++j) {
    const QPointF p = piece[j], q = piece[(j + 1) % piece.size()];
    area += p.x() * q.y() - q.x() * p.y();
  }
  return std::abs(area) / 2;
}

TEST(Paint, StraightEdgesGetTheirExactCoverageInEveryPixel) {
  // Outlines pinned in a 64-unit frame, as icon drawings are, at small icon sizes: a hexagon's
  // top (edges at odd slopes) and a sliver thinner than a pixel. Each pixel's alpha is within
  // a few levels of the share of it that the outline covers; a rasterizer that samples sub-rows
  // is off by up to 16.
  const std::vector<std::vector<QPointF>> outlines = {
      {{32.149198, 4}, {53.828884, 15.667538}, {57, 42.8}, {7, 42.8}, {10.171115, 15.667538}},
      {{5, 10}, {59, 13}, {59, 14.2}, {5, 11.5}}};
  for (const auto& outline : outlines)
    for (int size : {29, 48, 96}) {
      SCOPED_TRACE(testing::Message() << outline.size() << " corners, " << size << " px");
      auto root = Root(float(size), float(size));
      auto* path = Add<TPath>(*root, 0, 0, float(size), float(size), Red);
      TPathData& d = path->Data();
      d.MoveTo({0, 0});
      d.MoveTo({64, 64});
      d.MoveTo({float(outline[0].x()), float(outline[0].y())});
      for (size_t i = 1; i < outline.size(); ++i)
        d.LineTo({float(outline[i].x()), float(outline[i].y())});
      d.ClosePath();
      const QImage image = root->MakeScreenshot()->Image();
      std::vector<QPointF> scaled;
      for (const QPointF& p : outline) scaled.push_back(p * (size / 64.0));
      double worst = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          worst = std::max(worst,
                           std::abs(qAlpha(image.pixel(x, y)) - 255 * ExactCoverage(scaled, x, y)));
      EXPECT_LE(worst, 4.0);
    }
}

TEST(Paint, EnormousAndNonFiniteValuesStayBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto root = Root(50, 50);
  auto* a = Add<TRectangle>(*root, 0, 0, 50, 50, Red);
  a->Stroke().SetKind(TBrushKind::Solid);
  a->Stroke().SetThickness(3e38f);
  auto* b = Add<TEllipse>(*root, 0, 0, 50, 50, Red);
  b->Scale().SetPoint({1e30f, 1e30f});
  auto* c = Add<TRectangle>(*root, nan, inf, 1e30f, nan, Blue);
  c->SetRotationAngle(inf);
  auto* d = new TLine;
  d->SetBounds(0, 0, 50, 50);
  d->Stroke().SetDash(TStrokeDash::Custom);
  d->Stroke().SetCustomDash({1e-30f, 1e-30f});
  d->SetParent(root.get());
  auto* e = Add<TPath>(*root, 0, 0, 50, 50, Green);
  e->Data().MoveTo({0, 0});
  e->Data().LineTo({1e-30f, 0});
  e->Data().LineTo({0, 1e-30f});
  e->Data().LineTo({inf, nan});
  e->SetWrapMode(TPathWrapMode::Tile);
  auto* f = Add<TPath>(*root, 0, 0, 50, 50, Green);
  f->Data().MoveTo({-3e38f, -3e38f});
  f->Data().LineTo({3e38f, 3e38f});
  f->Data().LineTo({3e38f, -3e38f});
  f->SetWrapMode(TPathWrapMode::Fit);
  f->SetOpacity(0.5f);
  auto* g = Add<TRectangle>(*root, 0, 0, 50, 50, Red);
  g->Stroke().SetKind(TBrushKind::Solid);
  g->Stroke().SetDash(TStrokeDash::Custom);
  g->Stroke().SetCustomDash({1e30f, nan, -1, 2});
  // Drawn as written, an outline far longer than its shape, with a fine dash.
  auto* h = Add<TPath>(*root, 0, 0, 50, 50, Green);
  h->Data().MoveTo({0, 0});
  h->Data().LineTo({1e9f, 1e9f});
  h->Data().LineTo({0, 1e9f});
  h->SetWrapMode(TPathWrapMode::Original);
  h->Stroke().SetKind(TBrushKind::Solid);
  h->Stroke().SetDash(TStrokeDash::Dot);
  auto shot = root->MakeScreenshot();
  EXPECT_EQ(shot->Width(), 50);
}

TEST(Screenshot, SharpAtLargeSizes) {
  // The same drawing at 29 and at 2208 pixels: the edge is one antialiased pixel wide at
  // both, not a blurred enlargement.
  for (float side : {29.f, 2208.f}) {
    SCOPED_TRACE(side);
    auto root = Root(side, side);
    auto* e = Add<TEllipse>(*root, 0, 0, side, side, Red);
    e->SetAlign(TAlignLayout::Client);
    auto shot = root->MakeScreenshot();
    const int y = static_cast<int>(side / 2);
    int partial = 0;
    for (int x = 0; x < static_cast<int>(side) / 2; ++x) {
      const int alpha = Pixel(*shot, x, y).alpha();
      if (alpha > 0 && alpha < 255) ++partial;
    }
    EXPECT_LE(partial, 2);
    ExpectColor(*shot, static_cast<int>(side / 2), y, Red);
  }
}

}  // namespace
