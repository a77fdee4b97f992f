/*
 * Component text goes through TComponentHelper::CreateFromDfmString, and the tests inspect the
 * component tree that comes back or the message of the exception raised instead. The class
 * registry is shared by the whole suite and is filled once before the first test, because names in
 * the text resolve only against it. One group of tests uses short snippets; another builds a full
 * drawing from a table of shapes and compares the loaded tree with that same table, so text and
 * expectations cannot drift apart. The last test reads a drawing stored as a resource and compares
 * it with literal values.
 */
#include "vector/component_helper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <numbers>

#include "platform/controls/platform_classes.h"
#include "platform/core/exception.h"
#include "tests/path_block.h"
#include "tests/print_qt.h"
#include "vector/registration.h"
#include "vector/scaled_layout_container.h"

namespace {

class ComponentHelper : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterVectorClasses(); }

  // An empty result means the text loaded, and the tree is destroyed at once. Only Exception is
  // turned into a message; anything else thrown escapes to the test framework and fails the test.
  static QString LoadError(const QString& text) {
    try {
      TComponentHelper::CreateFromDfmString(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
};

TEST_F(ComponentHelper, StartUpRegistrationDecidesWhichNamesResolve) {
  RegisterVectorClasses();  // a second run changes nothing and raises nothing
  // Each text has the form "object TLayout" with no colon, so the single word is the class and the
  // object stays nameless. The loop therefore also covers nameless objects for every listed class.
  for (const char* name : {"TLayout",
                           "TScaledLayout",
                           "TScaledLayoutContainer",
                           "TPath",
                           "TRectangle",
                           "TRoundRect",
                           "TEllipse",
                           "TCircle",
                           "TPie",
                           "TArc",
                           "TLine",
                           "TText",
                           "TShape",
                           "TControl",
                           "TFmxObject",
                           "TComponent",
                           "TTimer",
                           "TImageList",
                           "TCustomImageList",
                           "TBaseImageList",
                           "TStyleBook"})
    EXPECT_EQ(LoadError(QStringLiteral("object %1\nend").arg(name)), QString()) << name;
  // These names must stay unresolved. Here the object has a name, X, yet the message quotes the
  // class, for example "Class TButton not found".
  for (const char* name : {"TPersistent", "TMeshData", "TFormFactor", "TButton", "TObject"})
    EXPECT_EQ(LoadError(QStringLiteral("object X: %1\nend").arg(name)),
              QStringLiteral("Class %1 not found").arg(name));
}

TEST_F(ComponentHelper, ScaledLayoutContainerReadsItsWrapMode) {
  auto root = TComponentHelper::CreateFromDfmString(
      "object C: TScaledLayoutContainer\n  WrapMode = Stretch\nend");
  auto* container = dynamic_cast<TScaledLayoutContainer*>(root.get());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->WrapMode(), TWrapMode::Stretch);
  // An identifier outside the enumeration is an error and does not fall back to a default. The
  // message locates it as object name, dot, property.
  EXPECT_EQ(LoadError("object C: TScaledLayoutContainer\n  WrapMode = Tile\nend"),
            QStringLiteral("Error reading C.WrapMode: Invalid property value"));
}

// -- a drawing in the form the vector page receives

// A closed figure of cubic segments around a centre: a blob with n lobes.
std::vector<TPathData::TPathPoint> Blob(float cx, float cy, float r, int lobes) {
  // The figure starts at angle 0 on the circle of radius r, which is also where the last lobe
  // ends.
  std::vector<TPathData::TPathPoint> points{{TPathPointKind::MoveTo, {cx + r, cy}}};
  for (int i = 0; i < lobes; ++i) {
    // Lobe i spans the angles a0 to a1. With 4 lobes, lobe 0 runs from 0 to a quarter turn and
    // lobe 3 ends at the full turn.
    const double a0 = 2 * std::numbers::pi * i / lobes, a1 = 2 * std::numbers::pi * (i + 1) / lobes;
    // The control points lie outside the circle, at 1.3 times its radius, which makes each segment
    // bulge into a lobe.
    const double k = r * 1.3;
    // Three consecutive CurveTo points make one cubic segment: two control points, then the end
    // point. For cx = 50 and r = 40, k is 52 and the first control point has x = 50 + 52 *
    // cos(0.3), about 99.68, which the rounding below turns into 99.75.
    points.push_back(
        {TPathPointKind::CurveTo, {cx + k * std::cos(a0 + 0.3), cy + k * std::sin(a0 + 0.3)}});
    points.push_back(
        {TPathPointKind::CurveTo, {cx + k * std::cos(a1 - 0.3), cy + k * std::sin(a1 - 0.3)}});
    points.push_back({TPathPointKind::CurveTo, {cx + r * std::cos(a1), cy + r * std::sin(a1)}});
  }
  // Close carries the start point again. The loaded points are compared with this list as a whole,
  // so this coordinate counts too.
  points.push_back({TPathPointKind::Close, {cx + r, cy}});
  // Quarter units, which single precision holds exactly, so that the stored block gives back
  // the very same points.
  for (auto& p : points)
    p.Point = QPointF(std::round(p.Point.x() * 4) / 4, std::round(p.Point.y() * 4) / 4);
  return points;
}

// The block as written in text: 64 hexadecimal digits a line.
QString PathText(const std::vector<TPathData::TPathPoint>& points, int recordSize, int indent) {
  // Two digits per byte put 32 bytes on a line. That is a multiple of neither record size in use,
  // 9 or 12, so line breaks pay no regard to record boundaries.
  const QByteArray hex = PathBlock(points, recordSize).toHex().toUpper();
  QString text = QStringLiteral("{");
  // mid stops at the end of the string, so the last line may be shorter, and the closing brace
  // follows its last digit directly. An empty block gives "{}".
  for (qsizetype i = 0; i < hex.size(); i += 64)
    text += u'\n' + QString(indent, u' ') + QString::fromLatin1(hex.mid(i, 64));
  return text + u'}';
}

// One path of the generated drawing: what DrawingText writes and what the loaded TPath must then
// report. Color is the literal spelling put in the text and Expected the value it must be read as,
// so "claWhite" pairs with 0xFFFFFFFF. Lobes selects the outline, which the test recomputes with
// Blob for comparison.
struct TShapeRow {
  const char* Color;
  TAlphaColor Expected;
  float X, Y, W, H;
  int Lobes;
  int RecordSize;
};

// The rows mix hexadecimal and named colours and both record sizes. The order matters, since row i
// is compared with child i of the view box. The first row has X = 0, the case in which DrawingText
// leaves the property out.
const TShapeRow kShapes[] = {
    {"xFFABEAD1", 0xFFABEAD1, 0, 2.271497964859009f, 100.2704162597656f, 95.61924743652344f, 5, 12},
    {"xFFFBB03B", 0xFFFBB03B, 24.33746719360352f, 18.06381988525391f, 51.48728561401367f,
     51.21686553955078f, 4, 12},
    {"xFFF7931E", 0xFFF7931E, 49.86479187011719f, 18.1178970336914f, 25.7977294921875f,
     51.00054168701172f, 3, 9},
    {"claWhite", 0xFFFFFFFF, 15.90048313140869f, 46.1871223449707f, 68.36127471923828f,
     35.80312728881836f, 6, 9},
    {"xFFE6E6E6", 0xFFE6E6E6, 49.86478805541992f, 46.2952880859375f, 34.3428840637207f,
     35.5867919921875f, 3, 12},
};

// The nesting is FVectorContainer, then FViewBox, then one nameless TPath per row of kShapes,
// followed by Ring and Badge; Badge holds Content, which holds a nameless rectangle. Adding an
// object here changes the child and component counts expected in ADrawingBecomesALiveTree.
QString DrawingText() {
  QString text = QStringLiteral(
      "object FVectorContainer: TLayout\n"
      "  Position.X = 224.00000000000000000\n"
      "  Position.Y = 142.00000000000000000\n"
      "  Size.Width = 100.00000000000000000\n"
      "  Size.Height = 100.00000000000000000\n"
      "  Size.PlatformDefault = False\n"
      "  TabOrder = 1\n"
      "  object FViewBox: TLayout\n"
      "    Align = Fit\n"
      "    Locked = True\n"
      "    Size.Width = 100.00000000000000000\n"
      "    Size.Height = 100.00000000000000000\n"
      "    Size.PlatformDefault = False\n"
      "    TabOrder = 0\n");
  for (const TShapeRow& s : kShapes) {
    // The arg call binds to the last literal alone, so the path block is joined on without being
    // searched for place markers.
    text += QStringLiteral("    object TPath\n      Align = Scale\n      Data.Path = ") +
            PathText(Blob(50, 50, 40, s.Lobes), s.RecordSize, 8) +
            QStringLiteral("\n      Fill.Color = %1\n      Locked = True\n      HitTest = False\n")
                .arg(s.Color);
    // A zero X is not written, so the loaded path has to report 0 from its default. Seventeen
    // decimals are more than a float needs to come back unchanged.
    if (s.X != 0) text += QStringLiteral("      Position.X = %1\n").arg(s.X, 0, 'f', 17);
    text += QStringLiteral(
                "      Position.Y = %1\n      Size.Width = %2\n      Size.Height = %3\n"
                "      Size.PlatformDefault = False\n      Stroke.Kind = None\n"
                "      WrapMode = Fit\n    end\n")
                .arg(s.Y, 0, 'f', 17)
                .arg(s.W, 0, 'f', 17)
                .arg(s.H, 0, 'f', 17);
  }
  // A gradient-filled ring and a scaled badge, as a richer drawing would add.
  text += QStringLiteral(
      "    object Ring: TEllipse\n"
      "      Fill.Kind = Gradient\n"
      "      Fill.Gradient.Points = <\n"
      "        item\n"
      "          Color = claGold\n"
      "        end\n"
      "        item\n"
      "          Color = x00FFD700\n"
      "          Offset = 1.00000000000000000\n"
      "        end>\n"
      "      Fill.Gradient.Style = Radial\n"
      "      Stroke.Thickness = 3.00000000000000000\n"
      "    end\n"
      "    object Badge: TScaledLayoutContainer\n"
      "      WrapMode = Stretch\n"
      "      object Content: TScaledLayout\n"
      "        object TRectangle\n"
      "          Fill.Color = claTomato\n"
      "        end\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n");
  return text;
}

TEST_F(ComponentHelper, ADrawingBecomesALiveTree) {
  const QString text = DrawingText();
  std::unique_ptr<TComponent> root = TComponentHelper::CreateFromDfmString(text);
  auto* container = dynamic_cast<TLayout*>(root.get());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->Name(), QStringLiteral("FVectorContainer"));
  // The root has no owner, so the unique_ptr alone controls its lifetime; container is just a
  // typed view of the same object.
  EXPECT_EQ(container->Owner(), nullptr);
  EXPECT_EQ(container->Position().Point(), QPointF(224, 142));
  EXPECT_EQ(container->TabOrder(), 1);

  ASSERT_EQ(container->ChildrenCount(), 1);
  auto& viewBox = dynamic_cast<TLayout&>(*container->Children(0));
  EXPECT_EQ(viewBox.Name(), QStringLiteral("FViewBox"));
  EXPECT_EQ(viewBox.Align(), TAlignLayout::Fit);
  EXPECT_TRUE(viewBox.Locked());
  EXPECT_EQ(viewBox.Owner(), root.get());

  const int shapes = static_cast<int>(std::size(kShapes));
  // The two extra children are Ring and Badge, which come after the paths in text order.
  ASSERT_EQ(viewBox.ChildrenCount(), shapes + 2);
  for (int i = 0; i < shapes; ++i) {
    SCOPED_TRACE(i);
    const TShapeRow& s = kShapes[i];
    auto& path = dynamic_cast<TPath&>(*viewBox.Children(i));
    EXPECT_EQ(path.Name(), QString());
    // The path's parent is the view box, but its owner is the root: ownership goes to the root
    // however deep an object is nested.
    EXPECT_EQ(path.Owner(), root.get());
    EXPECT_EQ(path.Align(), TAlignLayout::Scale);
    EXPECT_EQ(path.Data().Points(), Blob(50, 50, 40, s.Lobes));
    EXPECT_EQ(path.Fill().Color(), s.Expected);
    // The text never sets Fill.Kind for the paths, so this checks the default.
    EXPECT_EQ(path.Fill().Kind(), TBrushKind::Solid);
    EXPECT_TRUE(path.Locked());
    EXPECT_FALSE(path.HitTest());
    EXPECT_FALSE(path.Size().PlatformDefault());
    EXPECT_EQ(path.Stroke().Kind(), TBrushKind::None);
    EXPECT_EQ(path.WrapMode(), TPathWrapMode::Fit);
    // The view box keeps the 100 x 100 it was designed at, so the shapes keep their geometry.
    EXPECT_FLOAT_EQ(path.Position().X(), s.X);
    EXPECT_FLOAT_EQ(path.Position().Y(), s.Y);
    EXPECT_FLOAT_EQ(path.Size().Width(), s.W);
    EXPECT_FLOAT_EQ(path.Size().Height(), s.H);
  }
  auto& ring = dynamic_cast<TEllipse&>(*viewBox.Children(shapes));
  EXPECT_EQ(ring.Fill().Kind(), TBrushKind::Gradient);
  EXPECT_EQ(ring.Fill().Gradient().Style(), TGradientStyle::Radial);
  ASSERT_EQ(ring.Fill().Gradient().Points().Count(), 2);
  EXPECT_EQ(ring.Fill().Gradient().Points().Points(0).Color(), 0xFFFFD700u);
  // The alpha of zero written in x00FFD700 has to survive; the colour must not be made opaque.
  EXPECT_EQ(ring.Fill().Gradient().Points().Points(1).Color(), 0x00FFD700u);
  EXPECT_FLOAT_EQ(ring.Stroke().Thickness(), 3);

  auto& badge = dynamic_cast<TScaledLayoutContainer&>(*viewBox.Children(shapes + 1));
  EXPECT_EQ(badge.WrapMode(), TWrapMode::Stretch);
  auto& content = dynamic_cast<TScaledLayout&>(*badge.Children(0));
  EXPECT_EQ(content.Align(), TAlignLayout::Center);  // the container took charge of it
  EXPECT_EQ(content.Children(0)->Owner(), root.get());
  // The root owns every object below it, not just its direct child: the view box, the 5 paths,
  // then Ring, Badge, Content and the rectangle, 10 in all.
  EXPECT_EQ(root->ComponentCount(), 1 + shapes + 4);
}

// Two trees with identical names are alive together, and a third is loaded after one of them is
// destroyed. Neither a living nor a freed namesake may get in the way.
TEST_F(ComponentHelper, TheSameDrawingLoadsAgainWithoutClashing) {
  const QString text = DrawingText();
  auto first = TComponentHelper::CreateFromDfmString(text);
  auto second = TComponentHelper::CreateFromDfmString(text);
  EXPECT_EQ(first->Name(), second->Name());
  first.reset();
  auto third = TComponentHelper::CreateFromDfmString(text);
  EXPECT_EQ(third->ComponentCount(), second->ComponentCount());
}

TEST_F(ComponentHelper, AFailingDrawingReportsTheReadersMessage) {
  QString text = DrawingText();
  // Just one row uses claWhite, so a single property name is spoiled, deep inside an otherwise
  // valid drawing.
  text.replace(QStringLiteral("Fill.Color = claWhite"), QStringLiteral("Fill.Colour = claWhite"));
  // The path has no name, so the message falls back on its class name where a named object would
  // show its own, as in "C.WrapMode" above.
  EXPECT_EQ(LoadError(text),
            QStringLiteral("Error reading TPath.Fill.Colour: Property Colour does not exist"));
  EXPECT_EQ(LoadError(QString()), QStringLiteral("OBJECT expected on line 1"));
}

TEST_F(ComponentHelper, NonVisualRootsLoadForTheCallerToJudge) {
  for (const char* cls : {"TTimer", "TStyleBook", "TImageList"}) {
    auto root = TComponentHelper::CreateFromDfmString(QStringLiteral("object X: %1\nend").arg(cls));
    EXPECT_EQ(root->ClassName(), QString::fromLatin1(cls));
    // Loading succeeds for classes that are not controls, so a caller that needs something to draw
    // must make this cast itself and handle null.
    EXPECT_EQ(dynamic_cast<TControl*>(root.get()), nullptr);
  }
}

TEST_F(ComponentHelper, TextOutsideLatinSurvivesTheTrip) {
  // The string is pieced together from quoted parts and the character code #10, which must become
  // a line feed between them.
  auto root = TComponentHelper::CreateFromDfmString(
      QStringLiteral("object TText\n  Text = '矢量 ✓' + #10 + 'ok'\nend"));
  EXPECT_EQ(dynamic_cast<TText&>(*root).Text(), QStringLiteral("矢量 ✓\nok"));
  // A lone surrogate cannot be written as UTF-8; it arrives as a replacement character.
  QString lone = QStringLiteral("object TText\n  Text = 'a?'\nend");
  // The question mark is a placeholder that occurs once in the text; it is overwritten with a high
  // surrogate that has no partner.
  lone[lone.indexOf(u'?')] = QChar(0xD800);
  root = TComponentHelper::CreateFromDfmString(lone);
  // Size counts UTF-16 units: the letter a plus one replacement character.
  EXPECT_EQ(dynamic_cast<TText&>(*root).Text().size(), 2);
}

}  // namespace

namespace {

// The drawing that the vector page starts with.
TEST_F(ComponentHelper, TheSampleDrawingLoadsWithItsStructure) {
  QFile file(QStringLiteral(":/drawings/sample_drawing.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::unique_ptr<TComponent> root =
      TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
  auto& container = dynamic_cast<TLayout&>(*root);
  EXPECT_EQ(container.Name(), QStringLiteral("FVectorContainer"));
  EXPECT_EQ(container.Position().Point(), QPointF(224, 142));
  EXPECT_EQ(container.TabOrder(), 1);
  ASSERT_EQ(container.ChildrenCount(), 1);
  auto& viewBox = dynamic_cast<TLayout&>(*container.Children(0));
  EXPECT_EQ(viewBox.Name(), QStringLiteral("FViewBox"));
  EXPECT_EQ(viewBox.Align(), TAlignLayout::Fit);
  // Expected fill and geometry in child order. This local table hides the kShapes used for the
  // generated drawing.
  const struct {
    TAlphaColor Fill;
    float X, Y, Width, Height;
  } kShapes[] = {
      {0xFFABEAD1, 0, 2.271497964859009f, 100.2704162597656f, 95.61924743652344f},
      {0xFFFBB03B, 24.33746719360352f, 18.06381988525391f, 51.48728561401367f, 51.21686553955078f},
      {0xFFFBB03B, 31.90913581848145f, 26.60897445678711f, 36.61438751220703f, 35.37046432495117f},
      {0xFFF7931E, 49.86479187011719f, 18.1178970336914f, 25.7977294921875f, 51.00054168701172f},
      {0xFFF7931E, 50.02703475952148f, 26.60897254943848f, 17.03623580932617f, 34.07247161865235f},
      {0xFFFFFFFF, 15.90048313140869f, 46.1871223449707f, 68.36127471923828f, 35.80312728881836f},
      {0xFFE6E6E6, 49.86478805541992f, 46.2952880859375f, 34.3428840637207f, 35.5867919921875f},
  };
  // The count, the loop bound below and the number of table rows have to change together.
  ASSERT_EQ(viewBox.ChildrenCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    auto& path = dynamic_cast<TPath&>(*viewBox.Children(i));
    EXPECT_EQ(path.Name(), QString());
    EXPECT_EQ(path.Align(), TAlignLayout::Scale);
    EXPECT_EQ(path.Fill().Color(), kShapes[i].Fill);
    // Position and size are compared exactly, without a tolerance, so reading the decimals must
    // yield the same float as the literals and no layout step may have nudged them.
    EXPECT_EQ(path.Position().X(), kShapes[i].X);
    EXPECT_EQ(path.Position().Y(), kShapes[i].Y);
    EXPECT_EQ(path.Width(), kShapes[i].Width);
    EXPECT_EQ(path.Height(), kShapes[i].Height);
    EXPECT_FALSE(path.HitTest());
    EXPECT_EQ(path.Stroke().Kind(), TBrushKind::None);
    EXPECT_EQ(path.WrapMode(), TPathWrapMode::Fit);
    // Closed figures of cubic segments only: MoveTo, CurveTo in threes, Close at the start.
    const auto& points = path.Data().Points();
    ASSERT_GT(points.size(), 3u);
    EXPECT_EQ(points.back().Kind, TPathPointKind::Close);
    QPointF start;
    // The counter runs on across figures and is not reset. As it must be a multiple of 3 at every
    // Close, each figure on its own also consists of whole cubic segments.
    int curves = 0;
    for (const auto& p : points) {
      // A path may hold several figures, so start follows the latest MoveTo and each Close is
      // checked against its own figure.
      if (p.Kind == TPathPointKind::MoveTo) start = p.Point;
      if (p.Kind == TPathPointKind::CurveTo) ++curves;
      if (p.Kind == TPathPointKind::Close) {
        EXPECT_EQ(p.Point, start);
        EXPECT_EQ(curves % 3, 0);
      }
      EXPECT_NE(p.Kind, TPathPointKind::LineTo);
    }
  }
}

}  // namespace
