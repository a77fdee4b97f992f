#pragma once

#include <QString>
#include <exception>

#include "platform/core/exception.h"  // ErrorBoxText

class IDialogs;

// Shows the exception being handled in the error box. Call it only inside a catch block.
void ShowException(IDialogs& dialogs);

// Runs one event handler. An exception that leaves it ends here, shown in the error box, so
// that no exception unwinds through Qt's code; the program goes on.
template <class Handler>
void Guarded(IDialogs& dialogs, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception&) {
    ShowException(dialogs);
  }
}
