#include "app/vector_preview.h"

#include <QPainter>
#include <QResizeEvent>

TVectorPreview::TVectorPreview(QWidget* parent) : QWidget(parent) {
  FArea.SetBounds(0, 0, 0, 0);
}

TVectorPreview::~TVectorPreview() = default;

void TVectorPreview::TreeChanged() {
  FArea.Realign();
  update();
}

void TVectorPreview::resizeEvent(QResizeEvent* event) {
  FArea.SetBounds(0, 0, event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}

void TVectorPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect());
  FArea.PaintTo(painter);
}
