#include "app/open_browser.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include "app/links.h"
#include "app/main_form.h"
#include "scripted_dialogs.h"

namespace {

// Stands in for the desktop's browser launcher and records the addresses it is given.
class TUrlRecorder : public QObject {
  Q_OBJECT
 public:
  QStringList Opened;
 public slots:
  void Open(const QUrl& url) { Opened << url.toString(QUrl::FullyEncoded); }
};

TEST(OpenBrowserTest, HandsTheExactAddressToTheDesktopOpener) {
  TUrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
  OpenBrowser(QStringLiteral("https://www.example.org/a/b?x=1&y=two#top"));
  OpenBrowser(QStringLiteral("https://www.example.org/\"; rm -rf ~; echo \""));

  TScriptedDialogs dialogs;
  TForm1 form(dialogs);
  form.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

  ASSERT_EQ(recorder.Opened.size(), 3);
  EXPECT_EQ(recorder.Opened[0], QStringLiteral("https://www.example.org/a/b?x=1&y=two#top"));
  // Shell characters stay part of the one address; nothing runs them.
  EXPECT_EQ(QUrl(recorder.Opened[1]).path(), QStringLiteral("/\"; rm -rf ~; echo \""));
  EXPECT_EQ(recorder.Opened[2], OnlineConverterUrl());
  EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

TEST(OpenBrowserTest, AFailedLaunchShowsNothing) {
  // Headless there is no browser to start; the call returns quietly.
  TScriptedDialogs dialogs;
  TForm1 form(dialogs);
  OpenBrowser(QStringLiteral("https://www.example.org/"));
  OpenBrowser(QStringLiteral("not an address"));
  form.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

}  // namespace

#include "open_browser_test.moc"
