/*
 * Turns stored descriptions of points, gradients, brushes, strokes and paths into the Qt brushes,
 * pens and painter paths that drawing code uses. Changes travel upwards through callbacks: a
 * gradient's points and end positions notify the gradient, which notifies its brush. Conversion
 * happens on request and keeps no result; a stroke's pen is built on the brush conversion, with
 * the same rectangle placing the colours. Values that are not finite are stored as given and
 * filtered out during conversion. Curves can also be flattened into line segments within a given
 * tolerance.
 */
#include "platform/controls/graphics.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

QColor ToQColor(TAlphaColor color) {
  return QColor::fromRgba(static_cast<QRgb>(color));  // QRgb is 0xAARRGGBB as well
}

bool Finite(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Dash patterns with this many dashes along one outline would take unbounded time to
// draw; such an outline is drawn solid instead.
constexpr double MaxDashLengthRatio = 1e-4;

}  // namespace

// Compares after narrowing to float, so a difference too small for a float causes no notification.
// Both coordinates are stored before the single OnChange, so a listener never sees half a move.
void TPosition::SetPoint(QPointF p) {
  const float x = static_cast<float>(p.x()), y = static_cast<float>(p.y());
  if (x == FX && y == FY) return;
  FX = x;
  FY = y;
  if (OnChange) OnChange();
}

void TGradientPoint::SetColor(TAlphaColor color) {
  if (FColor == color) return;
  FColor = color;
  Changed();
}

// The offset is stored unclamped; ToQBrush limits it to 0 to 1. NaN never equals itself, so
// setting it notifies each time.
void TGradientPoint::SetOffset(float offset) {
  if (FOffset == offset) return;
  FOffset = offset;
  Changed();
}

TGradientPoint& TGradientPoints::AddPoint(TAlphaColor color, float offset) {
  // The cast relies on the collection holding only what CreateItem makes, a TGradientPoint.
  auto& point = static_cast<TGradientPoint&>(*Add());
  point.SetColor(color);
  point.SetOffset(offset);
  return point;
}

std::unique_ptr<TCollectionItem> TGradientPoints::CreateItem() {
  return std::make_unique<TGradientPoint>(*this);
}

TGradient::TGradient() {
  FPoints.AddPoint(TAlphaColors::Black, 0);
  FPoints.AddPoint(TAlphaColors::White, 1);
  // Connected after the two default points are added, so building the gradient does not call
  // Changed. The handlers capture this and so are tied to this object's address.
  FPoints.OnChange = [this] { Changed(); };
  FStartPosition.OnChange = [this] { Changed(); };
  FStopPosition.OnChange = [this] { Changed(); };
}

void TGradient::SetStyle(TGradientStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  Changed();
}

TBrush::TBrush(TBrushKind kind, TAlphaColor color) : FKind(kind), FColor(color) {
  FGradient.OnChange = [this] { Changed(); };
}

void TBrush::SetKind(TBrushKind kind) {
  if (FKind == kind) return;
  FKind = kind;
  Changed();
}

void TBrush::SetColor(TAlphaColor color) {
  if (FColor == color) return;
  FColor = color;
  Changed();
}

// Alpha plays no part: a solid brush of a fully transparent colour still counts as visible.
bool TBrush::IsVisible() const {
  return FKind == TBrushKind::Solid || FKind == TBrushKind::Gradient ||
         (FKind == TBrushKind::Bitmap && !FBitmap.Bitmap().IsEmpty());
}

// The picture at one unit per pixel from the top-left corner of rect, whose size is ignored: a 20
// x 10 picture in a rect at (5, 5) gives (5, 5, 20, 10).
QRectF OriginalPictureRect(const TBrush& brush, const QRectF& rect) {
  const TBitmap& picture = brush.Bitmap().Bitmap();
  return QRectF(rect.topLeft(), QSizeF(picture.Width(), picture.Height()));
}

// rect is the area to be filled, in the painter's coordinates; it places bitmaps and gradients,
// while a solid colour ignores it. Whatever cannot be drawn comes back as NoBrush.
QBrush TBrush::ToQBrush(const QRectF& rect) const {
  if (FKind == TBrushKind::Solid) return QBrush(ToQColor(FColor));
  if (FKind == TBrushKind::Bitmap) {
    const TBitmap& picture = FBitmap.Bitmap();
    if (picture.IsEmpty() || !Finite(rect.topLeft()) || !Finite(rect.bottomRight()))
      return QBrush(Qt::NoBrush);
    QBrush brush(picture.Image());
    // Qt anchors a texture at the coordinate origin, so it is moved to the corner of rect. Without
    // stretching, the picture keeps its pixel size and repeats.
    QTransform t = QTransform::fromTranslate(rect.left(), rect.top());
    if (FBitmap.WrapMode() == TBrushWrapMode::TileStretch) {
      if (!(rect.width() > 0) || !(rect.height() > 0)) return QBrush(Qt::NoBrush);
      // The scale acts on the picture before the move: a 20 pixel wide picture in a 100 wide rect
      // is scaled by 5, so its right edge lands on left + 100.
      t.scale(rect.width() / picture.Width(), rect.height() / picture.Height());
    }
    brush.setTransform(t);
    return brush;
  }
  if (FKind != TBrushKind::Gradient) return QBrush(Qt::NoBrush);

  QGradientStops stops;
  for (int i = 0; i < FGradient.Points().Count(); ++i) {
    const TGradientPoint& p = FGradient.Points().Points(i);
    const float offset = p.Offset();
    // Tested before the clamp, which would let NaN through and upset the sort below.
    if (!std::isfinite(offset)) continue;
    stops.append({std::clamp(static_cast<double>(offset), 0.0, 1.0), ToQColor(p.Color())});
  }
  // Qt wants the stops in order; equal offsets keep their written order.
  std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& a, const QGradientStop& b) {
    return a.first < b.first;
  });
  if (stops.isEmpty()) return QBrush(Qt::NoBrush);

  // Gradient positions are fractions of rect: (0.5, 1) in a 200 x 100 rect at (10, 10) becomes
  // (110, 110).
  auto relative = [&](QPointF p) {
    return QPointF(rect.left() + p.x() * rect.width(), rect.top() + p.y() * rect.height());
  };
  if (FGradient.Style() == TGradientStyle::Radial) {
    // Centred in the rectangle, reaching its edges: a circle in a unit box, stretched to the
    // rectangle by the brush transform.
    QRadialGradient g(QPointF(0.5, 0.5), 0.5);
    g.setStops(stops);
    QBrush brush(g);
    QTransform t;
    t.translate(rect.left(), rect.top());
    t.scale(rect.width(), rect.height());
    brush.setTransform(t);
    return brush;
  }
  // Only this linear case reads the start and stop positions. They are already in painter
  // coordinates, so the brush needs no transform.
  QPointF start = relative(FGradient.StartPosition().Point());
  QPointF stop = relative(FGradient.StopPosition().Point());
  if (!Finite(start) || !Finite(stop)) return QBrush(Qt::NoBrush);
  QLinearGradient g(start, stop);
  g.setStops(stops);
  return QBrush(g);
}

void TStrokeBrush::SetThickness(float thickness) {
  if (FThickness == thickness) return;
  FThickness = thickness;
  Changed();
}

void TStrokeBrush::SetCap(TStrokeCap cap) {
  if (FCap == cap) return;
  FCap = cap;
  Changed();
}

void TStrokeBrush::SetJoin(TStrokeJoin join) {
  if (FJoin == join) return;
  FJoin = join;
  Changed();
}

void TStrokeBrush::SetDash(TStrokeDash dash) {
  if (FDash == dash) return;
  FDash = dash;
  Changed();
}

// Notifies on every call, without comparing. The lengths are stored unchecked; ToQPen decides
// whether they can be used.
void TStrokeBrush::SetCustomDash(std::vector<float> dash) {
  FCustomDash = std::move(dash);
  Changed();
}

// Returns 0 for every stroke that must not be drawn. ToQPen turns that into NoPen, because a Qt
// pen of width 0 would still draw a one-pixel line.
float TStrokeBrush::DrawnThickness() const {
  if (!IsVisible() || !std::isfinite(FThickness) || FThickness <= 0) return 0;
  return FThickness;
}

QPen TStrokeBrush::ToQPen(const QRectF& rect) const {
  const float thickness = DrawnThickness();
  if (thickness <= 0) return QPen(Qt::NoPen);
  QPen pen(ToQBrush(rect), thickness);
  // A visible brush can still convert to nothing, for instance a gradient whose points all have
  // offsets that are not finite.
  if (pen.brush().style() == Qt::NoBrush) return QPen(Qt::NoPen);
  pen.setCapStyle(FCap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
  switch (FJoin) {
    case TStrokeJoin::Miter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
    case TStrokeJoin::Round:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
    case TStrokeJoin::Bevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
  }
  // Dash lengths are in multiples of the thickness, as Qt's are.
  QList<qreal> pattern;
  switch (FDash) {
    case TStrokeDash::Solid:
      break;
    case TStrokeDash::Dash:
      pattern = {3, 1};
      break;
    case TStrokeDash::Dot:
      pattern = {1, 1};
      break;
    case TStrokeDash::DashDot:
      pattern = {3, 1, 1, 1};
      break;
    case TStrokeDash::DashDotDot:
      pattern = {3, 1, 1, 1, 1, 1};
      break;
    case TStrokeDash::Custom:
      for (float d : FCustomDash) pattern.append(d);
      break;
  }
  if (pattern.isEmpty()) return pen;
  // A pattern Qt cannot draw in bounded time (odd length, negative, not finite, or so short
  // that the outline would be cut into millions of pieces) draws the outline solid.
  double total = 0;
  bool usable = pattern.size() % 2 == 0;
  for (qreal d : pattern) {
    if (!std::isfinite(d) || d < 0) usable = false;
    total += d;
  }
  // The longer side of rect stands in for the outline's length. With an extent of 1000 and a
  // thickness of 1, the limit is 0.1: a pattern whose lengths add up to less is drawn solid.
  const double extent = std::max(rect.width(), rect.height());
  if (usable && std::isfinite(extent) && extent > 0 &&
      total * thickness < extent * MaxDashLengthRatio)
    usable = false;
  // The negated test catches a NaN total as well as a pattern of zeros only.
  if (!usable || !(total > 0)) return pen;
  pen.setDashPattern(pattern);
  return pen;
}

void TPathData::SetPoints(std::vector<TPathPoint> points) {
  FPoints = std::move(points);
  if (OnChange) OnChange();
}

void TPathData::MoveTo(QPointF p) {
  FPoints.push_back({TPathPointKind::MoveTo, p});
  if (OnChange) OnChange();
}

void TPathData::LineTo(QPointF p) {
  FPoints.push_back({TPathPointKind::LineTo, p});
  if (OnChange) OnChange();
}

// A curve is three records in a row, which ToQPainterPath reads back in threes. OnChange waits for
// the third, so no listener sees a partial curve.
void TPathData::CurveTo(QPointF c1, QPointF c2, QPointF end) {
  FPoints.push_back({TPathPointKind::CurveTo, c1});
  FPoints.push_back({TPathPointKind::CurveTo, c2});
  FPoints.push_back({TPathPointKind::CurveTo, end});
  if (OnChange) OnChange();
}

// The Close record carries the start of the latest figure, or (0, 0) if there is no MoveTo.
// ToQPainterPath and GetBounds do not use that point.
void TPathData::ClosePath() {
  QPointF start;
  for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it)
    if (it->Kind == TPathPointKind::MoveTo) {
      start = it->Point;
      break;
    }
  FPoints.push_back({TPathPointKind::Close, start});
  if (OnChange) OnChange();
}

QPainterPath TPathData::ToQPainterPath() const {
  QPainterPath path;
  const size_t n = FPoints.size();
  bool open = false;  // a figure has been started
  for (size_t i = 0; i < n; ++i) {
    const TPathPoint& p = FPoints[i];
    switch (p.Kind) {
      case TPathPointKind::MoveTo:
        if (!Finite(p.Point)) {
          // The next usable point then starts a figure of its own instead of being joined to the
          // figure before.
          open = false;
          break;
        }
        path.moveTo(p.Point);
        open = true;
        break;
      case TPathPointKind::LineTo:
        if (!Finite(p.Point)) break;
        if (!open) {
          path.moveTo(p.Point);
          open = true;
        } else {
          path.lineTo(p.Point);
        }
        break;
      case TPathPointKind::CurveTo: {
        // Collect the run of CurveTo records; each three make one segment.
        size_t run = 0;
        while (i + run < n && FPoints[i + run].Kind == TPathPointKind::CurveTo) ++run;
        size_t k = 0;
        // Consecutive curves form one run: 7 records give two segments and leave one record for
        // the loop below. A segment with a bad point is skipped whole, which keeps the later
        // threes aligned.
        for (; k + 3 <= run; k += 3) {
          const QPointF c1 = FPoints[i + k].Point, c2 = FPoints[i + k + 1].Point,
                        e = FPoints[i + k + 2].Point;
          if (!Finite(c1) || !Finite(c2) || !Finite(e)) continue;
          if (!open) {
            path.moveTo(c1);
            open = true;
          }
          path.cubicTo(c1, c2, e);
        }
        for (; k < run; ++k) {  // an incomplete segment ends as a line
          const QPointF e = FPoints[i + k].Point;
          if (!Finite(e)) continue;
          if (!open) {
            path.moveTo(e);
            open = true;
          } else {
            path.lineTo(e);
          }
        }
        // The outer loop's ++i adds the last step. run is at least 1, since record i is itself a
        // CurveTo.
        i += run - 1;
        break;
      }
      case TPathPointKind::Close:
        if (open) path.closeSubpath();
        break;
    }
  }
  return path;
}

// Control points count too, so the box can exceed the drawn curve: (0, 0), (0, 10), (10, 10), (10,
// 0) gives a height of 10, though the curve only reaches 7.5. Without any finite point the result
// is a null rectangle.
QRectF TPathData::GetBounds() const {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (const TPathPoint& p : FPoints) {
    if (p.Kind == TPathPointKind::Close || !Finite(p.Point)) continue;
    // The first point sets all four edges, so that the initial zeros do not pull the origin into
    // the box.
    if (!any) {
      left = right = p.Point.x();
      top = bottom = p.Point.y();
      any = true;
      continue;
    }
    left = std::min(left, p.Point.x());
    right = std::max(right, p.Point.x());
    top = std::min(top, p.Point.y());
    bottom = std::max(bottom, p.Point.y());
  }
  return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

// tolerance is a distance in the path's own units and must be above zero, since the step count
// divides by it.
QPainterPath Flattened(const QPainterPath& outline, double tolerance) {
  QPainterPath flat;
  flat.setFillRule(outline.fillRule());
  const int n = outline.elementCount();
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        flat.moveTo(e);
        break;
      case QPainterPath::LineToElement:
        flat.lineTo(e);
        break;
      case QPainterPath::CurveToElement: {
        // Qt stores a curve as one CurveToElement and two data elements, and its start is the end
        // of the element before. Skipping two here keeps the loop off the data elements.
        const QPointF p0 = outline.elementAt(i - 1), p1 = e, p2 = outline.elementAt(i + 1),
                      p3 = outline.elementAt(i + 2);
        i += 2;
        // Wang's bound: n uniform steps keep within tolerance when
        // n^2 >= 3/4 * max |second difference of the control points| / tolerance.
        const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
        const double m = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        // With m = 12 and a tolerance of 0.25 this is the square root of 36, so 6 steps.
        const double steps = std::ceil(std::sqrt(0.75 * m / tolerance));
        // Clamped while still a double, because converting a value too large for an int is
        // undefined.
        const int count = std::isfinite(steps)
                              ? static_cast<int>(std::clamp(steps, 1.0, double(MaxCurveSegments)))
                              : 1;
        for (int k = 1; k <= count; ++k) {
          const double t = double(k) / count, u = 1 - t;
          // The start p0 is already in the path, so k begins at 1. At k = count, u is 0 and the
          // point is p3 itself, so the next element joins without a gap.
          flat.lineTo(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return flat;
}
