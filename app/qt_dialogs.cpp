#include "app/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

bool TQtDialogs::SelectDirectory(const QString& caption, const QString& root, QString& directory) {
  directory = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, root);
  return !directory.isEmpty();
}

QString TQtDialogs::OpenFile(const QStringList& filters) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

namespace {

// A box with an OK button over the active window, titled with its caption.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QWidget* owner = QApplication::activeWindow();
  const QString title = owner ? owner->windowTitle() : QApplication::applicationDisplayName();
  QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
  box.exec();
}

}  // namespace

void TQtDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}

void TQtDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, text);
}
