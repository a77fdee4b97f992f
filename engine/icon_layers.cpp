#include "engine/icon_layers.h"

#include <algorithm>

#include "engine/icon_project.h"

const std::vector<TLayerFacts>& IconLayerTable() {
  using L = TIconLayer;
  static const std::vector<TLayerFacts> table = {
      {L::Source, QStringLiteral("icon.source"), &TIconProject::Source, nullptr, std::nullopt},
      {L::Foreground, QStringLiteral("icon.foreground"), &TIconProject::Foreground,
       &TIconLayers::Foreground, L::Source},
      {L::Background, QStringLiteral("icon.background"), &TIconProject::BackgroundPicture,
       &TIconLayers::Background, std::nullopt},
      {L::Monochrome, QStringLiteral("icon.monochrome"), &TIconProject::Monochrome,
       &TIconLayers::Monochrome, L::Foreground},
      {L::Dark, QStringLiteral("icon.dark"), &TIconProject::Dark, &TIconLayers::Dark,
       L::Foreground},
      {L::Tinted, QStringLiteral("icon.tinted"), &TIconProject::Tinted, &TIconLayers::Tinted,
       L::Foreground},
      {L::Splash, QStringLiteral("splash.source"), &TIconProject::SplashSource,
       &TIconLayers::Splash, L::Foreground},
      {L::SplashDark, QStringLiteral("splash.dark.source"), &TIconProject::SplashDarkSource,
       &TIconLayers::SplashDark, L::Splash},
  };
  return table;
}

const TLayerFacts& IconLayerFacts(TIconLayer layer) {
  // The search result is dereferenced at once, so each TIconLayer value needs a row in the table.
  const auto& table = IconLayerTable();
  return *std::find_if(table.begin(), table.end(),
                       [layer](const TLayerFacts& facts) { return facts.Layer == layer; });
}

TObject* ShownLayer(TObject* source, const TIconLayers& layers, TIconLayer layer) {
  // With only Foreground loaded, SplashDark leads to Splash, then to Foreground, and ends there.
  // The links must not form a circle, or a missing picture would loop for ever.
  for (;;) {
    const TLayerFacts& facts = IconLayerFacts(layer);
    TObject* own = facts.Loaded ? layers.*facts.Loaded : source;
    if (own || !facts.StandIn) return own;
    layer = *facts.StandIn;
  }
}

TIconSources LoadIconSources(const TIconProject& project, const TLayerLoader& load) {
  TIconSources sources;
  for (const TLayerFacts& facts : IconLayerTable()) {
    const QString& path = project.*facts.File;
    TObject* loaded = path.isEmpty() ? nullptr : load(facts, path);
    if (facts.Loaded) {
      sources.Layers.*facts.Loaded = loaded;
      continue;
    }
    // The source is the first row, so leaving here means Layers is still all null.
    sources.Source = loaded;
    if (!loaded) return sources;
  }
  return sources;
}
