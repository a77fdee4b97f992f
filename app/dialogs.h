#pragma once

#include <QString>
#include <QStringList>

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
  // A message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The error box with an OK button; text is shown as given.
  virtual void ShowError(const QString& text) = 0;
};
