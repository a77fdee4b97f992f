#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/controls/control.h"
#include "platform/picture/bitmap.h"

// Red art on transparency, whose place in a picture the tests find again.
inline constexpr QRgb kRed = qRgb(255, 0, 0);

// A red square of `side` at `at` in a transparent 100 x 100 picture.
inline std::unique_ptr<TBitmap> Margined(QPoint at, int side) {
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter(&image).fillRect(QRect(at, QSize(side, side)), kRed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

// A control whose ink is the red middle half of itself, as a drawing with margins.
class TMiddleHalf : public TControl {
 protected:
  void Paint(QPainter& painter) override {
    painter.fillRect(QRectF(Width() / 4, Height() / 4, Width() / 2, Height() / 2), kRed);
  }
};
