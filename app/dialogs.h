#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What a long piece of work, running on a worker thread, tells its progress dialog.
class IProgress {
 public:
  virtual ~IProgress() = default;
  // Called from the working thread: `done` of the dialog's steps are complete and `text` says
  // what is being done. Returns false once the user has cancelled; the work should then stop.
  virtual bool Report(int done, const QString& text) = 0;
  // Called from the working thread once it knows how many steps there are.
  virtual void SetSteps(int steps) = 0;
  // Called from the working thread: whether the user has cancelled, for work that has no step
  // to report meanwhile.
  virtual bool Cancelled() const = 0;
};

// One finding of an app project's check, as its dialog lists it.
struct TFindingRow {
  QImage Picture;    // the picture file the finding is about, made small; null for other files
  QString Path;      // the file or folder, relative to the project
  QString Severity;  // "error", "warning"
  QString Message;
  QString Rule;
  QString Mends;  // said where an export into the project mends the finding; empty otherwise
};

// What an export into an app project would do, shown before anything is written.
struct TPlanView {
  QString Project;  // what the folder is and its parts, one line
  // A line per file as the command's dry run prints it ("edit    android/app/..."), and the
  // unified diff of each edit (empty for the other files).
  QStringList Files;
  QStringList Diffs;
  QStringList Notes;     // files left alone and why, what is left to the user
  QStringList Warnings;  // files kept because the user changed them
};

// What the user answers under a plan.
enum class TPlanAnswer {
  Cancel,
  Apply,        // the plan as given
  ApplyForced,  // the plan that replaces the files the user changed
};

// The program's modal dialogs. Every handler reaches them through this interface, so that the
// window runs the same code with the Qt dialogs and with a scripted double in the tests.
class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // A directory picker titled caption, starting in root. Returns true with the chosen
  // directory's full path, or false with the text emptied when the user cancels.
  virtual bool SelectDirectory(const QString& caption, const QString& root, QString& directory) = 0;
  // An open-file dialog with the given name filters ("Description (*.ext *.ext)"), the first
  // selected. Returns the chosen file, or an empty text when the user cancels.
  virtual QString OpenFile(const QStringList& filters) = 0;
  // A save-file dialog with the given name filters, proposing `suggested`. Returns the chosen
  // file, or an empty text when the user cancels.
  virtual QString SaveFile(const QStringList& filters, const QString& suggested) = 0;
  // A colour picker starting at `initial`. Returns the chosen colour, or none on cancel.
  virtual std::optional<QColor> SelectColour(const QColor& initial) = 0;
  // Runs `work` on a worker thread while a modal progress dialog titled `caption` shows how
  // many of `steps` are done and offers Cancel; returns once the work has ended, raising the
  // exception that ended it. The window stays responsive meanwhile.
  virtual void RunWithProgress(const QString& caption, int steps,
                               const std::function<void(IProgress&)>& work) = 0;
  // The findings of an app project's check, under a line that sums them up, with a Close button.
  virtual void ShowFindings(const QString& summary, const std::vector<TFindingRow>& findings) = 0;
  // The plan of an export into an app project with Apply and Cancel. Where the plan keeps files
  // the user changed since Vantelo wrote them, `forced` is the plan that replaces them: the
  // dialog offers that choice and shows the forced plan in place of the other while it is made,
  // so that Apply writes what is shown.
  virtual TPlanAnswer ConfirmPlan(const TPlanView& plan,
                                  const std::optional<TPlanView>& forced) = 0;
  // A question with OK and Cancel. Returns true for OK.
  virtual bool Confirm(const QString& question) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The error box with an OK button; text is shown as given.
  virtual void ShowError(const QString& text) = 0;
};
