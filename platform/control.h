#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/bitmap.h"
#include "platform/component.h"

class QPainter;
class TControl;

// How a control is placed in its parent. The order is the stored order of the values.
enum class TAlignLayout : uint8_t {
  None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight,
  Client,  // 9
  Contents,
  Center,  // 11
  VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft, FitRight
};

// A point in logical units (Position, Scale).
class TPosition : public TPersistent {
 public:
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

// A control's size. While PlatformDefault is true the control reports its class's default
// size; setting a side explicitly turns PlatformDefault off.
class TControlSize : public TPersistent {
 public:
  explicit TControlSize(TControl& control) : FControl(control) {}
  QString ClassName() const override { return QStringLiteral("TControlSize"); }
  float Width() const;
  float Height() const;
  void SetWidth(float width);
  void SetHeight(float height);
  bool PlatformDefault() const { return FPlatformDefault; }
  void SetPlatformDefault(bool value);

 private:
  TControl& FControl;
  bool FPlatformDefault = true;
};

// Four edge distances (Margins, Padding).
class TBounds : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TBounds"); }
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A visual object with a place, a size and an alignment in its parent. Painting and layout
// are separate: Realign works out the children's geometry, PaintTo only draws.
class TControl : public TFmxObject {
 public:
  explicit TControl(TComponent* owner = nullptr);
  ~TControl() override;
  QString ClassName() const override { return QStringLiteral("TControl"); }

  TPosition& Position() { return FPosition; }
  TControlSize& Size() { return FSize; }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float width) { SetBounds(FPosition.X(), FPosition.Y(), width, FHeight); }
  void SetHeight(float height) { SetBounds(FPosition.X(), FPosition.Y(), FWidth, height); }
  // The one place where geometry changes; a change of size realigns the children and
  // calls Resize.
  virtual void SetBounds(float x, float y, float width, float height);
  QRectF LocalRect() const { return {0, 0, FWidth, FHeight}; }

  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout align);

  TBounds& Margins() { return FMargins; }
  TBounds& Padding() { return FPadding; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);

  // The control's class default size, reported while Size.PlatformDefault is true.
  virtual QSizeF DefaultSize() const { return {50, 50}; }

  // Paints this control and everything inside it as on screen, onto a new fully
  // transparent bitmap of Width x Height pixels, antialiased.
  std::unique_ptr<TBitmap> MakeScreenshot();

  // Draws the control and its children in the painter's current coordinates, where the
  // control's own top-left corner is the origin.
  void PaintTo(QPainter& painter);

  // Lays the children out again as their alignments say.
  virtual void Realign();

  std::function<void(TControl&)> OnResize;

 protected:
  // Draws the control's own content (not its children), in local coordinates.
  virtual void Paint(QPainter&) {}
  // Called after every change of size; fires OnResize.
  virtual void Resize();
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;

 private:
  friend class TControlSize;
  TPosition FPosition;
  TControlSize FSize{*this};
  TBounds FMargins, FPadding;
  float FWidth = 50, FHeight = 50;
  TAlignLayout FAlign = TAlignLayout::None;
  bool FVisible = true;
};
