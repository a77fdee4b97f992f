/*
 * Feeds short object texts to ParseObjectText and ReadComponent and checks either the tree that
 * comes back or the exact message of the exception raised. Helpers near the top turn a text into a
 * message, a component or a component of a given class, and the tests are mostly tables run
 * through them. The first fixture reads with the platform's registered classes. The second has a
 * registry of its own and a probe class that counts its live instances, so that leaks after failed
 * loads and the moment references are set can be observed.
 */
#include "platform/reader/component_reader.h"

#include <gtest/gtest.h>

#include "platform/controls/platform_classes.h"
#include "platform/core/exception.h"
#include "tests/path_block.h"
#include "tests/print_qt.h"

namespace {

// The message of the exception that loading text raises, or "" when it loads.
QString LoadError(const QString& text, const TClassRegistry& registry = ClassRegistry()) {
  // The returned tree is a temporary, destroyed at the end of this statement. An empty answer
  // therefore means that the text parsed, was read and was freed again. Other exception types pass
  // through and fail the test.
  try {
    ReadComponent(ParseObjectText(text.toUtf8()), registry);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Nothing is caught here, so a text that does not load ends the calling test with its exception.
// Texts that are meant to fail go through LoadError.
std::unique_ptr<TComponent> Load(const QString& text) {
  return ReadComponent(ParseObjectText(text.toUtf8()));
}

// Ownership moves from the base pointer to the typed one only after the cast has succeeded. On a
// wrong class the failure is recorded, root still owns the tree and frees it, and the caller gets
// null, which it must check before using the result.
template <class T>
std::unique_ptr<T> LoadAs(const QString& text) {
  std::unique_ptr<TComponent> root = Load(text);
  auto* typed = dynamic_cast<T*>(root.get());
  EXPECT_NE(typed, nullptr) << root->ClassName().toStdString();
  if (!typed) return nullptr;
  root.release();
  return std::unique_ptr<T>(typed);
}

// The suite set-up runs once, before the first test of this fixture. Without it the default
// registry would not know names such as TPath, and the texts would stop at "Class ... not found".
class ComponentReader : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterPlatformClasses(); }
};

// Both strings are UTF-8 and are decoded with fromUtf8, since some rows hold non-ASCII names. An
// empty Message means that the text must load.
struct TErrorCase {
  const char* Text;
  const char* Message;
};

TEST_F(ComponentReader, MalformedTextNamesTheFaultAndItsLine) {
  const TErrorCase kCases[] = {
      {"", "OBJECT expected on line 1"},
      {"  \n\n", "OBJECT expected on line 3"},
      {"thing TLayout\nend", "OBJECT expected on line 1"},
      {"object TLayout\n  object TPath\n  end\n  Opacity = 1\nend", "OBJECT expected on line 4"},
      {"object : TLayout\nend", "Identifier expected on line 1"},
      {"object A: 12\nend", "Identifier expected on line 1"},
      {"object TLayout\n  Opacity = 1\n", "Identifier expected on line 3"},
      {"object TLayout\n  Opacity 1\nend", "''='' expected on line 2"},
      {"object TLayout\n  Position. = 1\nend", "Identifier expected on line 2"},
      {"object TLayout\n  Opacity = @\nend", "Invalid property value on line 2"},
      {"object TLayout\n  Opacity = -\nend", "Invalid property value on line 2"},
      {"object TLayout\n  Opacity = $\nend", "Number expected on line 2"},
      {"object TLayout\n  Opacity = $11112222333344445\nend", "Number expected on line 2"},
      {"object TText\n  Text = 'abc\nend", "Invalid string constant on line 2"},
      {"object TText\n  Text = #\nend", "Invalid string constant on line 2"},
      {"object TText\n  Text = #1114112\nend", "Invalid string constant on line 2"},
      {"object TText\n  Text = 'a' +\n  1\nend", "String expected on line 3"},
      {"object TPath\n  Data.Path = {0A0}\nend", "Invalid binary value on line 2"},
      {"object TPath\n  Data.Path = {0G}\nend", "Invalid binary value on line 2"},
      {"object TPath\n  Data.Path = {00\n    0 1}\nend", "Invalid binary value on line 3"},
      {"object TPath\n  Data.Path = {00", "Invalid binary value on line 2"},
      {"object TRectangle\n  Corners = [TopLeft TopRight]\nend", "'','' expected on line 2"},
      {"object TRectangle\n  Corners = [TopLeft,]\nend", "Identifier expected on line 2"},
      {"object TPath\n  Stroke.CustomDash = (1 2\nend", "Invalid property value on line 3"},
      {"object TPath\n  Fill.Gradient.Points = <\n    Color = claRed\n  >\nend",
       "item expected on line 3"},
      {"object TPath\n  Fill.Gradient.Points = <\n    item\n      Offset = 1\n  >\nend",
       "Identifier expected on line 5"},
  };
  // The text itself is printed on a mismatch, because the rows have no names.
  for (const TErrorCase& c : kCases)
    EXPECT_EQ(LoadError(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Message)) << c.Text;
}

// Both long inputs also lack their closing words or brackets. The depth limit has to strike first,
// or the message would be about the missing end instead.
TEST_F(ComponentReader, NestingIsBoundedWithoutExhaustingTheStack) {
  QString objects;
  for (int i = 0; i < 5000; ++i) objects += QStringLiteral("object TLayout\n");
  EXPECT_EQ(LoadError(objects), QStringLiteral("Nesting too deep on line 102"));

  const QString lists = "object TPath\n  Stroke.CustomDash = " + QString(5000, u'(') + "\nend";
  EXPECT_EQ(LoadError(lists), QStringLiteral("Nesting too deep on line 2"));

  // Within the bound a deep tree loads, and is freed, in one piece.
  QString deep;
  for (int i = 0; i < 60; ++i) deep += QStringLiteral("object TLayout\n");
  for (int i = 0; i < 60; ++i) deep += QStringLiteral("end\n");
  // LoadError destroys the tree before it returns, so this also exercises the release of 60 nested
  // objects.
  EXPECT_EQ(LoadError(deep), QString());
}

// These texts are well formed, so the faults come from classes, properties, values and names, and
// the messages carry a path instead of a line. The path starts with the object's name, or with its
// class if it has none: Shape1.Fil.Color but TPath.Fill.Colour. Numbers are checked against the
// property's type: 3000000000 exceeds a 32-bit signed integer and 1e39 exceeds a float, while the
// long row of nines is too big for a 64-bit integer yet fits a float and loads. Names must be
// unique in the whole tree, ignoring case, not just among siblings.
TEST_F(ComponentReader, ReadingFailuresGiveTheReadersMessages) {
  const TErrorCase kCases[] = {
      {"object TFoo\nend", "Class TFoo not found"},
      {"object TPersistent\nend", "Class TPersistent not found"},
      {"object TMeshData\nend", "Class TMeshData not found"},
      {"object TFormFactor\nend", "Class TFormFactor not found"},
      {"object TObject\nend", "Class TObject not found"},
      {"object TLayout\n  object tformfactor\n  end\nend", "Class tformfactor not found"},
      {"object TPath\n  Fill.Colour = claRed\nend",
       "Error reading TPath.Fill.Colour: Property Colour does not exist"},
      {"object Shape1: TPath\n  Fil.Color = claRed\nend",
       "Error reading Shape1.Fil.Color: Property Color does not exist"},
      {"object TPath\n  Fill.Color = XFFFFFFFF\nend",
       "Error reading TPath.Fill.Color: Invalid property value"},
      {"object TPath\n  Fill.Color = xFFFFFFFF0\nend",
       "Error reading TPath.Fill.Color: Invalid property value"},
      {"object TPath\n  Fill.Color = claNotAColour\nend",
       "Error reading TPath.Fill.Color: Invalid property value"},
      {"object TPath\n  Fill.Color = 'red'\nend",
       "Error reading TPath.Fill.Color: Invalid property value"},
      {"object TPath\n  Opacity.Value = 1\nend",
       "Error reading TPath.Opacity.Value: Invalid property path"},
      {"object TPath\n  Fill = claRed\nend", "Error reading TPath.Fill: Invalid property value"},
      {"object TLayout\n  Align = Sideways\nend",
       "Error reading TLayout.Align: Invalid property value"},
      {"object TLayout\n  Align = 9\nend", "Error reading TLayout.Align: Invalid property value"},
      {"object TLayout\n  TabOrder = 1.5\nend",
       "Error reading TLayout.TabOrder: Invalid property value"},
      {"object TLayout\n  TabOrder = 3000000000\nend",
       "Error reading TLayout.TabOrder: Invalid property value"},
      {"object TLayout\n  Opacity = 1e39\nend",
       "Error reading TLayout.Opacity: Invalid property value"},
      {"object TLayout\n  Opacity = -1e999\nend",
       "Error reading TLayout.Opacity: Invalid property value"},
      {"object TLayout\n  Opacity = 99999999999999999999999999\nend", ""},
      {"object TLayout\n  Visible = 1\nend",
       "Error reading TLayout.Visible: Invalid property value"},
      {"object TLayout\n  Visible = Yes\nend",
       "Error reading TLayout.Visible: Invalid property value"},
      {"object TRectangle\n  Corners = [TopLeft, Middle]\nend",
       "Error reading TRectangle.Corners: Invalid property value"},
      {"object TPath\n  Stroke.CustomDash = (1 'two')\nend",
       "Error reading TPath.Stroke.CustomDash: Invalid property value"},
      {"object TPath\n  Fill.Gradient.Points = <\n    item\n      Colour = claRed\n    end>\nend",
       "Error reading TPath.Fill.Gradient.Points: Property Colour does not exist"},
      {"object TText\n  Text = Hello\nend", "Error reading TText.Text: Invalid property value"},
      {"object TPath\n  Data.Path = 'M 0 0'\nend",
       "Error reading TPath.Data.Path: Invalid property value"},
      // Component names.
      {"object Näme: TLayout\nend", "''Näme'' is not a valid component name"},
      {"object R: TLayout\n  object a1: TPath\n  end\n  object 名: TPath\n  end\nend",
       "''名'' is not a valid component name"},
      {"object R: TLayout\n  object Shape: TPath\n  end\n  object SHAPE: TRectangle\n  end\nend",
       "A component named SHAPE already exists"},
      {"object R: TLayout\n  object A: TLayout\n    object B: TPath\n    end\n  end\n"
       "  object B: TPath\n  end\nend",
       "A component named B already exists"},
  };
  for (const TErrorCase& c : kCases)
    EXPECT_EQ(LoadError(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Message)) << c.Text;
}

// -- path data

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

// Six points: a move, a line, one curve given as two control points and its end, and a close. The
// close record carries coordinates too, so all records of a block have the same size.
const std::vector<TPathData::TPathPoint> kTriangle = {
    {TPathPointKind::MoveTo, {0, 0}},   {TPathPointKind::LineTo, {10, 0}},
    {TPathPointKind::CurveTo, {10, 5}}, {TPathPointKind::CurveTo, {5, 10}},
    {TPathPointKind::CurveTo, {0, 10}}, {TPathPointKind::Close, {0, 0}},
};

// An empty result can mean a path without points or an object of the wrong class; in the second
// case LoadAs has already recorded a failure.
std::vector<TPathData::TPathPoint> LoadPath(const QByteArray& block) {
  auto path = LoadAs<TPath>("object TPath\n  Data.Path = {\n    " + Hex(block) + "}\nend");
  return path ? path->Data().Points() : std::vector<TPathData::TPathPoint>{};
}

// A block is a 4-byte count followed by the records, and nothing in it names the record size,
// which has to follow from the bytes per point. For six points, 72 bytes after the count mean 12
// each and 54 mean 9 each.
TEST_F(ComponentReader, PathDataLayoutFollowsTheBlockLength) {
  EXPECT_EQ(LoadPath(PathBlock(kTriangle, 12)), kTriangle);
  EXPECT_EQ(LoadPath(PathBlock(kTriangle, 9)), kTriangle);
  // Trailing bytes that make no whole record are ignored by both layouts.
  EXPECT_EQ(LoadPath(PathBlock(kTriangle, 12) + QByteArray(11, 0)), kTriangle);
  // Five spare bytes make 59 for six points, still under ten a point, so the 9-byte layout is
  // kept. Eighteen spare bytes would make 72, the length of the 12-byte layout.
  EXPECT_EQ(LoadPath(PathBlock(kTriangle, 9) + QByteArray(5, 0)), kTriangle);
  // With a count of 0 there is no size per point to work out. The result is empty whether nothing
  // follows or, as in the next line, 30 bytes that must not be read as records.
  EXPECT_TRUE(LoadPath(Int32Bytes(0)).empty());
  EXPECT_TRUE(LoadPath(Int32Bytes(0) + QByteArray(30, 1)).empty());
}

TEST_F(ComponentReader, PathDataThatPromisesMoreThanItHoldsIsRefused) {
  // Shared by the blocks that end too early, including those too short to hold even the 4-byte
  // count.
  const QString shortBlock =
      QStringLiteral("Error reading TPath.Data.Path: Path data is shorter than its point count");
  // A negative count is refused as such even when complete records follow it. Two points in 23
  // bytes are refused although two 9-byte records would need only 18, because 11 whole bytes a
  // point is not taken for the 9-byte layout. The count 0x7FFFFFFF times a record size does not
  // fit 32 bits, so the length check must not wrap round. The last row is one complete 12-byte
  // record whose kind, 4, is unknown.
  const struct {
    QByteArray Block;
    QString Message;
  } kCases[] = {
      {Int32Bytes(-1), QStringLiteral("Error reading TPath.Data.Path: Argument out of range")},
      {Int32Bytes(-1) + PathBlock(kTriangle, 12).mid(4),
       QStringLiteral("Error reading TPath.Data.Path: Argument out of range")},
      {QByteArray(), shortBlock},
      {QByteArray(3, 0), shortBlock},
      {Int32Bytes(2) + QByteArray(12, 0), shortBlock},           // one record of two
      {Int32Bytes(2) + QByteArray(23, 0), shortBlock},           // 11.5 bytes a record
      {Int32Bytes(0x7FFFFFFF) + QByteArray(24, 0), shortBlock},  // a count no block holds
      {Int32Bytes(1) + Int32Bytes(4) + QByteArray(8, 0),
       QStringLiteral("Error reading TPath.Data.Path: Invalid property value")},  // no such kind
  };
  for (const auto& c : kCases) {
    // An empty block is written as {}, which the parser accepts, so the message comes from the
    // path data and not from the syntax.
    const QString text = "object TPath\n  Data.Path = {" + Hex(c.Block) + "}\nend";
    EXPECT_EQ(LoadError(text), c.Message) << text.toStdString();
  }
}

TEST_F(ComponentReader, OutlineBoxCountsEveryStoredPointButClose) {
  using K = TPathPointKind;
  // The box spans the stored points, not the drawn curve. In the first row the shape covers only x
  // 10 to 20, but the moves to 0,0 and 48,48 widen the box to 48 by 48. In the second a control
  // point at x = -5 and another at 100 give a width of 105. A single point gives a box of no size
  // at its own place, and no points give the null rectangle.
  const struct {
    const char* Name;
    std::vector<TPathData::TPathPoint> Points;
    QRectF Box;
  } kCases[] = {
      {"lone moves pin the frame",
       {{K::MoveTo, {0, 0}},
        {K::Close, {0, 0}},
        {K::MoveTo, {48, 48}},
        {K::MoveTo, {10, 12}},
        {K::LineTo, {20, 12}},
        {K::LineTo, {20, 30}},
        {K::Close, {10, 12}}},
       QRectF(0, 0, 48, 48)},
      {"control points outside the curve",
       {{K::MoveTo, {0, 0}},
        {K::CurveTo, {-5, 100}},
        {K::CurveTo, {100, 100}},
        {K::CurveTo, {90, 0}},
        {K::Close, {0, 0}}},
       QRectF(-5, 0, 105, 100)},
      {"close points ignored",
       {{K::MoveTo, {1, 2}}, {K::LineTo, {3, 5}}, {K::Close, {-100, 900}}},
       QRectF(1, 2, 2, 3)},
      {"one point", {{K::MoveTo, {7, 8}}}, QRectF(7, 8, 0, 0)},
      {"empty", {}, QRectF()},
  };
  for (const auto& c : kCases)
    for (int recordSize : {9, 12}) {
      // Names the row and layout in any failure below, since the same assertions run for each
      // combination.
      SCOPED_TRACE(testing::Message() << c.Name << ", " << recordSize << "-byte records");
      auto path = LoadAs<TPath>("object TPath\n  Data.Path = {" +
                                Hex(PathBlock(c.Points, recordSize)) + "}\nend");
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(path->Data().GetBounds(), c.Box);
    }
}

// -- values

TEST_F(ComponentReader, ColourSpellingsMeanTheSameColour) {
  // Decimal colours may be written unsigned or signed: 4294967295 and -1 have the same 32 bits.
  // Names and hex digits ignore case, but the x prefix does not: a capital X is refused among the
  // reading failures above.
  const char* kWhite[] = {"claWhite", "clWhite",    "xFFFFFFFF", "xffffffff",
                          "CLAWHITE", "4294967295", "-1",        "$FFFFFFFF"};
  for (const char* spelling : kWhite) {
    auto path = LoadAs<TPath>(QStringLiteral("object TPath\n  Fill.Color = %1\nend").arg(spelling));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Fill().Color(), 0xFFFFFFFFu) << spelling;
  }
  // Hex digits are read as one number in the order alpha, red, green, blue. A short value such as
  // x1 is therefore just 1, with alpha 0, and is not widened to an opaque colour.
  const struct {
    const char* Spelling;
    TAlphaColor Color;
  } kOthers[] = {
      {"claNull", 0},
      {"clNull", 0},
      {"xFFABEAD1", 0xFFABEAD1},
      {"x80FF0000", 0x80FF0000},
      {"x1", 1},
      {"claDarkgrey", 0xFFA9A9A9},
      {"claAliceblue", 0xFFF0F8FF},
      {"clYellowgreen", 0xFF9ACD32},
  };
  for (const auto& c : kOthers) {
    auto path =
        LoadAs<TPath>(QStringLiteral("object TPath\n  Fill.Color = %1\nend").arg(c.Spelling));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Fill().Color(), c.Color) << c.Spelling;
  }
  // A keyword of later CSS is not one of the 147.
  EXPECT_EQ(LoadError("object TPath\n  Fill.Color = claRebeccapurple\nend"),
            QStringLiteral("Error reading TPath.Fill.Color: Invalid property value"));
}

// An enumeration value is accepted with or without the prefix of its type, such as al for Align,
// pw for WrapMode, bk for a brush kind and sd for a dash.
TEST_F(ComponentReader, EnumerationNamesIgnoreCaseAndTakeTheOlderPrefixedNames) {
  for (const char* name : {"Client", "client", "alClient", "ALCLIENT"}) {
    auto layout = LoadAs<TLayout>(QStringLiteral("object TLayout\n  Align = %1\nend").arg(name));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Align(), TAlignLayout::Client) << name;
  }
  auto path = LoadAs<TPath>(
      "object TPath\n  WrapMode = pwFit\n  Stroke.Kind = bkNone\n  Stroke.Dash = sdDashDot\nend");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->WrapMode(), TPathWrapMode::Fit);
  EXPECT_EQ(path->Stroke().Kind(), TBrushKind::None);
  EXPECT_EQ(path->Stroke().Dash(), TStrokeDash::DashDot);
  // A prefix belongs to its own type only.
  EXPECT_NE(LoadError("object TLayout\n  Align = pwClient\nend"), QString());
}

// Quoted parts and # codes that touch are joined directly, while + joins parts across a line break
// or on the same line. A doubled quote stands for one quote. Codes are decimal, or hex after $:
// #$41 is 65, "A". Code 128512 lies beyond 16 bits and must become a surrogate pair in the
// QString, not a cut-off single unit.
TEST_F(ComponentReader, StringsJoinPartsCodesAndContinuations) {
  const struct {
    const char* Written;
    QString Text;
  } kCases[] = {
      {"'It''s'", QStringLiteral("It's")},
      {"''", QString()},
      {"'a'#13#10'b'", QStringLiteral("a\r\nb")},
      {"#$41#66'c'", QStringLiteral("ABc")},
      {"'one ' +\n    'two' + 'three'", QStringLiteral("one twothree")},
      {"'中文' + #20013", QStringLiteral("中文中")},
      {"#128512", QString::fromUtf8("\xF0\x9F\x98\x80")},
  };
  for (const auto& c : kCases) {
    auto text = LoadAs<TText>(QStringLiteral("object TText\n  Text = %1\nend").arg(c.Written));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), c.Text) << c.Written;
  }
}

// A number may have an exponent with leading zeros (1.5E+002 is 150), end in a bare point, or be
// hex even for a float property ($10 is 16).
TEST_F(ComponentReader, NumbersReadWithThePointWhateverTheLocale) {
  const struct {
    const char* Written;
    float Value;
  } kCases[] = {
      {"224.00000000000000000", 224},
      {"2.271497964859009", 2.271497964859009f},
      {"-3", -3},
      {"1.5E+002", 150},
      {"25e-1", 2.5},
      {"$10", 16},
      {"-0.5", -0.5},
      {"7.", 7},
  };
  for (const auto& c : kCases) {
    auto layout =
        LoadAs<TLayout>(QStringLiteral("object TLayout\n  RotationAngle = %1\nend").arg(c.Written));
    ASSERT_TRUE(layout);
    // The property holds a float, so the comparison allows for rounding in the last places.
    EXPECT_FLOAT_EQ(layout->RotationAngle(), c.Value) << c.Written;
  }
}

TEST_F(ComponentReader, InvalidUtf8BecomesReplacementCharacters) {
  // 0xC3 announces a two-byte character, but the closing quote follows it. Each bad byte must
  // become one U+FFFD without swallowing that quote, or the string would never end.
  QByteArray text = "object TText\n  Text = 'a\xFF\xC3'\nend";
  // The raw bytes go straight to the parser. Load and LoadError take a QString, which could not
  // carry them unchanged.
  std::unique_ptr<TComponent> root = ReadComponent(ParseObjectText(text));
  EXPECT_EQ(dynamic_cast<TText&>(*root).Text(), QStringLiteral("a\uFFFD\uFFFD"));
  // fromUtf8 has already put two U+FFFD in place of the bytes, so what is checked here is that
  // such characters do not pass as a component name.
  EXPECT_EQ(LoadError(QString::fromUtf8("object \xFF\xFE: TLayout\nend")),
            QStringLiteral("''\uFFFD\uFFFD'' is not a valid component name"));
}

// Every value kind that drawings use, read back from the tree.
TEST_F(ComponentReader, EveryPropertyOfADrawingIsRead) {
  // The text mixes the accepted spellings on purpose of coverage: prefixed and plain enumeration
  // names, booleans in several cases, and list numbers as 1.5, $3 and 4.0E0. A closing bracket
  // directly followed by a double quote would end the raw literal, so keep that pair out of it
  // when adding values.
  const char* kText = R"(OBJECT Root: TLayout
  Position.X = 224.00000000000000000
  Position.Y = 142.00000000000000000
  Size.Width = 300.00000000000000000
  Size.Height = 200.00000000000000000
  Size.PlatformDefault = False
  Margins.Left = 1.00000000000000000
  Margins.Top = 2.00000000000000000
  Padding.Right = 3.00000000000000000
  Padding.Bottom = 4.00000000000000000
  Opacity = 0.50000000000000000
  RotationAngle = 45.00000000000000000
  Scale.X = 2.00000000000000000
  Scale.Y = 3.00000000000000000
  ClipChildren = True
  HitTest = False
  Locked = true
  Visible = FALSE
  Enabled = False
  TabOrder = 7
  object Box: TRectangle
    Align = alClient
    Corners = [TopLeft, crBottomRight]
    CornerType = InnerLine
    Sides = []
    XRadius = 5.00000000000000000
    YRadius = 6.00000000000000000
    Fill.Kind = Gradient
    Fill.Gradient.Style = Radial
    Fill.Gradient.StartPosition.X = 0.25000000000000000
    Fill.Gradient.StopPosition.Y = 0.75000000000000000
    Fill.Gradient.Points = <
      item
        Color = claRed
      end
      item
        Color = x800000FF
        Offset = 0.40000000000000000
      end
      item
        Color = xFF00FF00
        Offset = 1.00000000000000000
      end>
    Stroke.Color = claBlue
    Stroke.Thickness = 2.50000000000000000
    Stroke.Cap = Round
    Stroke.Join = sjBevel
    Stroke.Dash = Custom
    Stroke.CustomDash = (2 1.5 $3 4.0E0)
  end
  object Lines: TLayout
    object TLine
      LineType = Top
    end
    object TPie
      StartAngle = 10.00000000000000000
      EndAngle = 200.00000000000000000
    end
    object TArc
    end
    object TCircle
    end
    object TEllipse
    end
    object TRoundRect
      Corners = [TopRight]
    end
  end
  object Caption: TText
    Text = 'Vantelo ' + #$2014 + ' 图标'
    Color = claNavy
    Font.Family = 'Noto Sans'
    Font.Size = 18.00000000000000000
    Font.Style = [fsBold, Italic]
    HorzTextAlign = Leading
    VertTextAlign = taTrailing
    WordWrap = False
  end
  object Inner: TScaledLayout
    OriginalWidth = 40.00000000000000000
    OriginalHeight = 30.00000000000000000
  end
  object Clock: TTimer
    Interval = 250
    Enabled = False
  end
  object Styles: TStyleBook
    UseStyleManager = True
  end
end)";
  auto root = LoadAs<TLayout>(QString::fromUtf8(kText));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Name(), QStringLiteral("Root"));
  // The root has no owner; the caller's unique_ptr alone keeps it, and with it the tree, alive.
  EXPECT_EQ(root->Owner(), nullptr);
  EXPECT_FLOAT_EQ(root->Position().X(), 224);
  EXPECT_FLOAT_EQ(root->Position().Y(), 142);
  EXPECT_FALSE(root->Size().PlatformDefault());
  EXPECT_FLOAT_EQ(root->Size().Width(), 300);
  EXPECT_FLOAT_EQ(root->Size().Height(), 200);
  EXPECT_FLOAT_EQ(root->Margins().Left(), 1);
  EXPECT_FLOAT_EQ(root->Margins().Top(), 2);
  EXPECT_FLOAT_EQ(root->Padding().Right(), 3);
  EXPECT_FLOAT_EQ(root->Padding().Bottom(), 4);
  EXPECT_FLOAT_EQ(root->Opacity(), 0.5);
  EXPECT_FLOAT_EQ(root->RotationAngle(), 45);
  EXPECT_FLOAT_EQ(root->Scale().X(), 2);
  EXPECT_FLOAT_EQ(root->Scale().Y(), 3);
  EXPECT_TRUE(root->ClipChildren());
  EXPECT_FALSE(root->HitTest());
  EXPECT_TRUE(root->Locked());
  EXPECT_FALSE(root->Visible());
  EXPECT_FALSE(root->Enabled());
  EXPECT_EQ(root->TabOrder(), 7);

  // Every object is owned by the root and parented by its enclosing block, in text order.
  ASSERT_EQ(root->ChildrenCount(), 6);
  // Twelve is the six direct children plus the six shapes inside Lines. Ownership is flat while
  // parenting is nested, so the two counts differ.
  EXPECT_EQ(root->ComponentCount(), 12);
  for (int i = 0; i < root->ComponentCount(); ++i)
    EXPECT_EQ(root->Components(i)->Owner(), root.get());

  // A cast to a reference throws when the class is wrong, which ends the test at once. The index
  // is in range because the number of children was asserted above.
  auto& box = dynamic_cast<TRectangle&>(*root->Children(0));
  EXPECT_EQ(box.Name(), QStringLiteral("Box"));
  EXPECT_EQ(box.Align(), TAlignLayout::Client);
  EXPECT_EQ(box.Corners(), SetOf(TCorner::TopLeft) | SetOf(TCorner::BottomRight));
  EXPECT_EQ(box.CornerType(), TCornerType::InnerLine);
  // An empty list in brackets is a real value, the set with no members, and not a property left
  // unset.
  EXPECT_EQ(box.Sides(), 0u);
  EXPECT_FLOAT_EQ(box.XRadius(), 5);
  EXPECT_FLOAT_EQ(box.YRadius(), 6);
  const TBrush& fill = box.Fill();
  EXPECT_EQ(fill.Kind(), TBrushKind::Gradient);
  EXPECT_EQ(fill.Gradient().Style(), TGradientStyle::Radial);
  EXPECT_FLOAT_EQ(fill.Gradient().StartPosition().X(), 0.25);
  EXPECT_FLOAT_EQ(fill.Gradient().StopPosition().Y(), 0.75);
  const TGradientPoints& points = fill.Gradient().Points();
  ASSERT_EQ(points.Count(), 3);  // the two default points were replaced
  EXPECT_EQ(points.Points(0).Color(), 0xFFFF0000u);
  // The first item gives no Offset, so this is the value a newly added point starts with.
  EXPECT_FLOAT_EQ(points.Points(0).Offset(), 0);
  EXPECT_EQ(points.Points(1).Color(), 0x800000FFu);
  EXPECT_FLOAT_EQ(points.Points(1).Offset(), 0.4f);
  EXPECT_EQ(points.Points(2).Color(), 0xFF00FF00u);
  const TStrokeBrush& stroke = box.Stroke();
  EXPECT_EQ(stroke.Color(), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(stroke.Thickness(), 2.5);
  EXPECT_EQ(stroke.Cap(), TStrokeCap::Round);
  EXPECT_EQ(stroke.Join(), TStrokeJoin::Bevel);
  EXPECT_EQ(stroke.Dash(), TStrokeDash::Custom);
  // Exact comparison works because 2, 1.5, 3 and 4 have exact float representations.
  EXPECT_EQ(stroke.CustomDash(), (std::vector<float>{2, 1.5f, 3, 4}));

  auto& lines = dynamic_cast<TLayout&>(*root->Children(1));
  ASSERT_EQ(lines.ChildrenCount(), 6);
  const char* kClasses[] = {"TLine", "TPie", "TArc", "TCircle", "TEllipse", "TRoundRect"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines.Children(i)->ClassName(), QString::fromLatin1(kClasses[i]));
    // Six objects without a name live under one root, so the check for duplicate names must leave
    // empty names out.
    EXPECT_EQ(lines.Children(i)->Name(), QString());
    // The owner is the root even though the parent is Lines.
    EXPECT_EQ(lines.Children(i)->Owner(), root.get());
  }
  EXPECT_EQ(dynamic_cast<TLine&>(*lines.Children(0)).LineType(), TLineType::Top);
  EXPECT_FLOAT_EQ(dynamic_cast<TPie&>(*lines.Children(1)).StartAngle(), 10);
  EXPECT_FLOAT_EQ(dynamic_cast<TPie&>(*lines.Children(1)).EndAngle(), 200);
  EXPECT_EQ(dynamic_cast<TRoundRect&>(*lines.Children(5)).Corners(), SetOf(TCorner::TopRight));

  auto& caption = dynamic_cast<TText&>(*root->Children(2));
  EXPECT_EQ(caption.Text(), QStringLiteral("Vantelo — 图标"));
  EXPECT_EQ(caption.Color(), 0xFF000080u);
  EXPECT_EQ(caption.Font().Family(), QStringLiteral("Noto Sans"));
  EXPECT_FLOAT_EQ(caption.Font().Size(), 18);
  EXPECT_EQ(caption.Font().Style(), SetOf(TFontStyle::Bold) | SetOf(TFontStyle::Italic));
  EXPECT_EQ(caption.HorzTextAlign(), TTextAlign::Leading);
  EXPECT_EQ(caption.VertTextAlign(), TTextAlign::Trailing);
  EXPECT_FALSE(caption.WordWrap());

  auto& inner = dynamic_cast<TScaledLayout&>(*root->Children(3));
  EXPECT_FLOAT_EQ(inner.OriginalWidth(), 40);
  EXPECT_FLOAT_EQ(inner.OriginalHeight(), 30);

  auto& clock = dynamic_cast<TTimer&>(*root->Children(4));
  EXPECT_EQ(clock.Name(), QStringLiteral("Clock"));
  EXPECT_EQ(clock.Interval(), 250);
  EXPECT_FALSE(clock.Enabled());
  // The object is written as Styles; the lookup by name ignores case.
  auto* styles = dynamic_cast<TStyleBook*>(root->FindComponent(QStringLiteral("styles")));
  ASSERT_NE(styles, nullptr);
  EXPECT_TRUE(styles->UseStyleManager());
  EXPECT_EQ(styles->Parent(), root.get());
}

TEST_F(ComponentReader, HeaderWordsAndClassNamesIgnoreCase) {
  // Line breaks carry no meaning of their own, as the one-line text shows. ClassName gives the
  // class's own spelling, not the one in the text.
  for (const char* text : {"object TPath\nend", "Object tpath\nEnd", "OBJECT TPATH END",
                           "inherited TPath\nend", "INLINE TPath\nend"}) {
    std::unique_ptr<TComponent> root = Load(QString::fromLatin1(text));
    EXPECT_EQ(root->ClassName(), QStringLiteral("TPath")) << text;
    EXPECT_EQ(root->Name(), QString());
  }
}

TEST_F(ComponentReader, BlocksCutFromDerivedFormsLoadLikeObjects) {
  // The number in brackets after the class is accepted but does not place the object: P carries
  // [2] and is still the first child of Inner. It must be a number all the same, as the last check
  // shows.
  std::unique_ptr<TComponent> root = Load(QStringLiteral(
      "inherited Frame: TLayout\n  inline Inner: TLayout [0]\n    inherited P: TPath [2]\n"
      "      Fill.Color = claRed\n    end\n  end\n  object Q: TPath\n  end\nend"));
  auto& frame = dynamic_cast<TLayout&>(*root);
  ASSERT_EQ(frame.ChildrenCount(), 2);
  EXPECT_EQ(frame.Children(0)->Name(), QStringLiteral("Inner"));
  EXPECT_EQ(frame.Children(0)->Children(0)->Name(), QStringLiteral("P"));
  EXPECT_EQ(LoadError(QStringLiteral("inherited A: TLayout [x]\nend")),
            QStringLiteral("Number expected on line 1"));
}

// -- ownership, notification and references, with classes of the test's own

int gLiveProbes = 0;

// Counts its instances in gLiveProbes from constructor to destructor, so a count of 0 after a load
// proves that no probe was left behind. Its properties let a text ask for a reference, say that
// one is expected, or fail in the middle of reading.
class TProbe : public TFmxObject {
 public:
  explicit TProbe(TComponent* owner) : TFmxObject(owner) { ++gLiveProbes; }
  ~TProbe() override { --gLiveProbes; }
  QString ClassName() const override { return QStringLiteral("TProbe"); }
  // Records whether the reference was already set when loading ended for this object. If Loaded
  // ran before references were resolved, a probe with ExpectBuddy = True would keep LoadedAtEnd
  // false.
  void Loaded() override {
    TFmxObject::Loaded();
    LoadedAtEnd = Buddy != nullptr || !ExpectBuddy;
  }
  void SetBuddy(TProbe* buddy) { Buddy = buddy; }
  void SetExpectBuddy(bool value) { ExpectBuddy = value; }
  // Raises from inside a property setter, at a point where earlier objects of the tree already
  // exist. False does nothing.
  void SetFail(bool value) {
    if (value) throw EArgumentException(QStringLiteral("failed on purpose"));
  }

  // A plain reference that the probe never deletes; the probes are freed through their owner.
  TProbe* Buddy = nullptr;
  bool ExpectBuddy = false;
  bool LoadedAtEnd = false;
};

}  // namespace

// The specialization stands outside the unnamed namespace, which is closed before it and opened
// again after it, because it must be declared in a namespace that encloses the ClassOf template.
// It also has to come before the first use of ClassOf<TProbe> in the fixture below.
template <>
const TClass& ClassOf<TProbe>() {
  // Built on the first call and the same object afterwards. The list ties each property name in a
  // text to the setter that the reader calls.
  static const TClass cls(
      QStringLiteral("TProbe"), &ClassOf<TFmxObject>(), &CreateInstance<TProbe>,
      {
          Published::Component(QStringLiteral("Buddy"), &TProbe::SetBuddy),
          Published::Boolean(QStringLiteral("ExpectBuddy"), &TProbe::SetExpectBuddy),
          Published::Boolean(QStringLiteral("Fail"), &TProbe::SetFail),
      });
  return cls;
}

namespace {

// The framework makes a new fixture for each test, so each one starts with a registry that holds
// TProbe alone and the shared default registry is not touched.
class ReaderOwnership : public testing::Test {
 protected:
  void SetUp() override { Registry.RegisterClass(ClassOf<TProbe>()); }
  TClassRegistry Registry;
};

TEST_F(ReaderOwnership, AFailedLoadLeavesNothingBehind) {
  // The faults strike at different stages: in a setter after five probes were made, at an unknown
  // class three levels down, at a repeated name, and when references are resolved after the whole
  // tree was built.
  const char* kTexts[] = {
      // a property of the fifth object
      "object P: TProbe\n  object A: TProbe\n    object B: TProbe\n    end\n  end\n"
      "  object C: TProbe\n    object D: TProbe\n      Fail = True\n    end\n  end\nend",
      // an unknown class deep inside
      "object P: TProbe\n  object A: TProbe\n    object B: TProbe\n      object X: TNothing\n"
      "      end\n    end\n  end\nend",
      // a duplicate name after other objects were placed
      "object P: TProbe\n  object A: TProbe\n  end\n  object A: TProbe\n  end\nend",
      // a reference to a component of the wrong class, found only at the end
      "object P: TProbe\n  object A: TProbe\n    Buddy = Q\n  end\n  object Q: TComponent\n  end\n"
      "end",
  };
  // Needed by the last text, whose Q would otherwise fail as an unknown class before its reference
  // was ever checked.
  Registry.RegisterClass(ClassOf<TComponent>());
  for (const char* text : kTexts) {
    EXPECT_NE(LoadError(QString::fromLatin1(text), Registry), QString()) << text;
    // The count is checked after each text, so a leak is reported with the text that caused it.
    EXPECT_EQ(gLiveProbes, 0) << text;
  }
  // The loop accepts any message. This pins the last text to the reference fault: Q exists, but it
  // is not a TProbe.
  EXPECT_EQ(LoadError(QString::fromLatin1(kTexts[3]), Registry),
            QStringLiteral("Error reading A.Buddy: Invalid property value"));
}

TEST_F(ReaderOwnership, ReferencesResolveByNameBeforeLoadingEnds) {
  // Buddy = Later points forward to an object not yet read, and Buddy = p points back to the root
  // in another case. nil leaves the reference null, and so does a name that is not found, without
  // an error.
  std::unique_ptr<TComponent> root = ReadComponent(
      ParseObjectText("object P: TProbe\n  ExpectBuddy = True\n  Buddy = Later\n"
                      "  object A: TProbe\n    ExpectBuddy = True\n    Buddy = p\n  end\n"
                      "  object Later: TProbe\n    Buddy = nil\n  end\n"
                      "  object Lost: TProbe\n    Buddy = Elsewhere.Thing\n  end\nend"),
      Registry);
  auto& p = dynamic_cast<TProbe&>(*root);
  auto* a = dynamic_cast<TProbe*>(p.FindComponent(QStringLiteral("A")));
  auto* later = dynamic_cast<TProbe*>(p.FindComponent(QStringLiteral("Later")));
  auto* lost = dynamic_cast<TProbe*>(p.FindComponent(QStringLiteral("Lost")));
  ASSERT_TRUE(a && later && lost);
  EXPECT_EQ(p.Buddy, later);
  EXPECT_EQ(a->Buddy, &p);
  EXPECT_EQ(later->Buddy, nullptr);
  EXPECT_EQ(lost->Buddy, nullptr);
  // LoadedAtEnd starts as false, so this also proves that Loaded was called on all four, even on
  // the two that expect no buddy.
  for (TProbe* probe : {&p, a, later, lost})
    EXPECT_TRUE(probe->LoadedAtEnd) << probe->Name().toStdString();
  // Frees the other three probes along with the root; a, later and lost must not be used from here
  // on.
  root.reset();
  EXPECT_EQ(gLiveProbes, 0);
}

TEST_F(ReaderOwnership, EachLoadIsItsOwnTree) {
  const QByteArray text = "object P: TProbe\n  object A: TProbe\n  end\nend";
  auto first = ReadComponent(ParseObjectText(text), Registry);
  auto second = ReadComponent(ParseObjectText(text), Registry);
  EXPECT_EQ(first->Name(), second->Name());
  EXPECT_NE(first->FindComponent(QStringLiteral("A")), second->FindComponent(QStringLiteral("A")));
  // The first tree goes while the second is still in use, so anything shared between them would
  // show in the checks that follow.
  first.reset();
  EXPECT_EQ(second->ComponentCount(), 1);
  second.reset();
  EXPECT_EQ(gLiveProbes, 0);
}

}  // namespace
