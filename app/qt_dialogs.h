/*
 * Declares the Qt implementation of IDialogs, which holds no state of its own: each call finds the
 * active window, shows its dialog and blocks until that is done.
 */
#pragma once

#include "app/dialogs.h"

class QWidget;

// The dialogs as Qt shows them, modal to the active window.
class TQtDialogs : public IDialogs {
 public:
  bool SelectDirectory(const QString& caption, const QString& root, QString& directory) override;
  QString OpenFile(const QStringList& filters) override;
  QString SaveFile(const QStringList& filters, const QString& suggested) override;
  std::optional<QColor> SelectColour(const QColor& initial) override;
  // Runs work on another thread and throws its exception again on the calling one.
  void RunWithProgress(const QString& caption, int steps,
                       const std::function<void(IProgress&)>& work) override;
  void ShowFindings(const QString& summary, const std::vector<TFindingRow>& findings) override;
  TPlanAnswer ConfirmPlan(const TPlanView& plan, const std::optional<TPlanView>& forced) override;
  bool Confirm(const QString& question) override;
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
};
