#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "platform/controls/layouts.h"
#include "platform/controls/shapes.h"
#include "tests/image_diff.h"

// Renders a drawing of our own that uses every kind of shape and compares it with the
// reference picture checked in beside this file. VANTELO_UPDATE_GOLDEN=1 rewrites the
// reference; on a mismatch the rendering and a difference picture are written to the
// working directory for inspection.

namespace {

template <class T>
T* Add(TControl& parent, float x, float y, float w, float h) {
  auto* c = new T;
  c->SetBounds(x, y, w, h);
  c->SetParent(&parent);
  return c;
}

void Star(TPathData& d) {
  // A five-pointed star written in its own units, far from the origin; Fit places it.
  d.MoveTo({500, 0});
  d.LineTo({612, 345});
  d.LineTo({976, 345});
  d.LineTo({682, 559});
  d.LineTo({794, 905});
  d.LineTo({500, 691});
  d.LineTo({206, 905});
  d.LineTo({318, 559});
  d.LineTo({24, 345});
  d.LineTo({388, 345});
  d.ClosePath();
}

std::unique_ptr<TLayout> Drawing() {
  auto root = std::make_unique<TLayout>();
  root->SetBounds(0, 0, 96, 64);
  auto* card = Add<TRectangle>(*root, 0, 0, 96, 64);
  card->SetAlign(TAlignLayout::Client);
  card->Margins().SetBounds(2, 2, 2, 2);
  card->SetXRadius(10);
  card->SetYRadius(10);
  card->Fill().SetKind(TBrushKind::Gradient);
  card->Fill().Gradient().Points().Points(0).SetColor(0xFF2B5876);
  card->Fill().Gradient().Points().Points(1).SetColor(0xFF4E4376);
  card->Stroke().SetColor(0xFFFFD166);
  card->Stroke().SetThickness(2);

  auto* sun = Add<TCircle>(*card, 8, 8, 28, 28);
  sun->Fill().SetKind(TBrushKind::Gradient);
  sun->Fill().Gradient().SetStyle(TGradientStyle::Radial);
  sun->Fill().Gradient().Points().Points(0).SetColor(0xFFFFF3B0);
  sun->Fill().Gradient().Points().Points(1).SetColor(0xFFF7931E);
  sun->Stroke().SetKind(TBrushKind::None);

  auto* star = Add<TPath>(*card, 48, 6, 36, 30);
  Star(star->Data());
  star->SetWrapMode(TPathWrapMode::Fit);
  star->Fill().SetColor(0xFFFFFFFF);
  star->Stroke().SetColor(0xFFE63946);
  star->Stroke().SetThickness(1.5f);
  star->Stroke().SetJoin(TStrokeJoin::Round);
  star->SetRotationAngle(12);

  auto* pie = Add<TPie>(*card, 10, 38, 20, 20);
  pie->SetStartAngle(-45);
  pie->SetEndAngle(225);
  pie->Fill().SetColor(0xFFABEAD1);
  pie->Stroke().SetKind(TBrushKind::None);

  auto* line = Add<TLine>(*card, 36, 44, 48, 4);
  line->SetLineType(TLineType::Top);
  line->Stroke().SetColor(0xFFFFFFFF);
  line->Stroke().SetThickness(2);
  line->Stroke().SetDash(TStrokeDash::Dash);
  line->Stroke().SetCap(TStrokeCap::Flat);

  auto* arc = Add<TArc>(*card, 36, 46, 48, 14);
  arc->SetStartAngle(0);
  arc->SetEndAngle(180);
  arc->Stroke().SetColor(0xFF06D6A0);
  arc->Stroke().SetThickness(2);
  arc->SetOpacity(0.6f);

  auto* badge = Add<TEllipse>(*root, 80, 0, 16, 16);
  badge->Fill().SetColor(0xFFE63946);
  badge->Stroke().SetKind(TBrushKind::None);
  badge->Scale().SetPoint({0.75f, 0.75f});
  return root;
}

TEST(Golden, DrawingMatchesReference) {
  const QString reference = QStringLiteral(VANTELO_GOLDEN_DIR "/drawing.png");
  auto root = Drawing();
  const QImage actual = root->MakeScreenshot()->Image().convertToFormat(QImage::Format_ARGB32);
  if (std::getenv("VANTELO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(actual.save(reference));
    GTEST_SKIP() << "reference rewritten";
  }
  const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull()) << "missing " << reference.toStdString();
  ASSERT_EQ(actual.size(), expected.size());

  // Antialiasing may differ by a few levels between rasteriser versions.
  constexpr int Tolerance = 6;
  QImage diff;
  const int differing = CountDifferingPixels(actual, expected, Tolerance, &diff);
  if (differing > 0) {
    actual.save(QDir::current().filePath(QStringLiteral("drawing.actual.png")));
    diff.save(QDir::current().filePath(QStringLiteral("drawing.diff.png")));
  }
  EXPECT_EQ(differing, 0) << "pixels differ by more than " << Tolerance
                          << "; see drawing.actual.png and drawing.diff.png";
}

}  // namespace
