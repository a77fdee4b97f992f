#include "app/error_box.h"

#include "app/dialogs.h"
#include "platform/core/exception.h"

void ShowException(IDialogs& dialogs) {
  try {
    throw;
  } catch (const Exception& e) {
    dialogs.ShowError(ErrorBoxText(e.Message()));
  } catch (const std::exception& e) {
    dialogs.ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
  }
}
