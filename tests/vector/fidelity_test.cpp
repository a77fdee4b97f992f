#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "platform/controls/control.h"
#include "tests/image_diff.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

// Flat-colour icons of our own (fidelity/*.svg: evenodd and nonzero holes, arcs, opacity,
// nested transforms), converted by bench/svg_to_drawing.py --pinned into drawings
// (fidelity/*.txt) and drawn at two icon sizes. The references (fidelity/*.SIZE.png) are
// rsvg-convert's rendering of each SVG at 8 times the size, averaged down in premultiplied
// space: edges at their exact area coverage. bench/fidelity.sh measures real icons the same
// way.

namespace {

class Fidelity : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { RegisterVectorClasses(); }
};

TEST_P(Fidelity, ConvertedIconDrawsAsItsSvg) {
  const QString dir = QStringLiteral(VANTELO_FIDELITY_DIR "/");
  const QString name = QString::fromLatin1(GetParam());
  QFile text(dir + name + QStringLiteral(".txt"));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << text.fileName().toStdString();
  std::unique_ptr<TComponent> root =
      TComponentHelper::CreateFromDfmString(QString::fromUtf8(text.readAll()));
  auto* drawing = dynamic_cast<TControl*>(root.get());
  ASSERT_NE(drawing, nullptr);
  for (int size : {48, 180}) {
    SCOPED_TRACE(testing::Message() << name.toStdString() << " at " << size);
    drawing->SetBounds(0, 0, static_cast<float>(size), static_cast<float>(size));
    const QImage actual = drawing->MakeScreenshot()->Image();
    const QImage expected(dir + QStringLiteral("%1.%2.png").arg(name).arg(size));
    ASSERT_EQ(actual.size(), expected.size());
    QImage diff;
    const int differing =
        CountDifferingPixels(actual, expected, 8, &diff, QImage::Format_ARGB32_Premultiplied);
    // A few edge pixels may round the other way; no more than 0.5 % of the picture.
    const int allowed = size * size / 200;
    if (differing > allowed) {
      actual.save(QDir::current().filePath(QStringLiteral("%1.%2.actual.png").arg(name).arg(size)));
      diff.save(QDir::current().filePath(QStringLiteral("%1.%2.diff.png").arg(name).arg(size)));
    }
    EXPECT_LE(differing, allowed) << "pixels differ by more than 8/255";
  }
}

INSTANTIATE_TEST_SUITE_P(OwnIcons, Fidelity, testing::Values("ring", "turned", "windings"));

}  // namespace
