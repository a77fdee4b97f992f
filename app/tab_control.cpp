#include "app/tab_control.h"

#include <QKeyEvent>
#include <QTabBar>

TTabControl::TTabControl(QWidget* parent) : QTabWidget(parent) {
  tabBar()->hide();
}

void TTabControl::keyPressEvent(QKeyEvent* event) {
  // Skips the page turning of the tab widget; the key goes on as any unused key does.
  QWidget::keyPressEvent(event);
}
