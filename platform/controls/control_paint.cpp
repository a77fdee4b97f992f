// How a control and its children are painted, and pictures taken of them.
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/core/sysutils.h"

namespace {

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
