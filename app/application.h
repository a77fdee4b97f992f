#pragma once

#include <QApplication>
#include <memory>

#include "app/dialogs.h"

// The program's application object. It owns the dialogs that the window uses, and its event
// dispatch is the last stop for an exception that leaves an event handler: the exception is
// shown in the error box there and the program goes on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  IDialogs& Dialogs() const { return FScripted ? *FScripted : *FDialogs; }
  // Lets the tests answer the dialogs; null gives the Qt dialogs back.
  void SetDialogs(IDialogs* dialogs) { FScripted = dialogs; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::unique_ptr<IDialogs> FDialogs;
  IDialogs* FScripted = nullptr;
};
