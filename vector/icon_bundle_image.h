#pragma once

#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "engine/icon_bundle.h"
#include "platform/controls/control.h"
#include "vector/svg_image.h"

// A bundle that cannot be drawn: icon.json missing or no JSON, a key of the wrong kind, a
// picture named that is not in Assets/ or does not load. The message is the picture loader's
// fixed text, the reason says what is wrong, in English.
class EIconBundleRefused : public ESvgRefused {
 public:
  using ESvgRefused::ESvgRefused;
};

// A layered icon bundle (NAME.icon: icon.json and the pictures of Assets/, PNG or SVG) drawn
// flat into its rectangle, square, fitted and centred: the fill (solid, linear gradient, the
// automatic gradient of a colour, the system's light or dark), then the groups back to front,
// each layer at its position, scale and opacity, coloured by its fill, blended as it says,
// hidden ones left out. The glass, light and shadows that the system adds are not drawn. Each
// key's specialization for the appearance asked (light by default) is taken where there is one.
class TIconBundleImage : public TControl, public TAppearanceSource {
 public:
  explicit TIconBundleImage(TComponent* owner = nullptr);
  ~TIconBundleImage() override;
  QString ClassName() const override { return QStringLiteral("TIconBundleImage"); }

  using TAppearance = TBundleAppearance;
  // Reads the bundle (its folder, or its icon.json) and every picture it names; raises
  // EIconBundleRefused and leaves the control as it was when any of it fails. The control takes the
  // canvas's size, 1024.
  void LoadFromFile(const QString& folder, TAppearance appearance = TAppearance::Light);

  bool IsEmpty() const { return !FIcon; }
  // The bundle read again and drawn in another appearance; raises EIconBundleRefused as loading
  // does (an empty control has nothing to read).
  std::unique_ptr<TObject> InAppearance(TBundleAppearance appearance) const override;
  std::vector<TBundleAppearance> Appearances() const override;
  static constexpr int CanvasPoints = 1024;
  // Bounds of a bundle: the icon editor's have a few groups of a few layers.
  static constexpr int MaxLayers = 256;
  static constexpr int MaxPictures = 64;

  struct TIcon;  // the parsed bundle, private to the implementation

 protected:
  void Paint(QPainter& painter) override;

 private:
  QImage Render(int pixels);

  std::shared_ptr<TIcon> FIcon;
  struct TCache {
    const TIcon* Icon = nullptr;
    QImage Picture;
  } FCache;
};
