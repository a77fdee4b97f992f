#include "engine/target_exporter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <vector>

#include "engine/icon_project.h"
#include "tests/engine/red_art.h"
#include "tests/solid_bitmap.h"

namespace {

// The smallest rectangle of pure red pixels.
QRect RedBox(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  QRect red;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == kRed) red |= QRect(x, y, 1, 1);
  return red;
}

}  // namespace

// Where the art lands for each look: its box shrinks by the padding, centred, and trimming
// makes the ink fill the box; cover and background layers stay full bleed.
TEST(TargetExporter, PaddingAndTrimPlaceTheArt) {
  const auto full = Solid(100, 100, kRed);
  const auto margined = Margined({10, 20}, 50);
  TMiddleHalf drawing;
  drawing.SetBounds(0, 0, 300, 300);
  struct TCase {
    TObject* Source;
    TIconLook Look;
    int Size;
    double Padding;
    bool Trim;
    int Side;  // of the red square, centred; 0 for none
  };
  const TCase cases[] = {
      {full.get(), TIconLook::Plain, 100, 0, false, 100},
      {full.get(), TIconLook::Plain, 100, 0.1, false, 90},
      {full.get(), TIconLook::Plain, 100, 0.3, false, 70},
      {full.get(), TIconLook::Foreground, 108, 0, false, 66},
      {full.get(), TIconLook::Foreground, 108, 0.1, false, 58},  // 59.4, the margins whole
      {full.get(), TIconLook::Legacy, 48, 0.2, false, 34},
      {full.get(), TIconLook::Maskable, 512, 0.1, false, 260},
      {full.get(), TIconLook::Dark, 72, 0.25, false, 54},       // where the light icon has it
      {full.get(), TIconLook::SplashIcon, 288, 0, false, 134},  // made to fit the 192 circle
      {full.get(), TIconLook::SplashIcon, 288, 0.3, false, 134},
      {full.get(), TIconLook::Background, 108, 0.3, false, 0},
      {margined.get(), TIconLook::Plain, 100, 0, true, 100},
      {margined.get(), TIconLook::Plain, 100, 0.2, true, 80},
      {margined.get(), TIconLook::Foreground, 108, 0, true, 66},
      {&drawing, TIconLook::Plain, 100, 0, false, 50},
      {&drawing, TIconLook::Plain, 100, 0, true, 100},
      {&drawing, TIconLook::Legacy, 72, 0.1, true, 58},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Look) << " at " << c.Size << ", padding " << c.Padding
                                    << (c.Trim ? ", trimmed" : ""));
    TTargetExporter exporter;
    exporter.SetSource(c.Source);
    exporter.SetOptions({.Background = QColor(0, 0, 255), .Padding = c.Padding, .Trim = c.Trim});
    const QImage image = exporter.Picture({c.Size, c.Look, {}});
    ASSERT_EQ(image.size(), QSize(c.Size, c.Size));
    const int margin = (c.Size - c.Side) / 2;
    EXPECT_EQ(RedBox(image), c.Side ? QRect(margin, margin, c.Side, c.Side) : QRect());
  }
}

// What the layers imply for the files, derived from the sources: an opaque full-bleed source
// alone gets no themed layer on Android (its shape would be a filled square), any foreground
// or monochrome layer does; the iOS dark and tinted icons come from their own layers or the
// foreground.
TEST(TargetExporter, TheLayersDecideWhatIsWritten) {
  const auto full = Solid(100, 100, kRed);
  const auto margined = Margined({10, 10}, 80);
  const auto layer = Solid(10, 10, kRed);
  struct TCase {
    const char* Name;
    TObject* Source;
    TIconLayers Layers;
    bool Monochrome, IosDark, IosTinted;
  };
  const TCase cases[] = {
      {"opaque alone", full.get(), {}, false, false, false},
      {"with margins", margined.get(), {}, true, false, false},
      {"opaque with a foreground", full.get(), {.Foreground = layer.get()}, true, true, true},
      {"opaque with a monochrome layer",
       full.get(),
       {.Monochrome = layer.get()},
       true,
       false,
       false},
      {"opaque with a dark layer", full.get(), {.Dark = layer.get()}, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTargetExporter exporter;
    exporter.SetSource(c.Source);
    exporter.SetLayers(c.Layers);
    const TTargetOptions& options = exporter.LayeredOptions();
    EXPECT_EQ(options.Monochrome, c.Monochrome);
    EXPECT_EQ(options.IosDark, c.IosDark);
    EXPECT_EQ(options.IosTinted, c.IosTinted);
    // The padding does not change whether the source fills its own square.
    exporter.SetOptions({.Padding = 0.2});
    EXPECT_EQ(exporter.LayeredOptions().Monochrome, c.Monochrome);
  }
}

// A project's pictures load in the table's order, each file given; without the source nothing
// else is asked for. A missing layer shows the one that stands in for it, down the chain.
TEST(IconLayers, LoadInOrderAndStandInForEachOther) {
  TIconProject project;
  project.Source = QStringLiteral("/s.png");
  project.Dark = QStringLiteral("/d.png");
  project.SplashSource = QStringLiteral("/splash.png");
  const auto source = Solid(4, 4, kRed), dark = Solid(4, 4, kRed), splash = Solid(4, 4, kRed);
  QStringList asked;
  const auto load = [&](bool withSource) {
    return [&, withSource](const TLayerFacts& layer, const QString& path) -> TObject* {
      asked << layer.Key + u'=' + path;
      if (layer.Layer == TIconLayer::Source) return withSource ? source.get() : nullptr;
      return layer.Layer == TIconLayer::Dark ? dark.get() : splash.get();
    };
  };
  const TIconSources loaded = LoadIconSources(project, load(true));
  EXPECT_EQ(asked,
            QStringList({QStringLiteral("icon.source=/s.png"), QStringLiteral("icon.dark=/d.png"),
                         QStringLiteral("splash.source=/splash.png")}));
  EXPECT_EQ(loaded.Source, source.get());
  EXPECT_EQ(loaded.Layers.Dark, dark.get());

  const auto shown = [&](TIconLayer layer) {
    return ShownLayer(loaded.Source, loaded.Layers, layer);
  };
  EXPECT_EQ(shown(TIconLayer::Foreground), source.get());
  EXPECT_EQ(shown(TIconLayer::Monochrome), source.get());
  EXPECT_EQ(shown(TIconLayer::Dark), dark.get());
  EXPECT_EQ(shown(TIconLayer::SplashDark), splash.get());
  EXPECT_EQ(shown(TIconLayer::Background), nullptr);  // the colour stands in

  asked.clear();
  const TIconSources none = LoadIconSources(project, load(false));
  EXPECT_EQ(asked, QStringList({QStringLiteral("icon.source=/s.png")}));
  EXPECT_EQ(none.Layers.Dark, nullptr);
}
