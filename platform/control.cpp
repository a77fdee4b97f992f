#include "platform/control.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/exception.h"
#include "platform/sysutils.h"

namespace {

// Geometry is kept within these bounds, so that layout arithmetic never overflows into
// infinities or NaN whatever a drawing says.
constexpr float MaxCoordinate = 1e9f;

float SaneCoordinate(float v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -MaxCoordinate, MaxCoordinate);
}

float SaneSize(float v) {
  if (std::isnan(v) || v < 0) return 0;
  return std::min(v, MaxCoordinate);
}

float SaneDistance(float v) {
  return std::isfinite(v) ? v : 0.f;
}

// A scale factor as layout uses it to turn a control's size into its extent in the parent.
double LayoutScale(float s) {
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

// Translucent controls inside translucent controls each hold a layer while their children
// paint; past this many pixels in all, a translucent control is drawn with plain painter
// opacity instead, so that deep nesting cannot take unbounded memory.
constexpr qint64 MaxLayerPixels = qint64(32) << 20;
// Pixels of the layers being painted into at the moment (one thread paints).
qint64 LiveLayerPixels = 0;

bool FiniteTransform(const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
    if (!std::isfinite(v) || std::abs(v) > 1e12) return false;
  return true;
}

}  // namespace

void TBounds::Set(float& field, float value) {
  if (field == value) return;
  field = value;
  if (OnChange) OnChange();
}

void TBounds::SetBounds(float left, float top, float right, float bottom) {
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
  FPlatformDefault = false;
  FControl.SetWidth(width);
}

void TControlSize::SetHeight(float height) {
  FPlatformDefault = false;
  FControl.SetHeight(height);
}

void TControlSize::SetPlatformDefault(bool value) {
  if (FPlatformDefault == value) return;
  if (value) FControl.ApplyDefaultSize();
  FPlatformDefault = value;
}

TControl::TControl(TComponent* owner) : TFmxObject(owner) {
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
  return {FPosition.X(), FPosition.Y(), FWidth * LayoutScale(FScale.X()),
          FHeight * LayoutScale(FScale.Y())};
}

void TControl::SetBounds(float x, float y, float width, float height) {
  x = SaneCoordinate(x);
  y = SaneCoordinate(y);
  width = SaneSize(width);
  height = SaneSize(height);
  const QSizeF previousLayout = LayoutSize();
  const bool moved = x != FPosition.FX || y != FPosition.FY;
  const bool resized = width != FWidth || height != FHeight;
  FPosition.FX = x;
  FPosition.FY = y;
  FWidth = width;
  FHeight = height;
  if (moved || resized) RememberDesign();
  if (resized) {
    FSize.FPlatformDefault = false;
    if (LayoutSize() != previousLayout) Realign();
    Resize();
  }
  if (moved || resized) ParentRealign();
}

void TControl::RememberDesign() {
  auto* parent = dynamic_cast<TControl*>(Parent());
  FLayoutMemory.Valid = true;
  FLayoutMemory.Design = QRectF(FPosition.FX, FPosition.FY, FWidth, FHeight);
  FLayoutMemory.ParentReference = parent ? parent->LayoutSize() : QSizeF();
}

void TControl::Loaded() {
  TFmxObject::Loaded();
  Realign();
}

void TControl::SetAlign(TAlignLayout align) {
  if (FAlign == align) return;
  FAlign = align;
  RememberDesign();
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
  if (p && !p->FRealigning) p->Realign();
}

int TControl::ControlsCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TControl*>(Children(i))) ++n;
  return n;
}

TControl* TControl::Controls(int index) const {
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
  if (FRealigning) return;
  FRealigning = true;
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
    const double sx = LayoutScale(c.FScale.X()), sy = LayoutScale(c.FScale.Y());
    const float w = SaneSize(static_cast<float>(std::max(0.0, extentW) / sx));
    const float h = SaneSize(static_cast<float>(std::max(0.0, extentH) / sy));
    const float fx = SaneCoordinate(static_cast<float>(x)),
                fy = SaneCoordinate(static_cast<float>(y));
    const QSizeF previousLayout = c.LayoutSize();
    const bool resized = w != c.FWidth || h != c.FHeight;
    c.FPosition.FX = fx;
    c.FPosition.FY = fy;
    c.FWidth = w;
    c.FHeight = h;
    if (resized) {
      c.FSize.FPlatformDefault = false;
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
        place(c, area.left() + ml, area.top() + mt, area.width() - ml - mr, h);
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
        return a.FPosition.FY + extentH(a) > b.FPosition.FY + extentH(b);
      case TAlignLayout::Left:
        return a.FPosition.FX < b.FPosition.FX;
      default:
        return a.FPosition.FX + extentW(a) > b.FPosition.FX + extentW(b);
    }
  };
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

  for (TControl* c : aligned) {
    const auto [ml, mt, mr, mb] = margins(*c);
    const QRectF inner(area.left() + ml, area.top() + mt, std::max(0.0, area.width() - ml - mr),
                       std::max(0.0, area.height() - mt - mb));
    switch (c->FAlign) {
      case TAlignLayout::Client:
        place(*c, inner.left(), inner.top(), inner.width(), inner.height());
        break;
      case TAlignLayout::Contents: {
        const QRectF all(QPointF(), now);
        place(*c, all.left() + ml, all.top() + mt, all.width() - ml - mr, all.height() - mt - mb);
        break;
      }
      case TAlignLayout::Center: {
        const double w = extentW(*c), h = extentH(*c);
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
        const TLayoutMemory& m = design(*c);
        const double dw = m.Design.width() * LayoutScale(c->FScale.X());
        const double dh = m.Design.height() * LayoutScale(c->FScale.Y());
        double w = 0, h = 0;
        if (dw > 0 && dh > 0) {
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
          if (reference == 0) {
            designPos = pos;
            designLen = len;
            reference = now;
            return;
          }
          pos = designPos * now / reference;
          len = designLen * now / reference;
        };
        double dx = m.Design.x(), dwid = m.Design.width(), dy = m.Design.y(),
               dhei = m.Design.height();
        double rw = m.ParentReference.width(), rh = m.ParentReference.height();
        double x = g.x(), w = g.width(), y = g.y(), h = g.height();
        axis(dx, dwid, rw, now.width(), x, w);
        axis(dy, dhei, rh, now.height(), y, h);
        m.Design = QRectF(dx, dy, dwid, dhei);
        m.ParentReference = QSizeF(rw, rh);
        place(*c, x, y, w * LayoutScale(c->FScale.X()), h * LayoutScale(c->FScale.Y()));
        break;
      }
      default:
        break;
    }
  }
}

void TControl::Resize() {
  if (OnResize) OnResize(*this);
}

void TControl::DoAddObject(TFmxObject* child) {
  TFmxObject::DoAddObject(child);
  if (auto* c = dynamic_cast<TControl*>(child)) c->RememberDesign();
  Realign();
}

void TControl::DoRemoveObject(TFmxObject* child) {
  TFmxObject::DoRemoveObject(child);
  Realign();
}

void TControl::PaintTo(QPainter& painter) {
  if (!FVisible) return;
  const float opacity = std::isnan(FOpacity) ? 1.f : std::clamp(FOpacity, 0.f, 1.f);
  if (opacity <= 0) return;
  if (!FiniteTransform(painter.worldTransform())) return;

  auto paintAll = [this](QPainter& p) {
    p.save();
    Paint(p);
    p.restore();
    p.save();
    if (FClipChildren) p.setClipRect(LocalRect(), Qt::IntersectClip);
    PaintChildren(p);
    p.restore();
  };
  if (opacity >= 1) {
    paintAll(painter);
    return;
  }

  // Translucent: compose the control and its children first, then blend them as one, so
  // that overlapping children do not show through each other.
  QPaintDevice* device = painter.device();
  const double dpr = device ? device->devicePixelRatioF() : 1.0;
  QRect area = device ? QRect(0, 0, static_cast<int>(std::ceil(device->width() * dpr)),
                              static_cast<int>(std::ceil(device->height() * dpr)))
                      : QRect();
  if (painter.hasClipping())
    area &= painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
  if (area.isEmpty()) return;
  const qint64 layerPixels = qint64(area.width()) * area.height();
  if (LiveLayerPixels + layerPixels > MaxLayerPixels) {
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    paintAll(painter);
    painter.restore();
    return;
  }
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return;
  layer.fill(Qt::transparent);
  {
    struct Budget {
      qint64 pixels;
      explicit Budget(qint64 n) : pixels(n) { LiveLayerPixels += n; }
      ~Budget() { LiveLayerPixels -= pixels; }
    } budget(layerPixels);
    QPainter lp(&layer);
    lp.setRenderHints(painter.renderHints());
    // The layer keeps the clip of the painter it stands in for (ClipChildren of an
    // ancestor, turned or not).
    if (painter.hasClipping())
      lp.setClipPath(
          painter.deviceTransform().map(painter.clipPath()).translated(-area.x(), -area.y()));
    lp.setTransform(painter.deviceTransform() * QTransform::fromTranslate(-area.x(), -area.y()));
    paintAll(lp);
  }
  layer.setDevicePixelRatio(dpr);
  painter.save();
  painter.resetTransform();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(QPointF(area.x() / dpr, area.y() / dpr), layer);
  painter.restore();
}

void TControl::PaintChildren(QPainter& painter) {
  for (int i = 0; i < ChildrenCount(); ++i) {
    auto* child = dynamic_cast<TControl*>(Children(i));
    if (!child || !child->FVisible) continue;
    const float x = child->FPosition.X(), y = child->FPosition.Y();
    const float sx = child->FScale.X(), sy = child->FScale.Y();
    const float angle = child->FRotationAngle;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !std::isfinite(angle) || sx == 0 || sy == 0)
      continue;
    painter.save();
    painter.translate(x, y);
    const float cx = child->FRotationCenter.X(), cy = child->FRotationCenter.Y();
    if (angle != 0 && std::isfinite(cx) && std::isfinite(cy)) {
      // About the rotation centre of the scaled control, so that a control scaled unevenly
      // turns as a whole instead of being sheared.
      const QPointF centre(child->FWidth * sx * cx, child->FHeight * sy * cy);
      painter.translate(centre);
      painter.rotate(std::fmod(angle, 360.f));
      painter.translate(-centre);
    }
    painter.scale(sx, sy);
    child->PaintTo(painter);
    painter.restore();
  }
}

std::unique_ptr<TBitmap> TControl::MakeScreenshot() {
  return MakeScreenshot(QRect(0, 0, Round(FWidth), Round(FHeight)));
}

std::unique_ptr<TBitmap> TControl::MakeScreenshot(const QRect& area) {
  auto bitmap = std::make_unique<TBitmap>();
  if (area.width() <= 0 || area.height() <= 0) return bitmap;
  if (area.width() > MaxScreenshotSide || area.height() > MaxScreenshotSide ||
      qint64(area.width()) * area.height() > MaxScreenshotPixels)
    throw EOutOfMemory(QStringLiteral("Out of memory"));
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-area.x(), -area.y());
    PaintTo(painter);
  }
  bitmap->SetImage(image);
  return bitmap;
}
