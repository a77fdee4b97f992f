#pragma once

#include <QTabWidget>

// The page area: a tab control without a tab strip, whose pages change only when the program
// sets them (from the side bar), never from the keyboard.
class TTabControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TTabControl(QWidget* parent = nullptr);

 protected:
  // Ctrl+Tab and Ctrl+Shift+Tab would turn the page under the side bar's pressed button.
  void keyPressEvent(QKeyEvent* event) override;
};
