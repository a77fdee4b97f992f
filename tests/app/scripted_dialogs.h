#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <atomic>
#include <deque>
#include <exception>
#include <optional>
#include <thread>

#include "app/dialogs.h"
#include "tests/print_qt.h"

// Answers the dialogs from a script and records what the program showed. A dialog that is
// opened without a scripted answer fails the test and is cancelled.
class TScriptedDialogs : public IDialogs {
 public:
  std::deque<std::optional<QString>> Directories;  // nullopt: the user cancels
  std::deque<QString> Files;                       // empty text: the user cancels
  std::deque<QString> SaveFiles;                   // empty text: the user cancels
  std::deque<std::optional<QColor>> Colours;       // nullopt: the user cancels
  std::deque<TPlanAnswer> PlanAnswers;
  std::deque<bool> Confirms;  // false: Cancel under a question
  // The progress dialog's Cancel is pressed once this many reports have come; none: never.
  std::optional<int> CancelAfterReports;
  QStringList DirectoryCaptions;
  QStringList DirectoryRoots;  // where each directory picker started
  QStringList ProgressCaptions;
  std::atomic<int> Reports = 0;
  std::atomic<int> ProgressSteps = 0;  // the last count of steps the work gave
  QList<QStringList> FileFilters;
  QStringList Messages;
  QStringList Errors;
  QStringList Questions;
  // Every box in the order shown, as "message: text" or "error: text".
  QStringList Boxes;
  // Each findings dialog shown: its summary and rows.
  QList<std::pair<QString, std::vector<TFindingRow>>> Findings;
  QList<TPlanView> Plans;
  QList<std::optional<TPlanView>> ForcedPlans;  // the forced plan offered beside each

  bool SelectDirectory(const QString& caption, const QString& root, QString& directory) override {
    DirectoryCaptions << caption;
    DirectoryRoots << root;
    directory.clear();
    if (Directories.empty()) {
      ADD_FAILURE() << "directory picker opened without a scripted answer";
      return false;
    }
    const std::optional<QString> answer = Directories.front();
    Directories.pop_front();
    if (!answer) return false;
    directory = *answer;
    return true;
  }

  QString OpenFile(const QStringList& filters) override {
    FileFilters << filters;
    if (Files.empty()) {
      ADD_FAILURE() << "open-file dialog opened without a scripted answer";
      return {};
    }
    const QString answer = Files.front();
    Files.pop_front();
    return answer;
  }

  QString SaveFile(const QStringList& filters, const QString&) override {
    FileFilters << filters;
    if (SaveFiles.empty()) {
      ADD_FAILURE() << "save-file dialog opened without a scripted answer";
      return {};
    }
    const QString answer = SaveFiles.front();
    SaveFiles.pop_front();
    return answer;
  }

  std::optional<QColor> SelectColour(const QColor&) override {
    if (Colours.empty()) {
      ADD_FAILURE() << "colour picker opened without a scripted answer";
      return std::nullopt;
    }
    const std::optional<QColor> answer = Colours.front();
    Colours.pop_front();
    return answer;
  }

  // Runs the work on a thread of its own, as the real dialog does, and waits for it.
  void RunWithProgress(const QString& caption, int steps,
                       const std::function<void(IProgress&)>& work) override {
    ProgressCaptions << caption;
    EXPECT_GT(steps, 0);
    struct TProgress : IProgress {
      TScriptedDialogs& Owner;
      explicit TProgress(TScriptedDialogs& owner) : Owner(owner) {}
      void SetSteps(int steps) override { Owner.ProgressSteps = steps; }
      bool Cancelled() const override {
        return Owner.CancelAfterReports && Owner.Reports >= *Owner.CancelAfterReports;
      }
      bool Report(int, const QString&) override {
        const int count = ++Owner.Reports;
        return !Owner.CancelAfterReports || count < *Owner.CancelAfterReports;
      }
    } progress(*this);
    std::exception_ptr failure;
    std::thread worker([&] {
      try {
        work(progress);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
  }

  void ShowFindings(const QString& summary, const std::vector<TFindingRow>& findings) override {
    Findings.push_back({summary, findings});
  }

  TPlanAnswer ConfirmPlan(const TPlanView& plan, const std::optional<TPlanView>& forced) override {
    Plans << plan;
    ForcedPlans << forced;
    if (PlanAnswers.empty()) {
      ADD_FAILURE() << "plan dialog opened without a scripted answer";
      return TPlanAnswer::Cancel;
    }
    const TPlanAnswer answer = PlanAnswers.front();
    EXPECT_TRUE(forced || answer != TPlanAnswer::ApplyForced) << "no forced plan was offered";
    PlanAnswers.pop_front();
    return answer;
  }

  bool Confirm(const QString& question) override {
    Questions << question;
    if (Confirms.empty()) {
      ADD_FAILURE() << "question asked without a scripted answer";
      return false;
    }
    const bool answer = Confirms.front();
    Confirms.pop_front();
    return answer;
  }

  void ShowMessage(const QString& text) override {
    Messages << text;
    Boxes << QStringLiteral("message: ") + text;
  }

  void ShowError(const QString& text) override {
    Errors << text;
    Boxes << QStringLiteral("error: ") + text;
  }
};
