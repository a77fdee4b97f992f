#pragma once

#include "platform/controls/control.h"
#include "platform/controls/graphics.h"

// A control that draws an outline filled with Fill and edged with Stroke.
class TShape : public TControl {
 public:
  explicit TShape(TComponent* owner = nullptr);
  QString ClassName() const override { return QStringLiteral("TShape"); }
  TBrush& Fill() { return FFill; }
  const TBrush& Fill() const { return FFill; }
  TStrokeBrush& Stroke() { return FStroke; }
  const TStrokeBrush& Stroke() const { return FStroke; }

 protected:
  // The local rectangle shrunk by half the drawn stroke thickness, so that the stroke
  // stays inside the control.
  QRectF ShapeRect() const;
  // Fills and strokes an outline given in local coordinates.
  void FillAndStroke(QPainter& painter, const QPainterPath& outline) const;
  void FillPath(QPainter& painter, const QPainterPath& outline) const;
  // thickness overrides the stroke's own when it is not negative.
  void StrokePath(QPainter& painter, const QPainterPath& outline, double thickness = -1) const;

 private:
  TBrush FFill{TBrushKind::Solid, 0xFFE0E0E0};
  TStrokeBrush FStroke{TBrushKind::Solid, TAlphaColors::Black};
};

enum class TCorner : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
using TCorners = uint32_t;
constexpr TCorners AllCorners = 0xF;
enum class TCornerType : uint8_t { Round, Bevel, InnerRound, InnerLine };
enum class TSide : uint8_t { Top, Left, Bottom, Right };
using TSides = uint32_t;
constexpr TSides AllSides = 0xF;

class TRectangle : public TShape {
 public:
  explicit TRectangle(TComponent* owner = nullptr) : TShape(owner) {}
  QString ClassName() const override { return QStringLiteral("TRectangle"); }
  float XRadius() const { return FXRadius; }
  void SetXRadius(float value) { FXRadius = value; }
  float YRadius() const { return FYRadius; }
  void SetYRadius(float value) { FYRadius = value; }
  TCorners Corners() const { return FCorners; }
  void SetCorners(TCorners value) { FCorners = value & AllCorners; }
  TCornerType CornerType() const { return FCornerType; }
  void SetCornerType(TCornerType value) { FCornerType = value; }
  TSides Sides() const { return FSides; }
  void SetSides(TSides value) { FSides = value & AllSides; }

  // The outline of a rectangle with these corners (radii clamped to half the sides).
  static QPainterPath RoundedOutline(const QRectF& rect, float xRadius, float yRadius,
                                     TCorners corners, TCornerType type);

 protected:
  void Paint(QPainter& painter) override;

 private:
  float FXRadius = 0, FYRadius = 0;
  TCorners FCorners = AllCorners;
  TCornerType FCornerType = TCornerType::Round;
  TSides FSides = AllSides;
};

// A rectangle whose chosen corners are rounded by half its shorter side.
class TRoundRect : public TShape {
 public:
  explicit TRoundRect(TComponent* owner = nullptr) : TShape(owner) {}
  QString ClassName() const override { return QStringLiteral("TRoundRect"); }
  TCorners Corners() const { return FCorners; }
  void SetCorners(TCorners value) { FCorners = value & AllCorners; }

 protected:
  void Paint(QPainter& painter) override;

 private:
  TCorners FCorners = AllCorners;
};

class TEllipse : public TShape {
 public:
  explicit TEllipse(TComponent* owner = nullptr) : TShape(owner) {}
  QString ClassName() const override { return QStringLiteral("TEllipse"); }

 protected:
  void Paint(QPainter& painter) override;
};

// A circle of the shorter side, centred in the control.
class TCircle : public TEllipse {
 public:
  explicit TCircle(TComponent* owner = nullptr) : TEllipse(owner) {}
  QString ClassName() const override { return QStringLiteral("TCircle"); }

 protected:
  void Paint(QPainter& painter) override;
};

// A slice of the ellipse from StartAngle to EndAngle (degrees, clockwise from the right).
class TPie : public TEllipse {
 public:
  explicit TPie(TComponent* owner = nullptr) : TEllipse(owner) {}
  QString ClassName() const override { return QStringLiteral("TPie"); }
  float StartAngle() const { return FStartAngle; }
  void SetStartAngle(float value) { FStartAngle = value; }
  float EndAngle() const { return FEndAngle; }
  void SetEndAngle(float value) { FEndAngle = value; }

 protected:
  void Paint(QPainter& painter) override;
  // The outline of the slice (or of the arc alone).
  QPainterPath Outline(bool slice) const;

 private:
  float FStartAngle = 0, FEndAngle = -90;
};

// The curved edge of a pie only, drawn with the stroke.
class TArc : public TPie {
 public:
  explicit TArc(TComponent* owner = nullptr) : TPie(owner) {}
  QString ClassName() const override { return QStringLiteral("TArc"); }

 protected:
  void Paint(QPainter& painter) override;
};

enum class TLineType : uint8_t { Diagonal, Top, Left, Bottom, Right };
// Where the stroke lies against the edge that a line runs along:
//   Boundary: centred on it, half outside the control;
//   Inner: inside, touching it;
//   InnerWithin: inside, and never thicker than the control.
enum class TLineLocation : uint8_t { Boundary, Inner, InnerWithin };

// A line drawn with the stroke: corner to corner, or along one edge.
class TLine : public TShape {
 public:
  explicit TLine(TComponent* owner = nullptr) : TShape(owner) {}
  QString ClassName() const override { return QStringLiteral("TLine"); }
  TLineType LineType() const { return FLineType; }
  void SetLineType(TLineType value) { FLineType = value; }
  TLineLocation LineLocation() const { return FLineLocation; }
  void SetLineLocation(TLineLocation value) { FLineLocation = value; }
  // Ends the line half a stroke short at both ends, so that its caps stay inside.
  bool ShortenLine() const { return FShortenLine; }
  void SetShortenLine(bool value) { FShortenLine = value; }

 protected:
  void Paint(QPainter& painter) override;

 private:
  TLineType FLineType = TLineType::Diagonal;
  TLineLocation FLineLocation = TLineLocation::Boundary;
  bool FShortenLine = false;
};

// How a path's outline is placed in the shape's rectangle.
//   Original: as written, in the control's coordinates;
//   Fit: scaled uniformly to the largest size inside the rectangle, centred;
//   Stretch: scaled on each axis to fill the rectangle;
//   Tile: as written, repeated across the rectangle.
enum class TPathWrapMode : uint8_t { Original, Fit, Stretch, Tile };

class TPath : public TShape {
 public:
  explicit TPath(TComponent* owner = nullptr) : TShape(owner) {}
  QString ClassName() const override { return QStringLiteral("TPath"); }
  TPathData& Data() { return FData; }
  const TPathData& Data() const { return FData; }
  TPathWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TPathWrapMode value) { FWrapMode = value; }

  // The outline placed as WrapMode says, in local coordinates (Tile: one tile).
  QPainterPath PlacedOutline() const;

 protected:
  void Paint(QPainter& painter) override;

 private:
  TPathData FData;
  TPathWrapMode FWrapMode = TPathWrapMode::Stretch;
};
