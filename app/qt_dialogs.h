#pragma once

#include "app/dialogs.h"

class QWidget;

// The dialogs as Qt shows them, modal to the active window.
class TQtDialogs : public IDialogs {
 public:
  bool SelectDirectory(const QString& caption, const QString& root, QString& directory) override;
  QString OpenFile(const QStringList& filters) override;
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
};
