#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/exception.h"

namespace {

// The real progress dialog: the work runs beside the window's thread, which keeps handling
// events (here, a Cancel pressed meanwhile), and the work's failure reaches the caller.
TEST(QtDialogsTest, ProgressRunsTheWorkAwayFromTheWindowAndCancelStopsIt) {
  TQtDialogs dialogs;
  const std::thread::id window = std::this_thread::get_id();
  std::atomic<int> reports = 0;
  bool cancelled = false;
  // Cancel as a user would, once the dialog is up and the work under way (however slowly its
  // thread starts).
  QTimer cancel;
  cancel.setInterval(10);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (reports == 0) return;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(widget))
        progress->findChild<QPushButton*>()->click();
    cancel.stop();
  });
  cancel.start();
  dialogs.RunWithProgress(QStringLiteral("working"), 10, [&](IProgress& progress) {
    EXPECT_NE(std::this_thread::get_id(), window);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (!progress.Report(reports % 10, QStringLiteral("step"))) {
        cancelled = true;
        return;
      }
      ++reports;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_TRUE(cancelled);
  EXPECT_GT(reports, 0);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget) && widget->isVisible());

  try {
    dialogs.RunWithProgress(QStringLiteral("failing"), 1,
                            [](IProgress&) { throw Exception(QStringLiteral("disk full")); });
    ADD_FAILURE() << "the work's failure was not raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("disk full"));
  }
}

}  // namespace
