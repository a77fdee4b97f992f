#pragma once

#include <QApplication>

// The program's application object. Its event dispatch is the one place that catches an
// exception leaving a handler and shows it in an error box, so no exception ever crosses
// Qt's event loop.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
