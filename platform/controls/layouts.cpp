#include "platform/controls/layouts.h"

#include <QPainter>
#include <cmath>

void TScaledLayout::SetOriginalWidth(float value) {
  SetOriginalSize(value, FOriginalHeight);
}

void TScaledLayout::SetOriginalHeight(float value) {
  SetOriginalSize(FOriginalWidth, value);
}

void TScaledLayout::SetOriginalSize(float width, float height) {
  const QSizeF previous = LayoutSize();
  FOriginalFixed = true;
  FOriginalWidth = std::isfinite(width) && width > 0 ? width : 0;
  FOriginalHeight = std::isfinite(height) && height > 0 ? height : 0;
  if (LayoutSize() != previous) Realign();
}

QSizeF TScaledLayout::LayoutSize() const {
  if (!FOriginalFixed) return TLayout::LayoutSize();
  return {FOriginalWidth, FOriginalHeight};
}

void TScaledLayout::SetBounds(float x, float y, float width, float height) {
  TLayout::SetBounds(x, y, width, height);
  if (!FOriginalFixed) {
    FOriginalWidth = Width();
    FOriginalHeight = Height();
  }
}

void TScaledLayout::Loaded() {
  // The size read from the text is the size the content was designed at; it is fixed
  // before the first layout, which may already have given the layout another size.
  FOriginalFixed = true;
  TLayout::Loaded();
}

void TScaledLayout::PaintChildren(QPainter& painter) {
  const QSizeF content = LayoutSize();
  if (!(content.width() > 0) || !(content.height() > 0)) return;
  painter.save();
  painter.scale(Width() / content.width(), Height() / content.height());
  TLayout::PaintChildren(painter);
  painter.restore();
}
