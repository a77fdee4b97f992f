#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <memory>

#include "platform/controls/control.h"
#include "platform/picture/bitmap.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

namespace {

// The sample drawing as the vector page shows it: a sun, yellow on the left and orange on the
// right, behind a cloud, white on the left and grey on the right, on a mint blob. Each point
// lies well inside one colour, so the outlines, their decoding and their fitting must all agree.
TEST(SampleDrawing, PaintsItsPictureAtAnySize) {
  RegisterVectorClasses();
  QFile file(QStringLiteral(":/drawings/sample_drawing.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::unique_ptr<TComponent> root =
      TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
  auto& control = dynamic_cast<TControl&>(*root);

  const struct {
    double X, Y;  // in the view box's 100 units
    QRgb Color;
  } kPoints[] = {
      {1, 1, 0x00000000},        // outside the blob's rounded corner
      {50, 5, 0xFFABEAD1},       // the blob above the sun
      {5, 50, 0xFFABEAD1},       // the blob left of the cloud
      {40, 35, 0xFFFBB03B},      // the sun's lit half
      {60, 35, 0xFFF7931E},      // the sun's shaded half
      {27.6, 43.7, 0xFFFBB03B},  // the left ray
      {72.5, 43.7, 0xFFF7931E},  // the right ray
      {58.5, 23.3, 0xFFABEAD1},  // between two rays
      {30, 72, 0xFFFFFFFF},      // the cloud's lit half
      {70, 72, 0xFFE6E6E6},      // the cloud's shaded half
      {50, 90, 0xFFABEAD1},      // the blob below the cloud
  };
  for (int side : {100, 400}) {
    SCOPED_TRACE(side);
    control.SetBounds(0, 0, side, side);
    const QImage image = control.MakeScreenshot()->Image();
    ASSERT_EQ(image.size(), QSize(side, side));
    for (const auto& p : kPoints) {
      const QPoint at(static_cast<int>(p.X * side / 100), static_cast<int>(p.Y * side / 100));
      EXPECT_EQ(image.pixel(at), p.Color) << "at " << p.X << ", " << p.Y;
    }
  }
}

}  // namespace
