/*
 * Puts up Qt's dialogs over whichever window is active at the time of the call and turns each
 * outcome into a plain value, where an empty string, nullopt or false stands for a cancelled
 * choice. Long work runs on a thread of its own while a local event loop keeps the progress dialog
 * alive. The two sides meet through queued calls towards the dialog and one atomic flag back to
 * the work. An exception from the work is carried over and thrown again to the caller.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <exception>
#include <thread>

#include "app/project_dialogs.h"

// On Cancel directory is overwritten with an empty string, so a caller that wants its old value
// must keep a copy.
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

QString TQtDialogs::SaveFile(const QStringList& filters, const QString& suggested) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// QColorDialog reports Cancel as an invalid colour, which becomes nullopt here, so black stays a
// real choice.
std::optional<QColor> TQtDialogs::SelectColour(const QColor& initial) {
  const QColor colour = QColorDialog::getColor(initial, QApplication::activeWindow());
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

namespace {

const QString kCancel = QStringLiteral("Cancel");
const QString kStopping = QStringLiteral("Stopping after the file being written…");

// Hands the worker's reports to the dialog on its own thread and the user's Cancel back.
class TDialogProgress : public IProgress {
 public:
  explicit TDialogProgress(QProgressDialog& dialog) : FDialog(dialog) {}
  // Called on the worker's thread, so the dialog is touched only inside the queued call. The
  // return value tells the work whether to go on: false once the user has cancelled.
  bool Report(int done, const QString& text) override {
    QMetaObject::invokeMethod(
        &FDialog,
        [this, done, text] {
          // A report queued before Cancel may arrive after it and would replace the stopping text.
          if (FCancelled) return;
          // Held to the maximum: step 12 of 10 shows as 10.
          FDialog.setValue(std::min(done, FDialog.maximum()));
          FDialog.setLabelText(text);
        },
        Qt::QueuedConnection);
    return !FCancelled;
  }
  // At least 1, because a range of 0 to 0 turns the bar into a busy indicator.
  void SetSteps(int steps) override {
    QMetaObject::invokeMethod(
        &FDialog, [this, steps] { FDialog.setMaximum(std::max(steps, 1)); }, Qt::QueuedConnection);
  }
  bool Cancelled() const override { return FCancelled; }
  // Set on the dialog's thread and read on the worker's, hence atomic. It is never cleared, so a
  // progress object serves one run.
  std::atomic<bool> FCancelled = false;

 private:
  QProgressDialog& FDialog;
};

}  // namespace

// Returns only when the work has ended, although the window keeps repainting meanwhile. The work
// runs off the calling thread and so must not touch widgets directly. Cancel does not interrupt
// it: the work has to look at Report's result or Cancelled() and return by itself.
void TQtDialogs::RunWithProgress(const QString& caption, int steps,
                                 const std::function<void(IProgress&)>& work) {
  QWidget* owner = QApplication::activeWindow();
  QProgressDialog dialog(caption, kCancel, 0, std::max(steps, 1), owner);
  dialog.setWindowTitle(DialogTitle(owner));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(0);
  // Reaching the last step must neither hide nor reset the dialog, since the work may still be
  // running; it goes away when this function ends.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  TDialogProgress progress(dialog);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    // The dialog hides itself on Cancel; it stays up, its button disabled (not deleted: this
    // may run inside the button's own click), until the work has stopped, so the window cannot
    // start another run meanwhile.
    progress.FCancelled = true;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) button->setEnabled(false);
    dialog.setLabelText(kStopping);
    dialog.show();
  });
  dialog.show();

  QEventLoop loop;
  // Written by the worker and read only after join(), so it needs no lock.
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      // An exception that left the thread's function would end the program.
      failure = std::current_exception();
    }
    // Queued, so a worker that finishes before loop.exec() starts still stops the loop. It also
    // comes after the reports already queued, which are shown first.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

namespace {

// A box over the active window, titled with its caption; returns the button pressed.
int ShowBox(QMessageBox::Icon icon, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton byDefault = QMessageBox::NoButton) {
  QWidget* owner = QApplication::activeWindow();
  QMessageBox box(icon, DialogTitle(owner), text, buttons, owner);
  // NoButton leaves the choice of default to Qt.
  if (byDefault != QMessageBox::NoButton) box.setDefaultButton(byDefault);
  return box.exec();
}

}  // namespace

void TQtDialogs::ShowFindings(const QString& summary, const std::vector<TFindingRow>& findings) {
  ShowFindingsDialog(QApplication::activeWindow(), summary, findings);
}

TPlanAnswer TQtDialogs::ConfirmPlan(const TPlanView& plan, const std::optional<TPlanView>& forced) {
  return ShowPlanDialog(QApplication::activeWindow(), plan, forced);
}

// Cancel is the default, and closing the box or pressing Escape also counts as no.
bool TQtDialogs::Confirm(const QString& question) {
  return ShowBox(QMessageBox::Question, question, QMessageBox::Ok | QMessageBox::Cancel,
                 QMessageBox::Cancel) == QMessageBox::Ok;
}

void TQtDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}

void TQtDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, text);
}
