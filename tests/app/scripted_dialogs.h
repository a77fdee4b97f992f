#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <optional>

#include "app/dialogs.h"
#include "tests/print_qt.h"

// Answers the dialogs from a script and records what the program showed. A dialog that is
// opened without a scripted answer fails the test and is cancelled.
class TScriptedDialogs : public IDialogs {
 public:
  std::deque<std::optional<QString>> Directories;  // nullopt: the user cancels
  std::deque<QString> Files;                       // empty text: the user cancels
  QStringList DirectoryCaptions;
  QList<QStringList> FileFilters;
  QStringList Messages;
  QStringList Errors;
  // Every box in the order shown, as "message: text" or "error: text".
  QStringList Boxes;

  bool SelectDirectory(const QString& caption, const QString& root, QString& directory) override {
    DirectoryCaptions << caption;
    EXPECT_TRUE(root.isEmpty());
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

  void ShowMessage(const QString& text) override {
    Messages << text;
    Boxes << QStringLiteral("message: ") + text;
  }

  void ShowError(const QString& text) override {
    Errors << text;
    Boxes << QStringLiteral("error: ") + text;
  }
};
