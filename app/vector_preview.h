#pragma once

#include <QWidget>

#include "platform/controls/layouts.h"

// Hosts a drawing's control tree inside the window. The widget's area is a layout of the
// object model that always has the widget's size, so a child aligned Client follows the
// widget live; painting draws the tree as vectors at the screen's resolution.
class TVectorPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TVectorPreview(QWidget* parent = nullptr);
  ~TVectorPreview() override;

  // The preview area: it owns the controls placed in it and frees them with the widget.
  TLayout& Area() { return FArea; }
  // Lays the area out again and repaints; call after the tree changed.
  void TreeChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TLayout FArea;
};
