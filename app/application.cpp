#include "app/application.h"

#include "app/error_box.h"
#include "app/qt_dialogs.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), FDialogs(std::make_unique<TQtDialogs>()) {}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception&) {
    ShowException(Dialogs());
    return true;
  }
}
