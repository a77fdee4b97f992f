// Component text that nobody meant well: every text either fails with the reader's message or
// gives a drawing that lays out and paints, in bounded time, at an icon size and by Cut.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "engine/icon_converter.h"
#include "platform/controls/control.h"
#include "platform/controls/graphics.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/path_block.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

namespace {

using K = TPathPointKind;

// Data.Path as the platform writes it, as text.
QString PathText(const std::vector<TPathData::TPathPoint>& points) {
  // Hex digits and braces are plain Latin-1, so the byte block can be pasted straight into a
  // component text after "Data.Path = ".
  return QStringLiteral("{") + QString::fromLatin1(PathBlock(points, 12).toHex().toUpper()) +
         QStringLiteral("}");
}

// Renders as an export does; returns the reader's or the painter's message, or "" when both
// screenshots were made.
QString Render(const QString& text) {
  // Reading, layout and both paintings share one try, so an Exception from any of them comes back
  // as its message; anything of another type leaves Render and fails the test.
  try {
    std::unique_ptr<TComponent> root = TComponentHelper::CreateFromDfmString(text);
    auto* control = dynamic_cast<TControl*>(root.get());
    // Not empty, so a text whose root is no control fails in either test instead of passing as
    // drawn.
    if (!control) return QStringLiteral("not a control");
    // Alignment and size are set after reading, so they replace what the text gives the root;
    // extreme sizes on its children stay as written.
    control->SetAlign(TAlignLayout::None);
    control->SetWidth(29);
    control->SetHeight(29);
    // EXPECT does not stop the function: a wrong size is recorded as a failure of the calling
    // test, yet the second picture is still made and "" still returned.
    EXPECT_EQ(control->MakeScreenshot()->Width(), 29);
    EXPECT_EQ(TIconConverter::ResizeAndCut(*control, 32, 48)->Height(), 48);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

class HostileDrawing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt allows a single application object per process, so one made earlier in the same test
    // program is used as it is.
    if (!QGuiApplication::instance()) {
      // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
      // hence they are static too.
      static int argc = 1;
      static char name[] = "vector_tests";
      static char* argv[] = {name, nullptr};
      static QGuiApplication app(argc, argv);
    }
    // Outside the condition, because the classes named in the texts must be registered even when
    // the application already existed.
    RegisterVectorClasses();
  }
};

TEST_F(HostileDrawing, RefusedWithTheReadersMessage) {
  const struct {
    const char* what;
    QString text;
    QString message;
  } kCases[] = {
      {"nesting beyond the stack's reach",
       QStringLiteral("object A: TLayout\n") + QStringLiteral("object TLayout\n").repeated(5000) +
           QStringLiteral("end\n").repeated(5001),
       QStringLiteral("Nesting too deep on line 102")},
      {"lists nested without end",
       QStringLiteral("object A: TRectangle\n Stroke.CustomDash = ") +
           QStringLiteral("(").repeated(5000) + QStringLiteral(")").repeated(5000) +
           QStringLiteral("\nend\n"),
       QStringLiteral("Nesting too deep on line 2")},
      {"a point count beyond the block",
       QStringLiteral("object P: TPath\n Data.Path = {FFFFFF7F000000000000000000000000}\nend\n"),
       QStringLiteral("Error reading P.Data.Path: Path data is shorter than its point count")},
      {"a number beyond a float", QStringLiteral("object L: TLayout\n Size.Width = 1E4000\nend\n"),
       QStringLiteral("Error reading L.Size.Width: Invalid property value")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Render(c.text), c.message);
  }
}

// Enormous and tiny finite values in sizes, positions, scales, angles, strokes and dashes.
TEST_F(HostileDrawing, ExtremeValuesStillPaintInBoundedTime) {
  // Each coordinate fits a float, whose limit is about 3.4e38, but the outline's width, 3e38 -
  // (-3e38) = 6e38, does not.
  const QString hugeOutline = PathText({{K::MoveTo, {-3e38, -3e38}},
                                        {K::CurveTo, {3e38, -3e38}},
                                        {K::CurveTo, {3e38, 3e38}},
                                        {K::CurveTo, {-3e38, 3e38}},
                                        {K::Close, {0, 0}}});
  // Tiled at its own size, an outline 1e-6 wide would repeat 29 million times along a side of 29.
  const QString tinyOutline = PathText(
      {{K::MoveTo, {0, 0}}, {K::LineTo, {1e-6, 1e-6}}, {K::LineTo, {0, 1e-6}}, {K::Close, {0, 0}}});
  const QString kTexts[] = {
      // Measuring a dashed outline of enormous curves never ended.
      QStringLiteral("object P: TPath\n WrapMode = Tile\n Stroke.Dash = Dot\n Data.Path = ") +
          hugeOutline + QStringLiteral("\nend\n"),
      QStringLiteral("object P: TPath\n Stroke.Thickness = 3E38\n Data.Path = ") + hugeOutline +
          QStringLiteral("\nend\n"),
      QStringLiteral("object P: TPath\n WrapMode = Tile\n Data.Path = ") + tinyOutline +
          QStringLiteral("\nend\n"),
      QStringLiteral("object R: TEllipse\n Stroke.Dash = Custom\n Stroke.CustomDash = (1E-30 "
                     "1E-30)\n Stroke.Thickness = 1E-30\nend\n"),
      QStringLiteral("object L: TLayout\n object R: TRectangle\n Position.X = -3E38\n "
                     "Size.Width = 3E38\n Size.Height = 3E38\n Size.PlatformDefault = False\n "
                     "Stroke.Dash = Dot\n end\nend\n"),
      QStringLiteral("object L: TLayout\n object R: TRectangle\n Align = Client\n RotationAngle "
                     "= 3E38\n Scale.X = 3E38\n Scale.Y = 1E-38\n end\nend\n"),
      QStringLiteral("object R: TArc\n EndAngle = 3E38\n Stroke.Dash = Custom\n "
                     "Stroke.CustomDash = (0.0001 0.0001)\nend\n"),
      QStringLiteral("object A: TScaledLayout\n OriginalWidth = 1E-38\n OriginalHeight = 3E38\n "
                     "object R: TRectangle\n Align = Client\n Stroke.Dash = Dot\n end\nend\n"),
  };
  for (const QString& text : kTexts) {
    SCOPED_TRACE(text.toStdString());
    // An empty result means read and painted, so a refusal by the reader fails here too. No clock
    // is read: painting without end would show as a test that never finishes.
    EXPECT_EQ(Render(text), QString());
  }
}

}  // namespace
