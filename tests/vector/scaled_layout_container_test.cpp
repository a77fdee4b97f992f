/*
 * Checks that a container fits its scaled children by changing their scale instead of their size,
 * and that a scaled layout draws its content stretched to its own bounds. The factor on an axis is
 * container side over child side; Fit puts the smaller on both axes, Stretch keeps the two apart,
 * and the child is centred. Factors are renewed when a child is added, the wrap mode is set or the
 * container is resized, but not when a child resizes itself.
 */
#include "vector/scaled_layout_container.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/shapes.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

namespace {

// A 200 x 100 container; children are added by the tests.
struct ContainerFixture : testing::Test {
  ContainerFixture() { Container.SetBounds(0, 0, 200, 100); }

  // The size is set before the parent because joining the container is what computes the scale. In
  // the other order the child would be scaled for its default size, and the later SetBounds would
  // not correct that.
  TScaledLayout* AddScaled(float w, float h) {
    auto* child = new TScaledLayout;
    child->SetBounds(0, 0, w, h);
    child->SetParent(&Container);
    return child;
  }

  TScaledLayoutContainer Container;
};

void ExpectScale(const TControl& c, float sx, float sy) {
  EXPECT_FLOAT_EQ(c.Scale().X(), sx);
  EXPECT_FLOAT_EQ(c.Scale().Y(), sy);
}

TEST_F(ContainerFixture, StartsWithFitAndScalesUniformlyCentred) {
  EXPECT_EQ(Container.WrapMode(), TWrapMode::Fit);
  TScaledLayout* child = AddScaled(100, 100);
  ExpectScale(*child, 1, 1);
  EXPECT_EQ(child->Align(), TAlignLayout::Center);
  // Centred without changing its own size: 100 x 100 in the middle of 200 x 100.
  EXPECT_FLOAT_EQ(child->Position().X(), 50);
  EXPECT_FLOAT_EQ(child->Position().Y(), 0);
  EXPECT_FLOAT_EQ(child->Width(), 100);
  EXPECT_FLOAT_EQ(child->Height(), 100);
}

TEST_F(ContainerFixture, StretchScalesEachAxis) {
  TScaledLayout* child = AddScaled(100, 100);
  Container.SetWrapMode(TWrapMode::Stretch);
  ExpectScale(*child, 2, 1);
  EXPECT_EQ(child->Align(), TAlignLayout::Center);
  // The centring counts the scaled width: (200 - 100 * 2) / 2 = 0, where Fit gave (200 - 100 * 1)
  // / 2 = 50.
  EXPECT_FLOAT_EQ(child->Position().X(), 0);
  EXPECT_FLOAT_EQ(child->Width(), 100);
  // Back to Fit: the smaller factor on both axes.
  Container.SetWrapMode(TWrapMode::Fit);
  ExpectScale(*child, 1, 1);
}

TEST_F(ContainerFixture, FactorsAreSinglePrecisionQuotients) {
  TScaledLayout* child = AddScaled(3, 7);
  Container.SetBounds(0, 0, 10, 10);
  ExpectScale(*child, 10.f / 7.f, 10.f / 7.f);
  Container.SetWrapMode(TWrapMode::Stretch);
  // EXPECT_EQ leaves no tolerance, so each stored factor has to be the float quotient bit for bit.
  EXPECT_EQ(child->Scale().X(), 10.f / 3.f);
  EXPECT_EQ(child->Scale().Y(), 10.f / 7.f);
}

TEST_F(ContainerFixture, ZeroSidesCountAsFactorOne) {
  TScaledLayout* flat = AddScaled(0, 50);  // sx = 1, sy = 2
  ExpectScale(*flat, 1, 1);
  Container.SetWrapMode(TWrapMode::Stretch);
  ExpectScale(*flat, 1, 2);
  TScaledLayout* empty = AddScaled(0, 0);
  ExpectScale(*empty, 1, 1);
  // A container of width 0 gives factor 0 for a child that has a width.
  Container.SetWrapMode(TWrapMode::Fit);
  Container.SetWidth(0);
  ExpectScale(*flat, 1, 1);
  TScaledLayout* wide = AddScaled(10, 10);
  // A zero side of the child is replaced by factor 1, one of the container is not: 0 / 10 = 0 is a
  // real factor here and smaller than 100 / 10 = 10.
  ExpectScale(*wide, 0, 0);
}

TEST_F(ContainerFixture, PlatformDefaultSizeIsTheSizeThatCounts) {
  auto* child = new TScaledLayout;  // never sized: reports its class default
  child->SetParent(&Container);
  const QSizeF d = child->DefaultSize();
  ExpectScale(*child, static_cast<float>(std::min(200 / d.width(), 100 / d.height())),
              static_cast<float>(std::min(200 / d.width(), 100 / d.height())));
}

TEST_F(ContainerFixture, OtherClassesAreLeftAloneButTheirAdditionRescales) {
  TScaledLayout* child = AddScaled(100, 100);
  Container.SetWrapMode(TWrapMode::Stretch);
  child->Scale().SetPoint({5, 5});  // overwritten by the next re-scaling
  auto* rect = new TRectangle;
  rect->SetBounds(1, 2, 3, 4);
  rect->SetAlign(TAlignLayout::None);
  rect->Scale().SetPoint({0.5f, 0.5f});
  // Adding a child of another class is an occasion too: it takes the planted 5, 5 back to 2, 1
  // while the rectangle keeps its scale, alignment and position.
  rect->SetParent(&Container);
  ExpectScale(*child, 2, 1);
  ExpectScale(*rect, 0.5f, 0.5f);
  EXPECT_EQ(rect->Align(), TAlignLayout::None);
  EXPECT_FLOAT_EQ(rect->Position().X(), 1);

  auto* layout = new TLayout;
  layout->SetParent(&Container);
  layout->SetAlign(TAlignLayout::Top);
  Container.SetWidth(300);
  EXPECT_EQ(layout->Align(), TAlignLayout::Top);
  ExpectScale(*layout, 1, 1);
  ExpectScale(*child, 3, 1);
}

TEST_F(ContainerFixture, ChildsOwnResizeWaitsForTheNextOccasion) {
  TScaledLayout* child = AddScaled(100, 100);
  child->SetBounds(0, 0, 50, 50);
  ExpectScale(*child, 1, 1);                    // not yet
  Container.SetWrapMode(Container.WrapMode());  // the same mode still re-scales
  // 200 / 50 = 4 and 100 / 50 = 2, so Fit gives 2.
  ExpectScale(*child, 2, 2);
}

TEST_F(ContainerFixture, OnResizeRunsAfterTheChildrenAreRescaled) {
  TScaledLayout* child = AddScaled(100, 100);
  std::vector<float> seen;
  // The handler reads the child's scale at the moment it is called; run before the re-scaling it
  // would record 1, 2, 2 instead of 2, 2, 4. Setting the wrap mode calls it too, even to the same
  // mode.
  Container.OnResize = [&](TControl&) { seen.push_back(child->Scale().X()); };
  Container.SetWrapMode(TWrapMode::Stretch);
  Container.SetWrapMode(TWrapMode::Stretch);
  Container.SetBounds(0, 0, 400, 100);
  EXPECT_EQ(seen, (std::vector<float>{2, 2, 4}));
}

TEST(ScaledLayout, DrawsItsContentScaledToItsSize) {
  TLayout root;
  root.SetBounds(0, 0, 40, 20);
  auto* scaled = new TScaledLayout;
  scaled->SetBounds(0, 0, 10, 10);
  // Fixes the 10 x 10 space the content is laid out in before the control grows to 40 x 20, so the
  // drawing factors become 4 and 2.
  scaled->SetOriginalSize(10, 10);
  scaled->SetParent(&root);
  auto* rect = new TRectangle;
  rect->SetBounds(0, 0, 5, 10);  // the left half of the content
  rect->Fill().SetColor(0xFFFF0000);
  // An outline would spill over the edge and colour the pixels just outside it, which are expected
  // to be clear.
  rect->Stroke().SetKind(TBrushKind::None);
  rect->SetParent(scaled);
  scaled->SetBounds(0, 0, 40, 20);
  EXPECT_FLOAT_EQ(rect->Width(), 5);  // laid out in the original size, only drawn larger
  auto shot = root.MakeScreenshot();
  // 5 * 4 = 20 columns are painted, 0 to 19, over the full height of 20.
  EXPECT_EQ(shot->Image().pixelColor(19, 19).alpha(), 255);
  EXPECT_EQ(shot->Image().pixelColor(20, 0).alpha(), 0);
}

TEST(ScaledLayoutContainer, ScalesContentInAScreenshot) {
  TScaledLayoutContainer container;
  container.SetBounds(0, 0, 40, 20);
  auto* scaled = new TScaledLayout;
  scaled->SetBounds(0, 0, 10, 10);
  scaled->SetParent(&container);
  auto* rect = new TRectangle;
  rect->SetBounds(0, 0, 10, 10);
  rect->Fill().SetColor(0xFF0000FF);
  rect->Stroke().SetKind(TBrushKind::None);
  rect->SetParent(scaled);
  // 40 / 10 = 4 and 20 / 10 = 2, so Fit doubles the content and leaves 10 clear columns on each
  // side.
  auto shot = container.MakeScreenshot();
  // Fit: 20 x 20, centred.
  EXPECT_EQ(shot->Image().pixelColor(9, 10).alpha(), 0);
  EXPECT_EQ(shot->Image().pixelColor(10, 0).alpha(), 255);
  EXPECT_EQ(shot->Image().pixelColor(29, 19).alpha(), 255);
  EXPECT_EQ(shot->Image().pixelColor(30, 10).alpha(), 0);
}

TEST(ScaledLayout, ReadFromTextKeepsTheSizeItWasWrittenWithAsItsDesign) {
  RegisterVectorClasses();
  std::unique_ptr<TComponent> tree =
      TComponentHelper::CreateFromDfmString(QStringLiteral("object Root: TLayout\n"
                                                           "  Size.Width = 200.0\n"
                                                           "  Size.Height = 100.0\n"
                                                           "  Size.PlatformDefault = False\n"
                                                           "  object Content: TScaledLayout\n"
                                                           "    Align = Client\n"
                                                           "    Size.Width = 40.0\n"
                                                           "    Size.Height = 40.0\n"
                                                           "    Size.PlatformDefault = False\n"
                                                           "    object Half: TRectangle\n"
                                                           "      Align = Left\n"
                                                           "      Size.Width = 20.0\n"
                                                           "      Size.Height = 40.0\n"
                                                           "      Size.PlatformDefault = False\n"
                                                           "      Fill.Color = xFFFF0000\n"
                                                           "      Stroke.Kind = None\n"
                                                           "    end\n"
                                                           "  end\n"
                                                           "end\n"));
  auto& root = dynamic_cast<TControl&>(*tree);
  auto& content = dynamic_cast<TScaledLayout&>(*root.Children(0));
  auto& half = dynamic_cast<TControl&>(*content.Children(0));
  // Client alignment stretches the layout to its parent's 200 x 100, yet the 40 x 40 from the text
  // stays as the original size.
  EXPECT_FLOAT_EQ(content.Width(), 200);
  EXPECT_FLOAT_EQ(content.OriginalWidth(), 40);
  // Laid out inside the 40 x 40 design, drawn stretched to 200 x 100: the left half.
  EXPECT_FLOAT_EQ(half.Width(), 20);
  EXPECT_FLOAT_EQ(half.Height(), 40);
  auto shot = root.MakeScreenshot();
  // The factors are 200 / 40 = 5 and 100 / 40 = 2.5, so the rectangle covers 20 * 5 = 100 columns
  // and 40 * 2.5 = 100 rows.
  EXPECT_EQ(shot->Image().pixelColor(99, 99).alpha(), 255);
  EXPECT_EQ(shot->Image().pixelColor(100, 0).alpha(), 0);
}

}  // namespace
