#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls/graphics.h"
#include "platform/core/component.h"
#include "platform/picture/bitmap.h"

class QPainter;
class TControl;

// How a control is placed in its parent. The order is the stored order of the values.
enum class TAlignLayout : uint8_t {
  None,
  Top,
  Left,
  Right,
  Bottom,
  MostTop,
  MostBottom,
  MostLeft,
  MostRight,
  Client,  // 9
  Contents,
  Center,  // 11
  VertCenter,
  HorzCenter,
  Horizontal,
  Vertical,
  Scale,
  Fit,
  FitLeft,
  FitRight
};

// A control's size, always the control's actual width and height. PlatformDefault is true
// while that size is the class's default size: any change of size turns it off, and
// turning it on gives the control its default size again.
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
  friend class TControl;
  TControl& FControl;
  bool FPlatformDefault = true;
};

// Four edge distances (Margins, Padding).
class TBounds : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TBounds"); }
  float Left() const { return FLeft; }
  float Top() const { return FTop; }
  float Right() const { return FRight; }
  float Bottom() const { return FBottom; }
  void SetLeft(float value) { Set(FLeft, value); }
  void SetTop(float value) { Set(FTop, value); }
  void SetRight(float value) { Set(FRight, value); }
  void SetBottom(float value) { Set(FBottom, value); }
  void SetBounds(float left, float top, float right, float bottom);
  // rect shrunk by the four distances (never to a negative size).
  QRectF Shrink(const QRectF& rect) const;
  std::function<void()> OnChange;

 private:
  void Set(float& field, float value);
  float FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

// The touch gestures a control answers to; a still picture shows none.
class TTouchManager : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TTouchManager"); }
  uint32_t InteractiveGestures() const { return FInteractiveGestures; }
  void SetInteractiveGestures(uint32_t value) { FInteractiveGestures = value; }

 private:
  uint32_t FInteractiveGestures = 0;
};

// A visual object with a place, a size and an alignment in its parent. Painting and layout
// are separate: Realign works out the children's geometry, PaintTo only draws.
class TControl : public TFmxObject {
 public:
  explicit TControl(TComponent* owner = nullptr);
  ~TControl() override;
  QString ClassName() const override { return QStringLiteral("TControl"); }

  TPosition& Position() { return FPosition; }
  const TPosition& Position() const { return FPosition; }
  TControlSize& Size() { return FSize; }
  const TControlSize& Size() const { return FSize; }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float width) { SetBounds(FPosition.X(), FPosition.Y(), width, FHeight); }
  void SetHeight(float height) { SetBounds(FPosition.X(), FPosition.Y(), FWidth, height); }
  // The one place where geometry changes; a change of size realigns the children and
  // calls Resize. A size that is negative or not a number becomes 0.
  virtual void SetBounds(float x, float y, float width, float height);
  QRectF LocalRect() const { return {0, 0, FWidth, FHeight}; }
  // The control's place in its parent's coordinates: position and size times scale.
  QRectF ParentedRect() const;

  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout align);

  TBounds& Margins() { return FMargins; }
  const TBounds& Margins() const { return FMargins; }
  TBounds& Padding() { return FPadding; }
  const TBounds& Padding() const { return FPadding; }

  // Scale factors applied to the control and its content, about its top-left corner.
  TPosition& Scale() { return FScale; }
  const TPosition& Scale() const { return FScale; }
  // Degrees, clockwise, about RotationCenter.
  float RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(float angle) { FRotationAngle = angle; }
  // The point that the rotation turns about, as a fraction of the control's size.
  TPosition& RotationCenter() { return FRotationCenter; }
  const TPosition& RotationCenter() const { return FRotationCenter; }
  // 0 (invisible) to 1 (opaque); the control and its children are composed first and then
  // blended as one layer.
  float Opacity() const { return FOpacity; }
  void SetOpacity(float opacity) { FOpacity = opacity; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool value) { FHitTest = value; }
  // Only a form designer uses this; nothing changes at run time.
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }
  bool ClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool value) { FClipChildren = value; }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value) { FTabOrder = value; }

  // What the platform writes for a control that a still picture does not show (focus,
  // hints, dragging, the mouse cursor, touch and gestures, anchoring to a resized form,
  // tags): kept as read, never drawn.
  struct TInteraction {
    uint32_t Anchors = 0x3;  // a set of TAnchorKind: left and top
    bool CanFocus = false, CanParentFocus = false, TabStop = true;
    bool ShowHint = false, ParentShowHint = true, EnableDragHighlight = true;
    int Cursor = 0, DragMode = 0, Tag = 0;
    float DisabledOpacity = 0.6f;
    QString Hint, StyleName;
    TBounds TouchTargetExpansion;
    TTouchManager Touch;
  };
  TInteraction& Interaction() { return FInteraction; }
  const TInteraction& Interaction() const { return FInteraction; }

  // The control's class default size, which it has while Size.PlatformDefault is true.
  virtual QSizeF DefaultSize() const { return {50, 50}; }

  int ControlsCount() const;
  // The index-th child that is a control (children of other kinds are skipped).
  TControl* Controls(int index) const;

  // Paints this control and everything inside it as on screen, onto a new fully
  // transparent bitmap of Width x Height pixels (rounded), antialiased, one pixel per unit
  // whatever the display scale. A bitmap of more than MaxScreenshotPixels pixels, or with a
  // side above MaxScreenshotSide, raises EOutOfMemory "Out of memory" instead of taking
  // unbounded memory.
  std::unique_ptr<TBitmap> MakeScreenshot();
  // The same picture, but only the pixels of area (in the full screenshot's coordinates):
  // a new area.width() x area.height() bitmap, transparent where area leaves the control.
  std::unique_ptr<TBitmap> MakeScreenshot(const QRect& area);
  static constexpr qint64 MaxScreenshotPixels = qint64(1) << 26;
  static constexpr int MaxScreenshotSide = 32767;

  // Draws the control and its children in the painter's current coordinates, where the
  // control's own top-left corner is the origin. The painter's transform may carry a
  // device pixel ratio; everything is drawn as vectors at the device's resolution.
  void PaintTo(QPainter& painter);

  // Lays the children out again as their alignments say; deferred while loading.
  virtual void Realign();
  // Loading has ended: the children are laid out for the first time.
  void Loaded() override;

  std::function<void(TControl&)> OnResize;

 protected:
  // Draws the control's own content (not its children), in local coordinates.
  virtual void Paint(QPainter&) {}
  // Draws the children; a control that transforms its content overrides this.
  virtual void PaintChildren(QPainter& painter);
  // The size that the children are laid out in: the control's own size, unless the control
  // scales its content.
  virtual QSizeF LayoutSize() const { return {FWidth, FHeight}; }
  // The area in which the children are laid out: LayoutSize less Padding.
  QRectF ContentRect() const;
  // Called after every change of size; fires OnResize.
  virtual void Resize();
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  // Realigns the parent when this control is aligned in it (after a change of place, size,
  // scale or alignment).
  void ParentRealign();
  // For constructors of classes with their own default size.
  void ApplyDefaultSize();

 private:
  friend class TControlSize;
  // The geometry a control was last given from outside its parent's layout (by code or
  // by the reader), and its parent's layout size at that moment. Scale and Fit children
  // are computed from it.
  struct TLayoutMemory {
    bool Valid = false;
    QRectF Design;
    QSizeF ParentReference;
  };
  void RememberDesign();
  void Layout();

  TPosition FPosition;
  TControlSize FSize{*this};
  TBounds FMargins, FPadding;
  TPosition FScale{1, 1};
  float FWidth = 50, FHeight = 50;
  TPosition FRotationCenter{0.5f, 0.5f};
  float FRotationAngle = 0, FOpacity = 1;
  TInteraction FInteraction;
  TAlignLayout FAlign = TAlignLayout::None;
  bool FVisible = true, FEnabled = true, FHitTest = true, FLocked = false, FClipChildren = false;
  int FTabOrder = -1;
  bool FRealigning = false;
  TLayoutMemory FLayoutMemory;
};

// Frees a control from its parent's layout while it is drawn at sizes of its own: unaligned as
// it is made, and put back with its alignment and size as found when it ends, on every path.
// None is held for no control.
class TControlRestore {
 public:
  explicit TControlRestore(TControl* control);
  ~TControlRestore();
  TControlRestore(const TControlRestore&) = delete;
  TControlRestore& operator=(const TControlRestore&) = delete;

 private:
  TControl* FControl;
  TAlignLayout FAlign = TAlignLayout::None;
  float FWidth = 0, FHeight = 0;
};
