// Drawings written as the platform writes them, one per family of properties, each loaded
// through the reader and painted, so that the picture shows what the property means.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "platform/controls/platform_classes.h"
#include "platform/core/exception.h"
#include "platform/reader/component_reader.h"
#include "tests/gui_application.h"
#include "tests/print_qt.h"

namespace {

class DrawnProperties : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPlatformClasses();
    NeedGuiApplication();
  }

  static std::unique_ptr<TControl> Load(const QString& text) {
    std::unique_ptr<TComponent> root = ReadComponent(ParseObjectText(text.toUtf8()));
    auto* control = dynamic_cast<TControl*>(root.get());
    if (!control) return nullptr;
    root.release();
    return std::unique_ptr<TControl>(control);
  }

  static std::unique_ptr<TBitmap> Shot(const QString& text) {
    std::unique_ptr<TControl> root = Load(text);
    return root ? root->MakeScreenshot() : nullptr;
  }
};

int Alpha(const TBitmap& b, int x, int y) {
  return b.Image().pixelColor(x, y).alpha();
}

TEST_F(DrawnProperties, EveryControlReadsThePlatformsPropertiesAndTurnsAboutItsCentre) {
  // The square turns a quarter about its top-left corner (RotationCenter 0, 0), so it
  // swings from x 20..40 to x 0..20; the other lines are read and change nothing drawn.
  const auto shot = Shot(QStringLiteral(R"(object Frame: TLayout
  Width = 60.000000000000000000
  Height = 60.000000000000000000
  Anchors = [akLeft, akTop, akRight]
  StyleName = 'frame'
  object Square: TRectangle
    Anchors = [akRight, akBottom]
    Position.X = 20.000000000000000000
    Position.Y = 20.000000000000000000
    Size.Width = 20.000000000000000000
    Size.Height = 20.000000000000000000
    Size.PlatformDefault = False
    RotationAngle = 90.000000000000000000
    RotationCenter.X = 0.000000000000000000
    RotationCenter.Y = 0.000000000000000000
    Fill.Color = claRed
    Stroke.Kind = None
    Hint = 'A square'
    ShowHint = True
    ParentShowHint = False
    Cursor = crHandPoint
    DragMode = dmAutomatic
    EnableDragHighlight = False
    TabStop = False
    CanFocus = True
    CanParentFocus = True
    DisabledOpacity = 0.400000005960464500
    Touch.InteractiveGestures = [Pan, LongTap, igDoubleTap]
    TouchTargetExpansion.Left = 6.000000000000000000
    Tag = 3
    Margins.Left = 1.000000000000000000
    Padding.Top = 2.000000000000000000
    ClipChildren = True
    Visible = True
    Opacity = 1.000000000000000000
    Scale.X = 1.000000000000000000
  end
end)"));
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->Width(), 60);  // the older Width and Height size the root
  EXPECT_EQ(Alpha(*shot, 10, 30), 255);
  EXPECT_EQ(Alpha(*shot, 30, 30), 0);
}

TEST_F(DrawnProperties, LinesRunAlongTheEdgeTheirTypeAndLocationName) {
  const struct {
    const char* Lines;
    int InkedRow, ClearRow;  // at x 20 in a 40 x 20 line with a 4-unit stroke
  } kCases[] = {
      {"LineType = Bottom\n    LineLocation = Inner", 17, 15},
      {"LineType = Bottom", 19, 17},  // Boundary: half the stroke lies below the control
      {"LineType = Top\n    LineLocation = InnerWithin", 2, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Lines);
    const auto shot = Shot(QStringLiteral(R"(object TLayout
  Size.Width = 40.000000000000000000
  Size.Height = 24.000000000000000000
  Size.PlatformDefault = False
  object TLine
    Size.Width = 40.000000000000000000
    Size.Height = 20.000000000000000000
    Size.PlatformDefault = False
    Stroke.Thickness = 4.000000000000000000
    ShortenLine = True
    %1
  end
end)")
                               .arg(QString::fromLatin1(c.Lines)));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(Alpha(*shot, 20, c.InkedRow), 255);
    EXPECT_EQ(Alpha(*shot, 20, c.ClearRow), 0);
    EXPECT_EQ(Alpha(*shot, 0, c.InkedRow), 0);  // ShortenLine: half a stroke short
  }
}

// A 2 x 1 PNG, red then blue, as the hexadecimal of a binary block.
QString CheckerPng() {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0xFFFF0000);
  picture.setPixel(1, 0, 0xFF0000FF);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toHex().toUpper());
}

QString BitmapFill(const char* wrapMode, const QString& png) {
  return QStringLiteral(R"(object TRectangle
  Size.Width = 8.000000000000000000
  Size.Height = 1.000000000000000000
  Size.PlatformDefault = False
  Fill.Kind = Bitmap
  Fill.Bitmap.Bitmap.PNG = {%1}
  Fill.Bitmap.WrapMode = %2
  Stroke.Kind = None
end)")
      .arg(png, QString::fromLatin1(wrapMode));
}

TEST_F(DrawnProperties, BitmapBrushesTileStretchOrPlaceTheirPicture) {
  // Along the 8-unit row: R mostly red, B mostly blue, 0 nothing (a stretched picture
  // blends where its halves meet, so only the pixels away from the seam are asked).
  const struct {
    const char* WrapMode;
    const char* Row;
  } kCases[] = {
      {"Tile", "RBRBRBRB"},
      {"TileOriginal", "RB000000"},
      {"TileStretch", " RR  BB "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.WrapMode);
    const auto shot = Shot(BitmapFill(c.WrapMode, CheckerPng()));
    ASSERT_NE(shot, nullptr);
    for (int x = 0; x < 8; ++x) {
      const QColor pixel = shot->Image().pixelColor(x, 0);
      switch (c.Row[x]) {
        case 'R':
          EXPECT_TRUE(pixel.alpha() == 255 && pixel.red() > 200 && pixel.blue() < 60) << x;
          break;
        case 'B':
          EXPECT_TRUE(pixel.alpha() == 255 && pixel.blue() > 200 && pixel.red() < 60) << x;
          break;
        case '0':
          EXPECT_EQ(pixel.alpha(), 0) << x;
          break;
      }
    }
  }
  // A picture that is not a whole PNG is refused like a broken picture file.
  try {
    Shot(BitmapFill("Tile", CheckerPng().left(60)));
    ADD_FAILURE() << "a cut PNG loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral(
                  "Error reading TRectangle.Fill.Bitmap.Bitmap.PNG: Loading bitmap failed (PNG)."));
  }
}

// The columns that hold ink, and the ink in all.
struct TInk {
  int Left = -1, Right = -1;
  qint64 Total = 0;
};

TInk InkOf(const TBitmap& shot) {
  TInk ink;
  for (int x = 0; x < shot.Width(); ++x)
    for (int y = 0; y < shot.Height(); ++y)
      if (const int a = Alpha(shot, x, y); a > 0) {
        if (ink.Left < 0) ink.Left = x;
        ink.Right = x;
        ink.Total += a;
      }
  return ink;
}

TEST_F(DrawnProperties, TextSettingsSetTheFontItsWeightAndAlignment) {
  const QString text = QStringLiteral(R"(object TText
  Size.Width = 200.000000000000000000
  Size.Height = 30.000000000000000000
  Size.PlatformDefault = False
  Text = 'Hello'
  TextSettings.Font.Family = 'DejaVu Sans'
  TextSettings.Font.Size = 20.000000000000000000
  %1
  TextSettings.FontColor = claNavy
  TextSettings.HorzAlign = %2
  TextSettings.VertAlign = Leading
  TextSettings.WordWrap = False
  TextSettings.Trimming = Character
end)");
  const auto boldRight =
      Shot(text.arg(QStringLiteral("TextSettings.Font.StyleExt = {00070000000000000004000000}"),
                    QStringLiteral("Trailing")));
  const auto regularRight = Shot(text.arg(QString(), QStringLiteral("Trailing")));
  const auto regularLeft = Shot(text.arg(QString(), QStringLiteral("Leading")));
  ASSERT_TRUE(boldRight && regularRight && regularLeft);
  const TInk bold = InkOf(*boldRight), right = InkOf(*regularRight), left = InkOf(*regularLeft);
  EXPECT_GE(bold.Right, 195);  // ends at the right edge
  EXPECT_GE(right.Right, 195);
  EXPECT_LE(left.Left, 4);                       // starts at the left edge
  EXPECT_GT(bold.Total, right.Total * 11 / 10);  // bold carries more ink
  EXPECT_EQ(boldRight->Image().pixelColor(bold.Right - 2, 15).blue() > 0 ||
                boldRight->Image().pixelColor(bold.Right - 2, 10).blue() > 0,
            true);

  // The older spellings set the same settings.
  const auto older = Shot(QStringLiteral(R"(object TText
  Size.Width = 200.000000000000000000
  Size.Height = 30.000000000000000000
  Size.PlatformDefault = False
  Text = 'Hello'
  Font.Family = 'DejaVu Sans'
  Font.Size = 20.000000000000000000
  Color = claNavy
  HorzTextAlign = Trailing
  VertTextAlign = Leading
  WordWrap = False
end)"));
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->Image(), regularRight->Image());
}

TEST_F(DrawnProperties, AutoSizeFitsTheControlToItsText) {
  const auto root = Load(QStringLiteral(R"(object TText
  Size.Width = 300.000000000000000000
  Size.Height = 300.000000000000000000
  Size.PlatformDefault = False
  AutoSize = True
  Text = 'Hi'
  TextSettings.Font.Size = 20.000000000000000000
  TextSettings.WordWrap = False
end)"));
  ASSERT_NE(root, nullptr);
  EXPECT_GT(root->Width(), 10);
  EXPECT_LT(root->Width(), 60);
  EXPECT_GT(root->Height(), 18);
  EXPECT_LT(root->Height(), 40);
}

}  // namespace
