#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/layouts.h"

namespace {

struct TRect4 {
  float X, Y, W, H;
};

TRect4 Geometry(const TControl& c) {
  return {c.Position().X(), c.Position().Y(), c.Width(), c.Height()};
}

void ExpectRect(const TControl& c, TRect4 want, float tolerance = 1e-3f) {
  const TRect4 got = Geometry(c);
  EXPECT_NEAR(got.X, want.X, tolerance) << "x";
  EXPECT_NEAR(got.Y, want.Y, tolerance) << "y";
  EXPECT_NEAR(got.W, want.W, tolerance) << "width";
  EXPECT_NEAR(got.H, want.H, tolerance) << "height";
}

// A control that stays put: a child placed in it at (x, y, w, h) with the given alignment.
TControl* AddChild(TControl& parent, TAlignLayout align, TRect4 r, TRect4 margins = {0, 0, 0, 0}) {
  auto* c = new TLayout;
  c->SetBounds(r.X, r.Y, r.W, r.H);
  c->Margins().SetBounds(margins.X, margins.Y, margins.W, margins.H);
  c->SetParent(&parent);
  c->SetAlign(align);
  return c;
}

// One child in a 200 x 100 parent with padding 4, 3, 2, 1 (left, top, right, bottom); the
// child starts at (30, 20) with 40 x 30 and margins 1, 2, 3, 4. The area left for
// aligned children is therefore x 4..198, y 3..99, and inside margins x 5..195, y 5..95.
struct TAlignCase {
  const char* Name;
  TAlignLayout Align;
  TRect4 Want;
};

const TAlignCase kAlignCases[] = {
    {"None", TAlignLayout::None, {30, 20, 40, 30}},
    {"Top", TAlignLayout::Top, {5, 5, 190, 30}},
    {"MostTop", TAlignLayout::MostTop, {5, 5, 190, 30}},
    {"Bottom", TAlignLayout::Bottom, {5, 65, 190, 30}},
    {"MostBottom", TAlignLayout::MostBottom, {5, 65, 190, 30}},
    {"Left", TAlignLayout::Left, {5, 5, 40, 90}},
    {"MostLeft", TAlignLayout::MostLeft, {5, 5, 40, 90}},
    {"Right", TAlignLayout::Right, {155, 5, 40, 90}},
    {"MostRight", TAlignLayout::MostRight, {155, 5, 40, 90}},
    {"Client", TAlignLayout::Client, {5, 5, 190, 90}},
    // Contents covers the whole parent: padding does not apply, the child's margins do.
    {"Contents", TAlignLayout::Contents, {1, 2, 196, 94}},
    {"Center", TAlignLayout::Center, {80, 35, 40, 30}},
    {"VertCenter", TAlignLayout::VertCenter, {5, 35, 190, 30}},
    {"HorzCenter", TAlignLayout::HorzCenter, {80, 5, 40, 90}},
    {"Horizontal", TAlignLayout::Horizontal, {5, 20, 190, 30}},
    {"Vertical", TAlignLayout::Vertical, {30, 5, 40, 90}},
    // 4:3 into 190 x 90: the height limits, 120 x 90.
    {"Fit", TAlignLayout::Fit, {40, 5, 120, 90}},
    {"FitLeft", TAlignLayout::FitLeft, {5, 5, 120, 90}},
    {"FitRight", TAlignLayout::FitRight, {75, 5, 120, 90}},
    // Without a change of the parent's size a Scale child stays where it is.
    {"Scale", TAlignLayout::Scale, {30, 20, 40, 30}},
};

class AlignTest : public testing::TestWithParam<TAlignCase> {};

TEST_P(AlignTest, PlacesChildWithMarginsAndPadding) {
  const TAlignCase& c = GetParam();
  TLayout parent;
  parent.SetBounds(0, 0, 200, 100);
  parent.Padding().SetBounds(4, 3, 2, 1);
  TControl* child = AddChild(parent, c.Align, {30, 20, 40, 30}, {1, 2, 3, 4});
  ExpectRect(*child, c.Want);
}

INSTANTIATE_TEST_SUITE_P(AllValues, AlignTest, testing::ValuesIn(kAlignCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Align, EdgesTakeTheirStripsInKindOrderThenClientFillsTheRest) {
  // Child order deliberately differs from the order in which the strips are taken:
  // the Most- forms first (top, bottom, left, right), then the ordinary edges.
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* left = AddChild(parent, TAlignLayout::Left, {0, 0, 10, 10});
  TControl* client = AddChild(parent, TAlignLayout::Client, {0, 0, 10, 10});
  TControl* bottom = AddChild(parent, TAlignLayout::Bottom, {0, 0, 5, 5});
  TControl* mostLeft = AddChild(parent, TAlignLayout::MostLeft, {0, 0, 7, 7});
  TControl* top = AddChild(parent, TAlignLayout::Top, {0, 0, 20, 20});
  TControl* mostTop = AddChild(parent, TAlignLayout::MostTop, {0, 0, 10, 10});
  TControl* right = AddChild(parent, TAlignLayout::Right, {90, 0, 3, 3});
  TControl* mostBottom = AddChild(parent, TAlignLayout::MostBottom, {0, 0, 4, 4});
  SCOPED_TRACE("after building");
  ExpectRect(*mostTop, {0, 0, 100, 10});
  ExpectRect(*mostBottom, {0, 96, 100, 4});
  ExpectRect(*mostLeft, {0, 10, 7, 86});
  ExpectRect(*top, {7, 10, 93, 20});
  ExpectRect(*bottom, {7, 91, 93, 5});
  ExpectRect(*left, {7, 30, 10, 61});
  ExpectRect(*right, {97, 30, 3, 61});
  ExpectRect(*client, {17, 30, 80, 61});

  // A change of the parent's size lays everything out again.
  parent.SetWidth(50);
  ExpectRect(*top, {7, 10, 43, 20});
  ExpectRect(*client, {17, 30, 30, 61});
}

TEST(Align, ControlsOfOneEdgeStackInTheOrderOfTheirPositions) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* first = AddChild(parent, TAlignLayout::Top, {0, 0, 10, 20});
  // Added later but placed above the first one (as when dragged there): it goes on top.
  TControl* above = AddChild(parent, TAlignLayout::Top, {0, -5, 10, 10});
  ExpectRect(*above, {0, 0, 100, 10});
  ExpectRect(*first, {0, 10, 100, 20});
  // Laying out again keeps that order; a tie keeps the child order.
  parent.SetHeight(90);
  ExpectRect(*above, {0, 0, 100, 10});
  ExpectRect(*first, {0, 10, 100, 20});
  TControl* tie = AddChild(parent, TAlignLayout::Top, {0, 10, 10, 5});
  ExpectRect(*first, {0, 10, 100, 20});
  ExpectRect(*tie, {0, 30, 100, 5});

  TControl* a = AddChild(parent, TAlignLayout::Left, {60, 0, 5, 5});
  TControl* b = AddChild(parent, TAlignLayout::Left, {-1, 0, 6, 5});
  ExpectRect(*b, {0, 35, 6, 55});
  ExpectRect(*a, {6, 35, 5, 55});
  // Right and Bottom count from their far edges: the one further out comes first.
  TControl* r1 = AddChild(parent, TAlignLayout::Right, {0, 0, 4, 5});
  TControl* r2 = AddChild(parent, TAlignLayout::Right, {100, 0, 3, 5});
  ExpectRect(*r2, {97, 35, 3, 55});
  ExpectRect(*r1, {93, 35, 4, 55});
}

TEST(Align, AreaNeverGoesNegative) {
  TLayout parent;
  parent.SetBounds(0, 0, 30, 30);
  AddChild(parent, TAlignLayout::Top, {0, 0, 10, 25});
  AddChild(parent, TAlignLayout::Top, {0, 30, 10, 25});
  TControl* client = AddChild(parent, TAlignLayout::Client, {0, 0, 10, 10}, {5, 5, 5, 5});
  EXPECT_GE(client->Width(), 0);
  EXPECT_GE(client->Height(), 0);
}

TEST(Align, ScaledChildTakesItsScaledExtent) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* top = AddChild(parent, TAlignLayout::Top, {0, 0, 10, 10});
  top->Scale().SetPoint({2, 2});
  TControl* client = AddChild(parent, TAlignLayout::Client, {0, 0, 10, 10});
  // The strip is 20 high (10 x 2); the control's own size is the strip over its scale.
  ExpectRect(*top, {0, 0, 50, 10});
  ExpectRect(*client, {0, 20, 100, 80});
}

TEST(AlignScale, FollowsTheRatioOfTheParentsNewSizeToItsPrevious) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* child = AddChild(parent, TAlignLayout::Scale, {10, 20, 30, 40});
  parent.SetBounds(0, 0, 200, 50);
  ExpectRect(*child, {20, 10, 60, 20});
  parent.SetWidth(50);
  ExpectRect(*child, {5, 10, 15, 20});
}

TEST(AlignScale, NoDriftAfterManyResizes) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* child =
      AddChild(parent, TAlignLayout::Scale, {24.337467f, 18.06382f, 51.487286f, 51.216866f});
  // Sizes that do not divide evenly, many times over; then back to where it started.
  for (int i = 0; i < 500; ++i) {
    const float w = 29 + (i * 37) % 2200, h = 29 + (i * 53) % 2200;
    parent.SetBounds(0, 0, w, h);
    EXPECT_NEAR(child->Position().X(), 24.337467f * w / 100, 1e-3f * w / 100) << i;
    EXPECT_NEAR(child->Height(), 51.216866f * h / 100, 1e-3f * h / 100) << i;
  }
  parent.SetBounds(0, 0, 100, 100);
  ExpectRect(*child, {24.337467f, 18.06382f, 51.487286f, 51.216866f}, 1e-5f);
}

TEST(AlignScale, NothingIsScaledWhilePreviousSizeIsZero) {
  TLayout parent;
  parent.SetBounds(0, 0, 0, 100);
  TControl* child = AddChild(parent, TAlignLayout::Scale, {10, 20, 30, 40});
  // Width 0 -> 100: the horizontal axis is left alone; the vertical one follows.
  parent.SetBounds(0, 0, 100, 50);
  ExpectRect(*child, {10, 10, 30, 20});
  // From now on both axes follow.
  parent.SetBounds(0, 0, 200, 100);
  ExpectRect(*child, {20, 20, 60, 40});
}

TEST(AlignScale, ChildSetByHandKeepsItsNewPlaceAsTheReference) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* child = AddChild(parent, TAlignLayout::Scale, {10, 10, 10, 10});
  parent.SetBounds(0, 0, 200, 200);
  child->SetBounds(50, 50, 10, 10);
  parent.SetBounds(0, 0, 100, 100);
  ExpectRect(*child, {25, 25, 5, 5});
}

TEST(AlignScale, ParentCollapsedToZeroAndBackRestoresChild) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* child = AddChild(parent, TAlignLayout::Scale, {10, 20, 30, 40});
  parent.SetBounds(0, 0, 0, 0);
  ExpectRect(*child, {0, 0, 0, 0});
  parent.SetBounds(0, 0, 100, 100);
  ExpectRect(*child, {10, 20, 30, 40});
}

TEST(AlignFit, KeepsProportionsAtEverySizeAndCentres) {
  TLayout root;
  root.SetBounds(0, 0, 100, 100);
  TControl* box = AddChild(root, TAlignLayout::Fit, {0, 0, 100, 50});
  const struct {
    float W, H;
    TRect4 Want;
  } kSizes[] = {
      {100, 100, {0, 25, 100, 50}},    {300, 100, {50, 0, 200, 100}},
      {29, 29, {0, 7.25f, 29, 14.5f}}, {2208, 1242, {0, 69, 2208, 1104}},
      {100, 100, {0, 25, 100, 50}},
  };
  for (const auto& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.W << " x " << s.H);
    root.SetBounds(0, 0, s.W, s.H);
    ExpectRect(*box, s.Want);
  }
}

TEST(AlignFit, ViewBoxWithScaleChildrenKeepsDrawingInPlace) {
  // The shape of a drawing: a root, a square view box aligned Fit, shapes aligned Scale.
  TLayout root;
  root.SetBounds(224, 142, 100, 100);
  auto* viewBox = AddChild(root, TAlignLayout::Fit, {0, 0, 100, 100});
  TControl* shape =
      AddChild(*viewBox, TAlignLayout::Scale, {49.864792f, 18.117897f, 25.797729f, 51.000542f});
  for (float side : {29.f, 2208.f, 57.f, 1024.f, 100.f}) {
    SCOPED_TRACE(side);
    root.SetWidth(side * 2);
    root.SetHeight(side);
    ExpectRect(*viewBox, {side / 2, 0, side, side}, 1e-3f * side);
    ExpectRect(*shape,
               {49.864792f * side / 100, 18.117897f * side / 100, 25.797729f * side / 100,
                51.000542f * side / 100},
               1e-4f * side);
  }
}

// Builds a tree the way the reader does: each object is created, marked as loading, added
// to its parent, and then its properties are set one at a time; Loaded goes to every
// object at the end, root first.
TEST(Loading, LayoutWaitsUntilTheWholeTreeIsRead) {
  TLayout root;  // no size written: it keeps its default 50 x 50
  root.BeginLoading();
  auto* viewBox = new TLayout;
  viewBox->BeginLoading();
  viewBox->SetParent(&root);
  viewBox->SetAlign(TAlignLayout::Fit);
  viewBox->Size().SetWidth(200);  // one side at a time, as written
  viewBox->Size().SetHeight(100);
  auto* shape = new TLayout;
  shape->BeginLoading();
  shape->SetParent(viewBox);
  shape->SetAlign(TAlignLayout::Scale);
  shape->Position().SetX(100);
  shape->Position().SetY(20);
  shape->Size().SetWidth(50);
  shape->Size().SetHeight(60);
  // Nothing is laid out yet: the values are those written.
  ExpectRect(*viewBox, {0, 0, 200, 100});
  for (TComponent* c : std::vector<TComponent*>{&root, viewBox, shape}) c->Loaded();

  // The 2:1 view box fitted into 50 x 50, and the shape scaled with it.
  ExpectRect(*viewBox, {0, 12.5f, 50, 25});
  ExpectRect(*shape, {25, 5, 12.5f, 15});
  root.SetBounds(0, 0, 400, 200);
  ExpectRect(*viewBox, {0, 0, 400, 200});
  ExpectRect(*shape, {200, 40, 100, 120});
}

TEST(ControlSize, PlatformDefaultReportsTheClassDefault) {
  TLayout c;
  EXPECT_TRUE(c.Size().PlatformDefault());
  c.Size().SetWidth(120);
  EXPECT_FALSE(c.Size().PlatformDefault());
  EXPECT_EQ(c.Size().Width(), 120);
  c.Size().SetPlatformDefault(true);
  EXPECT_EQ(c.Size().Width(), c.DefaultSize().width());
  EXPECT_EQ(c.Width(), c.DefaultSize().width());
}

TEST(Geometry, NonFiniteAndEnormousValuesAreKeptSane) {
  TLayout parent;
  parent.SetBounds(0, 0, 100, 100);
  TControl* child = AddChild(parent, TAlignLayout::Scale, {10, 10, 10, 10});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float v : {inf, -inf, nan, 3e38f, -3e38f}) {
    SCOPED_TRACE(v);
    parent.SetBounds(v, v, v, v);
    for (float g : {parent.Position().X(), parent.Width(), child->Position().X(), child->Width()})
      EXPECT_TRUE(std::isfinite(g)) << g;
    EXPECT_GE(parent.Width(), 0);
  }
}

TEST(Resize, FiresOnResizeOnlyWhenTheSizeChanges) {
  TLayout c;
  int calls = 0;
  c.OnResize = [&](TControl&) { ++calls; };
  c.SetBounds(0, 0, 10, 10);
  c.SetBounds(5, 5, 10, 10);
  c.SetWidth(20);
  EXPECT_EQ(calls, 2);
}

}  // namespace

// While a restore guard lives, the control is free of its parent's layout and may take any
// size; once it ends, the control is aligned and sized as found, the parent's layout with it.
TEST(ControlRestore, FreesTheControlAndPutsItBackAsFound) {
  TControl parent;
  parent.SetBounds(0, 0, 200, 100);
  TControl* child = AddChild(parent, TAlignLayout::Client, {0, 0, 10, 10});
  ExpectRect(*child, {0, 0, 200, 100});
  {
    const TControlRestore restore(child);
    EXPECT_EQ(child->Align(), TAlignLayout::None);
    child->SetWidth(64);
    child->SetHeight(32);
    ExpectRect(*child, {0, 0, 64, 32});
  }
  EXPECT_EQ(child->Align(), TAlignLayout::Client);
  ExpectRect(*child, {0, 0, 200, 100});
  const TControlRestore none(nullptr);  // holds nothing
}
