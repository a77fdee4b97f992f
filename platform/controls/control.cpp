/*
 * Keeps a tree of controls laid out: a geometry change is sanitised, stored and passed on to the
 * children, then to the parent. SetBounds takes changes from outside and records them as the
 * child's design, while Layout writes its children's fields directly and leaves that design alone.
 * Layout works on one shrinking area, from which edge children cut strips before the others are
 * placed in the rest. The FRealigning flag of each control stops a pass from re-entering itself,
 * and nothing is laid out while loading until Loaded runs. At the end, a scope object detaches a
 * control from its alignment for a while and puts it back.
 */
#include "platform/controls/control.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/sysutils.h"

namespace {

// Geometry is kept within these bounds, so that layout arithmetic never overflows into
// infinities or NaN whatever a drawing says.
constexpr float MaxCoordinate = 1e9f;

float SaneCoordinate(float v) {
  // NaN has to be caught first, because std::clamp would hand it back unchanged; infinities end up
  // at plus or minus MaxCoordinate.
  if (std::isnan(v)) return 0;
  return std::clamp(v, -MaxCoordinate, MaxCoordinate);
}

float SaneSize(float v) {
  if (std::isnan(v) || v < 0) return 0;
  return std::min(v, MaxCoordinate);
}

float SaneDistance(float v) {
  // Negative distances pass through, so a negative margin lets a child reach beyond the area.
  return std::isfinite(v) ? v : 0.f;
}

// A scale factor as layout uses it to turn a control's size into its extent in the parent.
double LayoutScale(float s) {
  // Zero, negative and non-finite scales count as 1, so place can divide by the result.
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

}  // namespace

void TBounds::Set(float& field, float value) {
  if (field == value) return;
  field = value;
  if (OnChange) OnChange();
}

void TBounds::SetBounds(float left, float top, float right, float bottom) {
  // All four sides change under a single OnChange, so the layout runs once instead of once per
  // side.
  if (FLeft == left && FTop == top && FRight == right && FBottom == bottom) return;
  FLeft = left;
  FTop = top;
  FRight = right;
  FBottom = bottom;
  if (OnChange) OnChange();
}

QRectF TBounds::Shrink(const QRectF& rect) const {
  const double l = SaneDistance(FLeft), t = SaneDistance(FTop), r = SaneDistance(FRight),
               b = SaneDistance(FBottom);
  // The size stops at zero but the corner still moves: a rect 100 wide at 0 with left 70 and right
  // 40 becomes x 70, width 0.
  return {rect.left() + l, rect.top() + t, std::max(0.0, rect.width() - l - r),
          std::max(0.0, rect.height() - t - b)};
}

float TControlSize::Width() const {
  return FControl.FWidth;
}

float TControlSize::Height() const {
  return FControl.FHeight;
}

void TControlSize::SetWidth(float width) {
  // Cleared here as well as in SetBounds, which leaves the flag alone when the new width equals
  // the current one.
  FPlatformDefault = false;
  FControl.SetWidth(width);
}

void TControlSize::SetHeight(float height) {
  FPlatformDefault = false;
  FControl.SetHeight(height);
}

void TControlSize::SetPlatformDefault(bool value) {
  if (FPlatformDefault == value) return;
  // The flag is set after this call, because SetBounds turns it off whenever the default size
  // differs from the current one.
  if (value) FControl.ApplyDefaultSize();
  FPlatformDefault = value;
}

TControl::TControl(TComponent* owner) : TFmxObject(owner) {
  // A move from outside becomes the new design before the parent lays out, otherwise a Scale child
  // would jump back to its old place. Scale changes below leave the design alone, since it holds
  // unscaled sizes. Margins concern the parent's layout, padding the control's own children.
  FPosition.OnChange = [this] {
    RememberDesign();
    ParentRealign();
  };
  FScale.OnChange = [this] { ParentRealign(); };
  FMargins.OnChange = [this] { ParentRealign(); };
  FPadding.OnChange = [this] { Realign(); };
}

TControl::~TControl() = default;

void TControl::ApplyDefaultSize() {
  const QSizeF d = DefaultSize();
  SetBounds(FPosition.X(), FPosition.Y(), static_cast<float>(d.width()),
            static_cast<float>(d.height()));
}

QRectF TControl::ParentedRect() const {
  // Scale stretches the extent but not the position: width 50 at x 10 with scale 2 covers 10 to
  // 110.
  return {FPosition.X(), FPosition.Y(), FWidth * LayoutScale(FScale.X()),
          FHeight * LayoutScale(FScale.Y())};
}

void TControl::SetBounds(float x, float y, float width, float height) {
  // Values are cleaned before they are compared, so a repeated NaN does not count as a change each
  // time.
  x = SaneCoordinate(x);
  y = SaneCoordinate(y);
  width = SaneSize(width);
  height = SaneSize(height);
  const QSizeF previousLayout = LayoutSize();
  const bool moved = x != FPosition.FX || y != FPosition.FY;
  const bool resized = width != FWidth || height != FHeight;
  // The fields are written directly, so Position's OnChange does not start a parent layout while
  // the size is still the old one.
  FPosition.FX = x;
  FPosition.FY = y;
  FWidth = width;
  FHeight = height;
  // Must come before ParentRealign, which computes Scale and Fit children from the design recorded
  // here.
  if (moved || resized) RememberDesign();
  if (resized) {
    FSize.FPlatformDefault = false;
    // Children depend on LayoutSize, so they are laid out again only if that changed, and before
    // Resize, so that OnResize sees them in place.
    if (LayoutSize() != previousLayout) Realign();
    Resize();
  }
  if (moved || resized) ParentRealign();
}

void TControl::RememberDesign() {
  auto* parent = dynamic_cast<TControl*>(Parent());
  FLayoutMemory.Valid = true;
  FLayoutMemory.Design = QRectF(FPosition.FX, FPosition.FY, FWidth, FHeight);
  // The parent's size is kept with the geometry as the base of later Scale ratios.
  FLayoutMemory.ParentReference = parent ? parent->LayoutSize() : QSizeF();
}

void TControl::Loaded() {
  // The base call goes first, since Realign does nothing while Loading() holds.
  TFmxObject::Loaded();
  Realign();
}

void TControl::SetAlign(TAlignLayout align) {
  if (FAlign == align) return;
  FAlign = align;
  RememberDesign();
  // ParentRealign would not do here: it returns for None, yet siblings must take up the space of a
  // control that has just become unaligned.
  if (auto* p = dynamic_cast<TControl*>(Parent())) p->Realign();
}

void TControl::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  ParentRealign();
}

void TControl::ParentRealign() {
  if (FAlign == TAlignLayout::None) return;
  auto* p = dynamic_cast<TControl*>(Parent());
  // A request made while the parent is placing its children is dropped, not queued.
  if (p && !p->FRealigning) p->Realign();
}

int TControl::ControlsCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TControl*>(Children(i))) ++n;
  return n;
}

TControl* TControl::Controls(int index) const {
  // The index counts controls only: with a control, another object and a control as children,
  // Controls(1) is the third child. A negative or too large index gives nullptr.
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Children(i)); c && index-- == 0) return c;
  return nullptr;
}

QRectF TControl::ContentRect() const {
  return FPadding.Shrink(QRectF(QPointF(), LayoutSize()));
}

void TControl::Realign() {
  if (Loading()) return;  // Loaded lays the children out once the whole tree is read
  Layout();
}

// Lays out the children: first the edges take their strips off the area (see below), then
// every other alignment is placed inside what is left.
void TControl::Layout() {
  // Placing a child can run an OnResize handler that changes a sibling and leads back here; the
  // running pass carries on instead.
  if (FRealigning) return;
  FRealigning = true;
  // Clears the flag on every way out, including the early return below and an exception from a
  // handler; a flag left set would block all later layouts.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{FRealigning};

  std::vector<TControl*> aligned;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Children(i));
        c && c->FVisible && c->FAlign != TAlignLayout::None)
      aligned.push_back(c);
  if (aligned.empty()) return;
  const QSizeF now = LayoutSize();

  // Places a child with the given extent in this control's coordinates; the child's own
  // size is the extent divided by its scale.
  auto place = [](TControl& c, double x, double y, double extentW, double extentH) {
    // An extent of 200 at scale 2 is stored as width 100, which extentW turns back into 200.
    const double sx = LayoutScale(c.FScale.X()), sy = LayoutScale(c.FScale.Y());
    const float w = SaneSize(static_cast<float>(std::max(0.0, extentW) / sx));
    const float h = SaneSize(static_cast<float>(std::max(0.0, extentH) / sy));
    const float fx = SaneCoordinate(static_cast<float>(x)),
                fy = SaneCoordinate(static_cast<float>(y));
    const QSizeF previousLayout = c.LayoutSize();
    const bool resized = w != c.FWidth || h != c.FHeight;
    // Bypasses SetBounds on purpose of the design: going through it would record each computed
    // place as a new design and ask this control to lay out again.
    c.FPosition.FX = fx;
    c.FPosition.FY = fy;
    c.FWidth = w;
    c.FHeight = h;
    if (resized) {
      c.FSize.FPlatformDefault = false;
      // The child has its own FRealigning flag, so the layout descends the tree from here.
      if (c.LayoutSize() != previousLayout) c.Realign();
      c.Resize();
    }
  };
  auto extentW = [](const TControl& c) { return c.FWidth * LayoutScale(c.FScale.X()); };
  auto extentH = [](const TControl& c) { return c.FHeight * LayoutScale(c.FScale.Y()); };
  auto current = [](const TControl& c) {
    return QRectF(c.FPosition.FX, c.FPosition.FY, c.FWidth, c.FHeight);
  };
  // The geometry a child was last given from outside this layout is its design (see
  // RememberDesign); Scale and Fit children are always computed from it, so that repeated
  // resizing never accumulates rounding.
  auto design = [&](TControl& c) -> TLayoutMemory& {
    TLayoutMemory& m = c.FLayoutMemory;
    if (!m.Valid) {
      m.Valid = true;
      m.Design = current(c);
      // With the present size as reference, the first Scale pass has ratio 1 and leaves the child
      // where it is.
      m.ParentReference = now;
    }
    return m;
  };

  QRectF area = ContentRect();
  const auto margins = [](TControl& c) {
    return std::array<double, 4>{SaneDistance(c.FMargins.Left()), SaneDistance(c.FMargins.Top()),
                                 SaneDistance(c.FMargins.Right()),
                                 SaneDistance(c.FMargins.Bottom())};
  };

  auto alignEdge = [&](TControl& c, TAlignLayout edge) {
    const auto [ml, mt, mr, mb] = margins(c);
    switch (edge) {
      case TAlignLayout::Top: {
        const double h = extentH(c);
        // In an area 200 wide from 0,0, a child 20 high with margins of 5 goes to 5,5 with width
        // 190, and the area then starts at 30.
        place(c, area.left() + ml, area.top() + mt, area.width() - ml - mr, h);
        // The limit keeps the area from turning inside out. Once it is used up, further children
        // keep their thickness and start from the exhausted edge.
        area.setTop(std::min(area.bottom(), area.top() + h + mt + mb));
        break;
      }
      case TAlignLayout::Bottom: {
        const double h = extentH(c);
        place(c, area.left() + ml, area.bottom() - mb - h, area.width() - ml - mr, h);
        area.setBottom(std::max(area.top(), area.bottom() - h - mt - mb));
        break;
      }
      case TAlignLayout::Left: {
        const double w = extentW(c);
        place(c, area.left() + ml, area.top() + mt, w, area.height() - mt - mb);
        area.setLeft(std::min(area.right(), area.left() + w + ml + mr));
        break;
      }
      case TAlignLayout::Right: {
        const double w = extentW(c);
        // With the right edge at 200, width 30 and margins of 5, the child starts at 165 and the
        // area then ends at 160.
        place(c, area.right() - mr - w, area.top() + mt, w, area.height() - mt - mb);
        area.setRight(std::max(area.left(), area.right() - w - ml - mr));
        break;
      }
      default:
        break;
    }
  };

  // The edges take their strips kind by kind; controls of one kind stack in the order of
  // their current places (the nearest to the edge first), ties in child order, so that a
  // control moved past another changes places with it.
  auto edgeOf = [](TAlignLayout a) {
    switch (a) {
      case TAlignLayout::MostTop:
        return TAlignLayout::Top;
      case TAlignLayout::MostBottom:
        return TAlignLayout::Bottom;
      case TAlignLayout::MostLeft:
        return TAlignLayout::Left;
      case TAlignLayout::MostRight:
        return TAlignLayout::Right;
      default:
        return a;
    }
  };
  auto goesBefore = [&](const TControl& a, const TControl& b, TAlignLayout edge) {
    switch (edge) {
      case TAlignLayout::Top:
        return a.FPosition.FY < b.FPosition.FY;
      case TAlignLayout::Bottom:
        // Bottom and Right compare far edges: a control ending at 100 goes before one ending at
        // 80, whatever their heights.
        return a.FPosition.FY + extentH(a) > b.FPosition.FY + extentH(b);
      case TAlignLayout::Left:
        return a.FPosition.FX < b.FPosition.FX;
      default:
        return a.FPosition.FX + extentW(a) > b.FPosition.FX + extentW(b);
    }
  };
  // This order decides who owns the corners: Top spans the full width before Left gets its height,
  // while MostLeft runs before Top and so reaches past it.
  for (TAlignLayout kind : {TAlignLayout::MostTop, TAlignLayout::MostBottom, TAlignLayout::MostLeft,
                            TAlignLayout::MostRight, TAlignLayout::Top, TAlignLayout::Bottom,
                            TAlignLayout::Left, TAlignLayout::Right}) {
    std::vector<TControl*> stack;
    for (TControl* c : aligned)
      if (c->FAlign == kind) stack.push_back(c);
    const TAlignLayout edge = edgeOf(kind);
    std::stable_sort(stack.begin(), stack.end(),
                     [&](TControl* a, TControl* b) { return goesBefore(*a, *b, edge); });
    for (TControl* c : stack) alignEdge(*c, edge);
  }

  // Nothing here shrinks the area, so children of these kinds may overlap one another.
  for (TControl* c : aligned) {
    const auto [ml, mt, mr, mb] = margins(*c);
    const QRectF inner(area.left() + ml, area.top() + mt, std::max(0.0, area.width() - ml - mr),
                       std::max(0.0, area.height() - mt - mb));
    switch (c->FAlign) {
      case TAlignLayout::Client:
        place(*c, inner.left(), inner.top(), inner.width(), inner.height());
        break;
      case TAlignLayout::Contents: {
        // Contents ignores padding and the edge strips; its own margins still apply.
        const QRectF all(QPointF(), now);
        place(*c, all.left() + ml, all.top() + mt, all.width() - ml - mr, all.height() - mt - mb);
        break;
      }
      case TAlignLayout::Center: {
        const double w = extentW(*c), h = extentH(*c);
        // A child larger than the area sticks out evenly: width 140 in 100 starts 20 to the left.
        place(*c, inner.left() + (inner.width() - w) / 2, inner.top() + (inner.height() - h) / 2, w,
              h);
        break;
      }
      case TAlignLayout::VertCenter: {
        const double h = extentH(*c);
        place(*c, inner.left(), inner.top() + (inner.height() - h) / 2, inner.width(), h);
        break;
      }
      case TAlignLayout::HorzCenter: {
        const double w = extentW(*c);
        place(*c, inner.left() + (inner.width() - w) / 2, inner.top(), w, inner.height());
        break;
      }
      case TAlignLayout::Horizontal:
        place(*c, inner.left(), c->FPosition.FY, inner.width(), extentH(*c));
        break;
      case TAlignLayout::Vertical:
        place(*c, c->FPosition.FX, inner.top(), extentW(*c), inner.height());
        break;
      case TAlignLayout::Fit:
      case TAlignLayout::FitLeft:
      case TAlignLayout::FitRight: {
        // The current size would not serve: once the area had shrunk to nothing, the proportions
        // would be lost.
        const TLayoutMemory& m = design(*c);
        const double dw = m.Design.width() * LayoutScale(c->FScale.X());
        const double dh = m.Design.height() * LayoutScale(c->FScale.Y());
        double w = 0, h = 0;
        if (dw > 0 && dh > 0) {
          // Cross-multiplying compares the proportions without dividing. A 40x20 design in a
          // 300x100 area gives 6000 >= 4000, so h is 100 and w is 200; x is then 50 for Fit, 0 for
          // FitLeft and 100 for FitRight.
          if (inner.width() * dh >= inner.height() * dw) {  // the area is wider than the child
            h = inner.height();
            w = h * dw / dh;
          } else {
            w = inner.width();
            h = w * dh / dw;
          }
        }
        double x = inner.left() + (inner.width() - w) / 2;
        if (c->FAlign == TAlignLayout::FitLeft) x = inner.left();
        if (c->FAlign == TAlignLayout::FitRight) x = inner.right() - w;
        place(*c, x, inner.top() + (inner.height() - h) / 2, w, h);
        break;
      }
      case TAlignLayout::Scale: {
        TLayoutMemory& m = design(*c);
        QRectF g = current(*c);
        // Each axis is the design times the ratio of this control's size now to its size
        // when the design was taken: the product of every resize's new-over-previous ratio,
        // without the drift of multiplying step by step. A design taken while that size
        // was 0 is not scaled: it holds from the present size on. A child that only this
        // layout squeezed to nothing gets its place back when the size returns.
        auto axis = [](double& designPos, double& designLen, double& reference, double now,
                       double& pos, double& len) {
          // If the present size is 0 too, the reference stays 0 and the next layout takes the
          // design afresh.
          if (reference == 0) {
            designPos = pos;
            designLen = len;
            reference = now;
            return;
          }
          // A design at 20 with length 50, taken at parent size 200, becomes 30 and 75 at 300. At
          // size 0 both become 0 while the design keeps its values.
          pos = designPos * now / reference;
          len = designLen * now / reference;
        };
        double dx = m.Design.x(), dwid = m.Design.width(), dy = m.Design.y(),
               dhei = m.Design.height();
        double rw = m.ParentReference.width(), rh = m.ParentReference.height();
        double x = g.x(), w = g.width(), y = g.y(), h = g.height();
        axis(dx, dwid, rw, now.width(), x, w);
        axis(dy, dhei, rh, now.height(), y, h);
        // The axes are handled apart, so one may have been rebased while the other was scaled;
        // both are written back.
        m.Design = QRectF(dx, dy, dwid, dhei);
        m.ParentReference = QSizeF(rw, rh);
        // The design is unscaled and place divides by the scale, so it is multiplied in first.
        place(*c, x, y, w * LayoutScale(c->FScale.X()), h * LayoutScale(c->FScale.Y()));
        break;
      }
      default:
        break;
    }
  }
}

void TControl::Resize() {
  // An override has to call this version for OnResize to fire.
  if (OnResize) OnResize(*this);
}

void TControl::DoAddObject(TFmxObject* child) {
  TFmxObject::DoAddObject(child);
  // Takes the geometry on arrival as the design, so Scale ratios start from this parent's size.
  if (auto* c = dynamic_cast<TControl*>(child)) c->RememberDesign();
  Realign();
}

void TControl::DoRemoveObject(TFmxObject* child) {
  TFmxObject::DoRemoveObject(child);
  Realign();
}

// The control must outlive this object, whose destructor uses the pointer again; null makes both
// ends do nothing. Alignment, width and height are saved, position is not.
TControlRestore::TControlRestore(TControl* control) : FControl(control) {
  if (!FControl) return;
  FAlign = control->Align();
  FWidth = control->Width();
  FHeight = control->Height();
  // Unaligned, the parent no longer sizes the control while it is drawn at each size.
  control->SetAlign(TAlignLayout::None);
}

TControlRestore::~TControlRestore() {
  if (!FControl) return;
  // With the alignment back first, each size change below makes the parent lay out again and have
  // the last word: a Top control keeps the saved height, a Client control fills the area.
  FControl->SetAlign(FAlign);
  FControl->SetWidth(FWidth);
  FControl->SetHeight(FHeight);
}
