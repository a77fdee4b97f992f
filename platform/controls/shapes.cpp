#include "platform/controls/shapes.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {

// Beyond this a stroke covers any picture we make; larger values only risk overflow in the
// stroker.
constexpr float MaxThickness = 1e5f;
// A tiled path repeats at most this many times; a tile so small that more would be
// needed is not drawn.
constexpr double MaxTiles = 10000;
// An outline is cut into at most this many dash periods.
constexpr double MaxDashes = 1e5;
// The cubic control distance that approximates a quarter circle.
constexpr double Kappa = 0.5522847498;

// At least the outline's length: its straight segments plus the control polygon of each
// curve, which is never shorter than the curve. Unlike QPainterPath::length, which splits
// curves until they measure within a fixed tolerance and so never ends on enormous ones,
// this takes one step per point.
double LengthBound(const QPainterPath& outline) {
  double length = 0;
  for (int i = 1; i < outline.elementCount(); ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    if (e.isMoveTo()) continue;
    const QPainterPath::Element& from = outline.elementAt(i - 1);
    length += std::hypot(e.x - from.x, e.y - from.y);
  }
  return length;
}

// How far, in device pixels, a curve's straight segments may stray from it. Qt flattens
// curves by chords a good deal coarser than this, and a chord always runs inside a convex
// curve, so its fills came out measurably smaller than their area; flattening this finely
// before Qt sees the outline leaves only the rasterizer's exact area coverage.
constexpr double CurveTolerance = 0.005;

// Fills outline with brush, its curves flattened finely for the painter's device.
void FillFlattened(QPainter& painter, const QPainterPath& outline, const QBrush& brush) {
  const QTransform t = painter.deviceTransform();
  const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
  if (!std::isfinite(scale) || !(scale > 0)) return;
  painter.fillPath(Flattened(outline, CurveTolerance / scale), brush);
}

bool FiniteRect(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
         std::isfinite(r.height());
}

}  // namespace

TShape::TShape(TComponent* owner) : TControl(owner) {}

QRectF TShape::ShapeRect() const {
  const double half = std::min(FStroke.DrawnThickness(), MaxThickness) / 2.0;
  QRectF r = LocalRect();
  if (half <= 0) return r;
  const double dx = std::min(half, r.width() / 2), dy = std::min(half, r.height() / 2);
  return r.adjusted(dx, dy, -dx, -dy);
}

void TShape::FillPath(QPainter& painter, const QPainterPath& outline) const {
  if (!FFill.IsVisible() || outline.isEmpty()) return;
  const QRectF rect = ShapeRect();
  const QBrush brush = FFill.ToQBrush(rect);
  if (brush.style() == Qt::NoBrush) return;
  if (FFill.Kind() == TBrushKind::Bitmap &&
      FFill.Bitmap().WrapMode() == TBrushWrapMode::TileOriginal) {
    painter.save();
    painter.setClipRect(OriginalPictureRect(FFill, rect), Qt::IntersectClip);
    FillFlattened(painter, outline, brush);
    painter.restore();
    return;
  }
  FillFlattened(painter, outline, brush);
}

void TShape::StrokePath(QPainter& painter, const QPainterPath& outline, double thickness) const {
  if (outline.isEmpty()) return;
  QPen pen = FStroke.ToQPen(ShapeRect());
  if (pen.style() == Qt::NoPen) return;
  pen.setWidthF(std::min(thickness >= 0 ? thickness : pen.widthF(), double(MaxThickness)));
  if (pen.style() == Qt::CustomDashLine) {
    // An outline much longer than the shape (a path drawn as written) could still be cut
    // into millions of dashes; such an outline is drawn solid.
    double period = 0;
    for (qreal d : pen.dashPattern()) period += d;
    period *= pen.widthF();
    const double length = LengthBound(outline);
    if (!(period > 0) || !std::isfinite(length) || length / period > MaxDashes)
      pen.setStyle(Qt::SolidLine);
  }
  // The stroke's own outline, filled like any other, so that it covers its area as well.
  FillFlattened(painter, QPainterPathStroker(pen).createStroke(outline), pen.brush());
}

void TShape::FillAndStroke(QPainter& painter, const QPainterPath& outline) const {
  FillPath(painter, outline);
  StrokePath(painter, outline);
}

QPainterPath TRectangle::RoundedOutline(const QRectF& rect, float xRadius, float yRadius,
                                        TCorners corners, TCornerType type) {
  QPainterPath path;
  if (!FiniteRect(rect)) return path;
  const double rx =
      std::isfinite(xRadius) ? std::min<double>(std::abs(xRadius), rect.width() / 2) : 0;
  const double ry =
      std::isfinite(yRadius) ? std::min<double>(std::abs(yRadius), rect.height() / 2) : 0;
  if (rx <= 0 || ry <= 0 || (corners & AllCorners) == 0) {
    path.addRect(rect);
    return path;
  }
  // Corners clockwise from the top left; for each, the point where the corner starts
  // (on the incoming edge) and where it ends (on the outgoing edge).
  struct Corner {
    TCorner Which;
    QPointF At, In, Out;
  };
  const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  const Corner list[4] = {
      {TCorner::TopLeft, {l, t}, {l, t + ry}, {l + rx, t}},
      {TCorner::TopRight, {r, t}, {r - rx, t}, {r, t + ry}},
      {TCorner::BottomRight, {r, b}, {r, b - ry}, {r - rx, b}},
      {TCorner::BottomLeft, {l, b}, {l + rx, b}, {l, b - ry}},
  };
  bool first = true;
  for (const Corner& c : list) {
    const bool shaped = corners & SetOf(c.Which);
    if (!shaped) {
      if (first)
        path.moveTo(c.At);
      else
        path.lineTo(c.At);
      first = false;
      continue;
    }
    if (first)
      path.moveTo(c.In);
    else
      path.lineTo(c.In);
    first = false;
    const QPointF inner = c.In + c.Out - c.At;  // the corner point mirrored inwards
    switch (type) {
      case TCornerType::Round:
        path.cubicTo(c.In + (c.At - c.In) * Kappa, c.Out + (c.At - c.Out) * Kappa, c.Out);
        break;
      case TCornerType::Bevel:
        path.lineTo(c.Out);
        break;
      case TCornerType::InnerRound:
        path.cubicTo(c.In + (inner - c.In) * Kappa, c.Out + (inner - c.Out) * Kappa, c.Out);
        break;
      case TCornerType::InnerLine:
        path.lineTo(inner);
        path.lineTo(c.Out);
        break;
    }
  }
  path.closeSubpath();
  return path;
}

void TRectangle::Paint(QPainter& painter) {
  const QRectF rect = ShapeRect();
  const QPainterPath outline = RoundedOutline(rect, FXRadius, FYRadius, FCorners, FCornerType);
  FillPath(painter, outline);
  if (FSides == AllSides) {
    StrokePath(painter, outline);
    return;
  }
  // Only some sides: each is a straight line of its own.
  QPainterPath sides;
  auto side = [&](TSide s, QPointF a, QPointF b) {
    if (FSides & SetOf(s)) {
      sides.moveTo(a);
      sides.lineTo(b);
    }
  };
  side(TSide::Top, rect.topLeft(), rect.topRight());
  side(TSide::Left, rect.topLeft(), rect.bottomLeft());
  side(TSide::Bottom, rect.bottomLeft(), rect.bottomRight());
  side(TSide::Right, rect.topRight(), rect.bottomRight());
  StrokePath(painter, sides);
}

void TRoundRect::Paint(QPainter& painter) {
  const QRectF rect = ShapeRect();
  const float radius = static_cast<float>(std::min(rect.width(), rect.height()) / 2);
  FillAndStroke(painter,
                TRectangle::RoundedOutline(rect, radius, radius, FCorners, TCornerType::Round));
}

void TEllipse::Paint(QPainter& painter) {
  QPainterPath outline;
  outline.addEllipse(ShapeRect());
  FillAndStroke(painter, outline);
}

void TCircle::Paint(QPainter& painter) {
  const QRectF rect = ShapeRect();
  const double side = std::min(rect.width(), rect.height());
  QPainterPath outline;
  outline.addEllipse(
      QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
  FillAndStroke(painter, outline);
}

QPainterPath TPie::Outline(bool slice) const {
  QPainterPath path;
  const QRectF rect = ShapeRect();
  if (!std::isfinite(FStartAngle) || !std::isfinite(FEndAngle)) return path;
  // Our angles turn clockwise on screen, Qt's counter-clockwise.
  const double start = -std::fmod(static_cast<double>(FStartAngle), 360.0);
  double sweep = -(static_cast<double>(FEndAngle) - FStartAngle);
  sweep = std::clamp(sweep, -360.0, 360.0);
  if (slice) {
    path.moveTo(rect.center());
    path.arcTo(rect, start, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(rect, start);
    path.arcTo(rect, start, sweep);
  }
  return path;
}

void TPie::Paint(QPainter& painter) {
  FillAndStroke(painter, Outline(true));
}

void TArc::Paint(QPainter& painter) {
  StrokePath(painter, Outline(false));
}

void TLine::Paint(QPainter& painter) {
  const double w = Width(), h = Height();
  double thickness = std::min(Stroke().DrawnThickness(), MaxThickness);
  const bool vertical = FLineType == TLineType::Left || FLineType == TLineType::Right;
  if (FLineLocation == TLineLocation::InnerWithin)
    thickness = std::min(thickness, vertical ? w : h);
  // How far the stroke's centre lies inside the edge the line runs along.
  const double inset = FLineLocation == TLineLocation::Boundary ? 0 : thickness / 2;
  const double cut = FShortenLine ? thickness / 2 : 0;
  QPainterPath line;
  switch (FLineType) {
    case TLineType::Diagonal: {
      const double length = std::hypot(w, h);
      const double ux = length > 0 ? w / length * cut : 0, uy = length > 0 ? h / length * cut : 0;
      line.moveTo(ux, uy);
      line.lineTo(w - ux, h - uy);
      break;
    }
    case TLineType::Top:
      line.moveTo(cut, inset);
      line.lineTo(w - cut, inset);
      break;
    case TLineType::Bottom:
      line.moveTo(cut, h - inset);
      line.lineTo(w - cut, h - inset);
      break;
    case TLineType::Left:
      line.moveTo(inset, cut);
      line.lineTo(inset, h - cut);
      break;
    case TLineType::Right:
      line.moveTo(w - inset, cut);
      line.lineTo(w - inset, h - cut);
      break;
  }
  StrokePath(painter, line, thickness);
}

QPainterPath TPath::PlacedOutline() const {
  const QPainterPath path = FData.ToQPainterPath();
  if (path.isEmpty()) return path;
  const QRectF bounds = FData.GetBounds();
  const QRectF rect = ShapeRect();
  if (!FiniteRect(bounds) || !FiniteRect(rect)) return {};
  QTransform t;
  switch (FWrapMode) {
    case TPathWrapMode::Original:
    case TPathWrapMode::Tile:
      return path;
    case TPathWrapMode::Fit: {
      // The largest uniform scale at which the outline's box fits, centred. A flat
      // outline (a line) is fitted by its one extent.
      double s;
      if (bounds.width() > 0 && bounds.height() > 0)
        s = std::min(rect.width() / bounds.width(), rect.height() / bounds.height());
      else if (bounds.width() > 0)
        s = rect.width() / bounds.width();
      else if (bounds.height() > 0)
        s = rect.height() / bounds.height();
      else
        s = 1;
      t.translate(rect.center().x(), rect.center().y());
      t.scale(s, s);
      t.translate(-bounds.center().x(), -bounds.center().y());
      break;
    }
    case TPathWrapMode::Stretch: {
      const double sx = bounds.width() > 0 ? rect.width() / bounds.width() : 1;
      const double sy = bounds.height() > 0 ? rect.height() / bounds.height() : 1;
      t.translate(rect.center().x(), rect.center().y());
      t.scale(sx, sy);
      t.translate(-bounds.center().x(), -bounds.center().y());
      break;
    }
  }
  for (double v : {t.m11(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v)) return {};
  return t.map(path);
}

void TPath::Paint(QPainter& painter) {
  const QPainterPath outline = PlacedOutline();
  if (outline.isEmpty()) return;
  if (FWrapMode != TPathWrapMode::Tile) {
    FillAndStroke(painter, outline);
    return;
  }
  // Tile: the outline as written, repeated with the size of its box from the rectangle's
  // top-left corner; only the tiles that can be seen are drawn.
  const QRectF rect = ShapeRect();
  const QRectF bounds = FData.GetBounds();
  if (!(bounds.width() > 0) || !(bounds.height() > 0)) return;
  // Only the tiles that reach the device (and the clip) are drawn.
  QRectF visible = rect;
  if (painter.hasClipping()) visible &= painter.clipBoundingRect();
  if (const QPaintDevice* device = painter.device()) {
    bool invertible = false;
    const QTransform toLocal = painter.worldTransform().inverted(&invertible);
    if (!invertible) return;
    visible &= toLocal.mapRect(QRectF(0, 0, device->width(), device->height()));
  }
  if (visible.isEmpty()) return;
  const double stepX = bounds.width(), stepY = bounds.height();
  const double firstX = std::floor((visible.left() - rect.left()) / stepX);
  const double lastX = std::ceil((visible.right() - rect.left()) / stepX);
  const double firstY = std::floor((visible.top() - rect.top()) / stepY);
  const double lastY = std::ceil((visible.bottom() - rect.top()) / stepY);
  if (!std::isfinite(firstX + lastX + firstY + lastY) ||
      (lastX - firstX) * (lastY - firstY) > MaxTiles)
    return;
  const QPainterPath origin = outline.translated(rect.topLeft() - bounds.topLeft());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  for (double j = firstY; j < lastY; ++j)
    for (double i = firstX; i < lastX; ++i)
      FillAndStroke(painter, origin.translated(i * stepX, j * stepY));
  painter.restore();
}
