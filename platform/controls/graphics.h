#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/collection.h"
#include "platform/core/object.h"
#include "platform/picture/bitmap.h"

class QBrush;
class QPen;

// A colour as 0xAARRGGBB (straight alpha in the top byte).
using TAlphaColor = uint32_t;

namespace TAlphaColors {
constexpr TAlphaColor Null = 0x00000000;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Whitesmoke = 0xFFF5F5F5;
}  // namespace TAlphaColors

// A point in logical units (Position, Scale, gradient ends).
class TPosition : public TPersistent {
 public:
  TPosition() = default;
  TPosition(float x, float y) : FX(x), FY(y) {}
  QString ClassName() const override { return QStringLiteral("TPosition"); }
  float X() const { return FX; }
  float Y() const { return FY; }
  void SetX(float x) { SetPoint({x, FY}); }
  void SetY(float y) { SetPoint({FX, y}); }
  QPointF Point() const { return {FX, FY}; }
  void SetPoint(QPointF p);
  std::function<void()> OnChange;

 private:
  float FX = 0, FY = 0;
  friend class TControl;
};

enum class TBrushKind : uint8_t { None, Solid, Gradient, Bitmap, Resource };
enum class TGradientStyle : uint8_t { Linear, Radial };

// One colour stop of a gradient; Offset runs from 0 (start) to 1 (stop).
class TGradientPoint : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  QString ClassName() const override { return QStringLiteral("TGradientPoint"); }
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor color);
  float Offset() const { return FOffset; }
  void SetOffset(float offset);

 private:
  TAlphaColor FColor = TAlphaColors::Black;
  float FOffset = 0;
};

class TGradientPoints : public TCollection {
 public:
  QString ClassName() const override { return QStringLiteral("TGradientPoints"); }
  TGradientPoint& Points(int index) const { return static_cast<TGradientPoint&>(*Items(index)); }
  TGradientPoint& AddPoint(TAlphaColor color, float offset);

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() override;
};

// A colour ramp. Start and stop positions are relative to the filled rectangle (0..1 on
// each axis); a radial gradient is centred in the rectangle and reaches its edges.
class TGradient : public TPersistent {
 public:
  TGradient();  // black at 0 to white at 1, top to bottom
  QString ClassName() const override { return QStringLiteral("TGradient"); }
  TGradientPoints& Points() { return FPoints; }
  const TGradientPoints& Points() const { return FPoints; }
  TGradientStyle Style() const { return FStyle; }
  void SetStyle(TGradientStyle style);
  TPosition& StartPosition() { return FStartPosition; }
  const TPosition& StartPosition() const { return FStartPosition; }
  TPosition& StopPosition() { return FStopPosition; }
  const TPosition& StopPosition() const { return FStopPosition; }

  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  TGradientPoints FPoints;
  TGradientStyle FStyle = TGradientStyle::Linear;
  TPosition FStartPosition{0, 0}, FStopPosition{0, 1};
};

// How a brush's picture covers the area: repeated from its top-left corner at its own
// size, once at its own size, or stretched over the area's bounds.
enum class TBrushWrapMode : uint8_t { Tile, TileOriginal, TileStretch };

// The picture of a brush of kind Bitmap.
class TBrushBitmap : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TBrushBitmap"); }
  TBitmap& Bitmap() { return FBitmap; }
  const TBitmap& Bitmap() const { return FBitmap; }
  TBrushWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TBrushWrapMode value) { FWrapMode = value; }

 private:
  TBitmap FBitmap;
  TBrushWrapMode FWrapMode = TBrushWrapMode::Tile;
};

// How an area is filled.
class TBrush : public TPersistent {
 public:
  TBrush(TBrushKind kind, TAlphaColor color);
  QString ClassName() const override { return QStringLiteral("TBrush"); }
  TBrushKind Kind() const { return FKind; }
  void SetKind(TBrushKind kind);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor color);
  TGradient& Gradient() { return FGradient; }
  const TGradient& Gradient() const { return FGradient; }
  TBrushBitmap& Bitmap() { return FBitmap; }
  const TBrushBitmap& Bitmap() const { return FBitmap; }

  // The Qt brush for an area whose bounds are rect; Qt::NoBrush when nothing is painted
  // (kind None or Resource, which a drawing cannot fill with, or Bitmap without a picture).
  // A bitmap brush repeats its picture; TileOriginal is left to the painter to clip to
  // one copy (OriginalPictureRect).
  QBrush ToQBrush(const QRectF& rect) const;
  bool IsVisible() const;

  std::function<void()> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }

 private:
  TBrushKind FKind;
  TAlphaColor FColor;
  TGradient FGradient;
  TBrushBitmap FBitmap;
};

// The outline with every curve replaced by straight segments that stay within tolerance
// of it, in the outline's own units; same fill rule. A curve is cut into at most
// MaxCurveSegments segments.
QPainterPath Flattened(const QPainterPath& outline, double tolerance);
constexpr int MaxCurveSegments = 4096;

// Where the one copy of a TileOriginal picture lies in an area whose bounds are rect.
QRectF OriginalPictureRect(const TBrush& brush, const QRectF& rect);

enum class TStrokeCap : uint8_t { Flat, Round };
enum class TStrokeJoin : uint8_t { Miter, Round, Bevel };
enum class TStrokeDash : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

// How an outline is drawn.
class TStrokeBrush : public TBrush {
 public:
  TStrokeBrush(TBrushKind kind, TAlphaColor color) : TBrush(kind, color) {}
  QString ClassName() const override { return QStringLiteral("TStrokeBrush"); }
  float Thickness() const { return FThickness; }
  void SetThickness(float thickness);
  TStrokeCap Cap() const { return FCap; }
  void SetCap(TStrokeCap cap);
  TStrokeJoin Join() const { return FJoin; }
  void SetJoin(TStrokeJoin join);
  TStrokeDash Dash() const { return FDash; }
  void SetDash(TStrokeDash dash);
  // Dash lengths for TStrokeDash::Custom, in multiples of the thickness.
  const std::vector<float>& CustomDash() const { return FCustomDash; }
  void SetCustomDash(std::vector<float> dash);

  // The thickness that is actually drawn: 0 for a stroke that paints nothing or a
  // thickness that is not a finite positive number.
  float DrawnThickness() const;
  // The Qt pen for an outline whose bounds are rect; Qt::NoPen when nothing is drawn.
  QPen ToQPen(const QRectF& rect) const;

 private:
  float FThickness = 1;
  TStrokeCap FCap = TStrokeCap::Flat;
  TStrokeJoin FJoin = TStrokeJoin::Miter;
  TStrokeDash FDash = TStrokeDash::Solid;
  std::vector<float> FCustomDash;
};

enum class TPathPointKind : uint8_t { MoveTo, LineTo, CurveTo, Close };

// An outline as a list of points: MoveTo starts a figure, LineTo draws a line, three
// consecutive CurveTo points make one cubic segment (two control points, then the end
// point), Close closes the figure (its point is the figure's start).
class TPathData : public TPersistent {
 public:
  struct TPathPoint {
    TPathPointKind Kind;
    QPointF Point;
    bool operator==(const TPathPoint&) const = default;
  };

  QString ClassName() const override { return QStringLiteral("TPathData"); }
  const std::vector<TPathPoint>& Points() const { return FPoints; }
  void SetPoints(std::vector<TPathPoint> points);
  int Count() const { return static_cast<int>(FPoints.size()); }
  bool IsEmpty() const { return FPoints.empty(); }
  void Clear() { SetPoints({}); }

  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void CurveTo(QPointF c1, QPointF c2, QPointF end);
  void ClosePath();

  // The outline as a Qt path. Points that are not finite are left out, and so is a
  // CurveTo run cut short (fewer than three records), which ends as a line.
  QPainterPath ToQPainterPath() const;
  // The box that WrapMode places the outline by: every stored point but Close records,
  // so a MoveTo that starts no figure and the control points of curves count too. Drawings
  // pin their frame with such points. Null when no point is finite.
  QRectF GetBounds() const;

  std::function<void()> OnChange;

 private:
  std::vector<TPathPoint> FPoints;
};
