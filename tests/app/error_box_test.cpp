/*
 * Tests how failures reach the user: the text made from an exception's message, the Guarded
 * wrapper around a handler, and the application's own catch for exceptions that escape an event.
 * TScriptedDialogs stands in for real dialogs and collects what would be shown, so the tests
 * compare its lists.
 */
#include "app/error_box.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include "app/application.h"
#include "platform/core/exception.h"
#include "scripted_dialogs.h"

namespace {

struct TFullStopCase {
  const char* Message;
  const char* Shown;
};

// A full stop is added exactly when the last character's code is above that of ".".
const TFullStopCase kFullStop[] = {
    {"导出目录不存在", "导出目录不存在."},
    {"Loading bitmap failed (/tmp/a.png).", "Loading bitmap failed (/tmp/a.png)."},
    {"Disk full", "Disk full."},
    {"Ends with a digit 7", "Ends with a digit 7."},
    {"Ends with a slash/", "Ends with a slash/."},   // "/" is code 47
    {"Ends with a hyphen-", "Ends with a hyphen-"},  // "-" is code 45
    {"Ends with a comma,", "Ends with a comma,"},
    {"Ends with a blank ", "Ends with a blank "},
    {"Ends with a bracket)", "Ends with a bracket)"},
    {"Ends with a question?", "Ends with a question?."},
    {"句号。", "句号。."},
    {"", ""},
};

TEST(ErrorBoxTest, AddsAFullStopAfterCharactersAboveIt) {
  for (const TFullStopCase& c : kFullStop) {
    EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown)) << c.Message;
  }
}

TEST(ErrorBoxTest, GuardedShowsTheFailureAndStopsIt) {
  TScriptedDialogs dialogs;
  bool after = false;
  Guarded(dialogs, [] { throw EInvalidGraphic(QStringLiteral("导出目录不存在")); });
  Guarded(dialogs, [] { throw std::runtime_error("bad thing"); });
  // Runs after two failures, which shows that neither left Guarded; a body that does not throw
  // adds no error.
  Guarded(dialogs, [&] { after = true; });
  EXPECT_EQ(dialogs.Errors,
            QStringList({QStringLiteral("导出目录不存在."), QStringLiteral("bad thing.")}));
  EXPECT_TRUE(after);
  EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// An object whose event handling fails, as a handler outside the window's buttons might.
class TFailingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    // Only the User event fails; other events keep QObject's normal handling.
    if (event->type() == QEvent::User) throw EStreamError(QStringLiteral("写入失败"));
    return QObject::event(event);
  }
};

TEST(ErrorBoxTest, TheApplicationShowsWhatEscapesAnEventAndGoesOn) {
  auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  TScriptedDialogs dialogs;
  // The application is given a pointer to a local object, so it is reset to null before the test
  // returns.
  app->SetDialogs(&dialogs);
  TFailingObject failing;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&failing, &event);
  // A posted event belongs to the queue and must be on the heap, whereas sendEvent delivers the
  // local one at once. Both routes must report, hence two equal errors.
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  app->SetDialogs(nullptr);
  EXPECT_EQ(dialogs.Errors,
            QStringList({QStringLiteral("写入失败."), QStringLiteral("写入失败.")}));
}

}  // namespace
