#pragma once

#include "platform/controls/control.h"

// An invisible control that only holds, aligns and sizes its children.
class TLayout : public TControl {
 public:
  explicit TLayout(TComponent* owner = nullptr) : TControl(owner) {}
  QString ClassName() const override { return QStringLiteral("TLayout"); }
};

// A layout whose content is designed at OriginalWidth x OriginalHeight and drawn scaled to
// the layout's own size. The children are laid out inside the original size; only the
// painting is scaled. Until the original size is set explicitly or loading ends, it follows
// the layout's size, so that a layout read from text keeps the size it was written with.
class TScaledLayout : public TLayout {
 public:
  explicit TScaledLayout(TComponent* owner = nullptr) : TLayout(owner) {}
  QString ClassName() const override { return QStringLiteral("TScaledLayout"); }

  float OriginalWidth() const { return FOriginalWidth; }
  float OriginalHeight() const { return FOriginalHeight; }
  void SetOriginalWidth(float value);
  void SetOriginalHeight(float value);
  void SetOriginalSize(float width, float height);

  void SetBounds(float x, float y, float width, float height) override;
  void Loaded() override;

 protected:
  void PaintChildren(QPainter& painter) override;
  QSizeF LayoutSize() const override;

 private:
  float FOriginalWidth = 50, FOriginalHeight = 50;
  bool FOriginalFixed = false;
};
