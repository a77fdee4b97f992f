#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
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

// The plan dialog as the user sees it: where a forced plan is given, its check box shows that
// plan in place of the other, and Apply answers for the plan shown; without one there is no
// such choice.
TEST(QtDialogsTest, PlanDialogShowsTheForcedPlanWhileItIsChosenAndAppliesWhatItShows) {
  const TPlanView plan{
      QStringLiteral("Web app: index.html (web)"),
      {QStringLiteral("keep    public/icon-192.png"), QStringLiteral("edit    index.html")},
      {QString(), QStringLiteral("@@ -1 +1 @@\n-a\n+b\n")},
      {},
      {QStringLiteral("public/icon-192.png was changed since Vantelo wrote it")}};
  TPlanView forced = plan;
  forced.Files.front() = QStringLiteral("replace public/icon-192.png");
  forced.Warnings.clear();

  // Each step runs once the dialog is up, and may end it.
  const auto answer = [&plan](const std::optional<TPlanView>& offered,
                              const std::function<void(QDialog&)>& use) {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->objectName(), QStringLiteral("PlanDialog"));
      use(*dialog);
    });
    TQtDialogs dialogs;
    return dialogs.ConfirmPlan(plan, offered);
  };
  const auto rows = [](QDialog& dialog) {
    QStringList lines;
    auto* files = dialog.findChild<QListWidget*>(QStringLiteral("PlanFiles"));
    for (int i = 0; i < files->count(); ++i) lines << files->item(i)->text();
    return lines;
  };
  const auto press = [](QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == text) return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
  };

  EXPECT_EQ(
      answer(forced,
             [&](QDialog& dialog) {
               EXPECT_EQ(rows(dialog), plan.Files);
               auto* notes = dialog.findChild<QPlainTextEdit*>(QStringLiteral("PlanNotes"));
               EXPECT_EQ(notes->toPlainText(), plan.Warnings.join(u'\n'));
               auto* force = dialog.findChild<QCheckBox*>(QStringLiteral("PlanForce"));
               ASSERT_NE(force, nullptr);
               EXPECT_FALSE(force->isChecked());  // the user's files are kept unless asked
               force->click();
               EXPECT_EQ(rows(dialog), forced.Files);
               EXPECT_TRUE(notes->toPlainText().isEmpty());
               // The edit's diff is still the one shown.
               EXPECT_EQ(
                   dialog.findChild<QPlainTextEdit*>(QStringLiteral("PlanDiff"))->toPlainText(),
                   QStringLiteral("@@ -1 +1 @@\n-a\n+b\n"));
               press(dialog, QStringLiteral("Apply"));
             }),
      TPlanAnswer::ApplyForced);
  EXPECT_EQ(answer(forced,
                   [&](QDialog& dialog) {
                     auto* force = dialog.findChild<QCheckBox*>(QStringLiteral("PlanForce"));
                     force->click();
                     force->click();  // and back
                     EXPECT_EQ(rows(dialog), plan.Files);
                     press(dialog, QStringLiteral("Apply"));
                   }),
            TPlanAnswer::Apply);
  EXPECT_EQ(answer(std::nullopt,
                   [&](QDialog& dialog) {
                     EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("PlanForce")), nullptr);
                     press(dialog, QStringLiteral("Cancel"));
                   }),
            TPlanAnswer::Cancel);
}

}  // namespace
