#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTest>
#include <cstdlib>

#include "app/image_control.h"
#include "app/main_form.h"
#include "app/platforms_page.h"
#include "scripted_dialogs.h"
#include "tests/image_diff.h"

namespace {

// Each page of the window, grabbed headless at the designed size, against a reference
// picture. A broken style sheet, a lost control or a wrong layout shows up as a block of
// differing pixels; a few antialiased edges may differ between font and rasteriser versions.
struct TPage {
  const char* Button;
  const char* Reference;
  bool Preview;  // press Preview before the picture is taken
  bool Icon;     // load the application's icon into the Platforms page's icon well
};

const TPage kPages[] = {
    {"btn1", "bitmap_page.png", false, false},
    {"btn2", "vector_page.png", true, false},
    {"btn3", "readme_page.png", false, false},
    {"btn4", "platforms_page.png", false, true},
};

const QString kApplicationIcon =
    QStringLiteral(VANTELO_REFERENCE_DIR "/../../../resources/icon/vantelo.svg");

constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.005;

TEST(PagePictureTest, EveryPageLooksAsItsReference) {
  TScriptedDialogs dialogs;
  TForm1 form(dialogs);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The side bar's colour change is made at once: a picture taken after a fixed wait would
  // catch it half-way on a busy machine.
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
    if (button->property("transitionDuration").isValid())
      button->setProperty("transitionDuration", 0);
  for (const TPage& page : kPages) {
    SCOPED_TRACE(page.Reference);
    form.findChild<QAbstractButton*>(QString::fromLatin1(page.Button))->click();
    if (page.Preview) form.findChild<QAbstractButton*>(QStringLiteral("ButtonLoadVector"))->click();
    if (page.Icon) {
      form.findChild<TImageControl*>(QStringLiteral("IconWell"))->LoadFromFile(kApplicationIcon);
      form.PlatformsPage().WaitForPreviews();
    }
    QCoreApplication::processEvents();
    const QImage actual = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString reference =
        QStringLiteral(VANTELO_REFERENCE_DIR "/") + QString::fromLatin1(page.Reference);
    if (std::getenv("VANTELO_UPDATE_GOLDEN")) {
      ASSERT_TRUE(actual.save(reference));
      continue;
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "missing " << reference.toStdString();
    ASSERT_EQ(actual.size(), expected.size());
    QImage diff;
    const int differing = CountDifferingPixels(actual, expected, kChannelTolerance, &diff);
    const QString name = QString::fromLatin1(page.Reference).chopped(4);
    if (differing > 0) {
      actual.save(QDir::current().filePath(name + QStringLiteral(".actual.png")));
      diff.save(QDir::current().filePath(name + QStringLiteral(".diff.png")));
    }
    EXPECT_LE(differing, actual.width() * actual.height() * kDifferingShare)
        << "see " << name.toStdString() << ".actual.png and .diff.png";
  }
}

}  // namespace
