#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/export_targets.h"
#include "engine/icon_layers.h"
#include "engine/write_plan.h"
#include "platform/picture/png_encoder.h"

class TObject;
class TBitmap;
class TControl;

// Writes the files that PlanTarget lists for a target, from one source picture (a TBitmap,
// resampled from the full source for every size, or a TControl, rendered afresh at each) and
// the layers given beside it.
// A control's pictures are made on the calling thread, a bitmap's on the workers; the files
// are encoded on all cores and written in plan order, each safely beside its target and renamed
// over it; a failure ends the run at that file and leaves the files before it.
class TTargetExporter {
 public:
  TObject* Source() const { return FSource; }
  void SetSource(TObject* source) {  // not owned
    FSource = source;
    ForgetSources();
  }
  // The adaptive icon's background picture; none (the default) uses the background colour.
  void SetBackgroundSource(TObject* picture) {  // not owned
    FLayers.Background = picture;
    ForgetSources();
  }
  const TIconLayers& Layers() const { return FLayers; }
  void SetLayers(const TIconLayers& layers) {
    FLayers = layers;
    ForgetSources();
  }
  const TTargetOptions& Options() const { return FOptions; }
  void SetOptions(const TTargetOptions& options) {
    FOptions = options;
    ForgetSources();
  }
  const QString& OutputDir() const { return FOutputDir; }
  // Raises "导出目录不存在" unless the text names an existing directory, as the converter does.
  void SetOutputDir(const QString& value);

  // The target's files as a set of a plan of writes into OutputDir, in the folder `subFolder`
  // inside it. Raises the converter's errors for a missing folder or a source of the wrong
  // kind; says through `events` what the set falls back to. The exporter, its sources and
  // layers must outlive the plan's writing. A control source gets its alignment and size back
  // on every path.
  TPlannedSet PlanSet(TExportTarget target, const QString& subFolder, const TWriteEvents& events);

  // The options every set is planned with: the given ones and what the layers imply, derived
  // once per sources and options: which layers have pictures of their own, and whether Android
  // gets a themed-icon layer (always from a monochrome or foreground layer; from the source
  // alone only when its shape is not a filled square, which is what the launcher would show of
  // a source that is opaque to its edges).
  const TTargetOptions& LayeredOptions();
  // Whether the source, fitted into its square without padding, is opaque along the middle
  // half of that square's four edges: a full-bleed square or tile, whose art is what differs
  // from its own ground. Found once per sources and options.
  bool SourceFillsItsSquare();
  // Said as a note when the Android set is written without its themed-icon layer.
  static const QString NoMonochromeNote;

  // The picture of one look at one size, as the files get it (exposed for tests and previews).
  // Pictures are kept until the sources or options change.
  QImage Picture(const TIconPicture& picture);
  // The art alone as a look places it, on transparency: the foreground (or the source when
  // there is none) where that look fits it, without the background colour or picture. The
  // looks without a background (Plain, Foreground, Monochrome, Dark, Tinted, the launch logos)
  // are their own art.
  QImage Art(const TIconPicture& picture);

  // While one lives, pictures may be made outside a plan's writing (previews): the control
  // sources are unaligned, sized freely, and put back as found when the first one ends (one
  // made while another lives changes nothing).
  class THeldSources {
   public:
    explicit THeldSources(TTargetExporter& exporter);
    ~THeldSources();
    THeldSources(const THeldSources&) = delete;
    THeldSources& operator=(const THeldSources&) = delete;

   private:
    TTargetExporter& FExporter;
    std::vector<std::shared_ptr<void>> FRestores;
  };

 private:
  void ForgetSources() {
    std::lock_guard lock(FMadeLock);
    FMade.clear();
    FTrimmed.clear();
    FLayered.reset();
    FFillsItsSquare.reset();
  }
  // A picture made once per sources and options, also when two workers ask for it at once.
  using TPictureKey = std::tuple<int, int, TIconLook, bool, int, bool, int, int>;
  QImage MadeOnce(const TPictureKey& key, const std::function<QImage()>& make);
  // The art box of a look: `fraction` of the side, less the padding.
  double ArtBox(double fraction) const { return fraction * (1 - FOptions.Padding); }
  // The source fitted into a square of `size`, inside the padding.
  QImage FittedArt(TObject* source, int size);
  // The source with its transparent margins cut when trimming: a bitmap's pixels inside its
  // alpha bounds; a control's ink bounds in its own square, as shares of its side.
  struct TTrimmed {
    QImage Pixels;
    QRectF Ink;
  };
  TTrimmed Trimmed(TObject* source);
  QImage LegacyArt(int size);

  // Where the layered icon bundle places an SVG layer kept as it is, for the look its picture
  // would have; the file is let go (the layer drawn to a picture) when it cannot be placed.
  void PlaceBundleSvg(TTargetOptions::TBundleSvg& svg, TObject* layer, TIconLook look);
  QImage Make(const TIconPicture& picture);
  // The picture a look is made from, which files of its own may show too.
  std::optional<TIconPicture> Base(const TIconPicture& picture) const;
  QImage Fitted(TObject* source, int width, int height);
  QImage Covered(TObject* source, int width, int height);
  QImage Overlay(QImage image, TObject* source, double fraction);
  QImage LogoInCircle(TObject* source, int side, int circle);
  QImage BackgroundLayer(int size);
  QImage ShownBackground(int size);
  TObject* ForegroundSource() const;
  TObject* SplashPicture(bool dark) const;
  TObject* LaunchLogo(bool dark) const;
  std::vector<TObject*> Sources() const;
  // A web startup image of the logo on its colour is made as the rows that hold the logo: the
  // colour's rows above and below are repeated by the encoder and never made, which spares
  // four fifths of the pixels of a launch set of full-screen images.
  bool LogoRowsOnly(const TIconPicture& picture) const;
  QImage LogoRows(const TIconPicture& picture);
  std::vector<TPngBand> StartupBands(const TIconPicture& picture, const QImage& logoRows) const;
  // The pictures of a file as they are made for it, and as they are shown.
  std::vector<QImage> Pictures(const TPlannedFile& file);
  QImage Shown(const TIconPicture& picture, const QImage& made) const;
  qint64 PixelsMade(const TIconPicture& picture) const;
  QByteArray Encoded(const TPlannedFile& file, std::vector<QImage> pictures) const;

  TObject* FSource = nullptr;
  TIconLayers FLayers;
  TTargetOptions FOptions;
  QString FOutputDir;
  // Each control source's size as the export found it: a picture cut to cover starts from its
  // own proportions, not those of the last size drawn.
  std::map<const TControl*, QSizeF> FNaturalSizes;
  // Pictures made from the present sources and options, by size, look and appearance: a
  // picture that two files share is made once, also when two workers ask for it at once.
  // Emptied whenever either changes, and once each set is written.
  // The last field tells a look's art alone (Art) from its picture.
  static TPictureKey Key(const TIconPicture& picture);
  std::map<TPictureKey, std::shared_future<QImage>> FMade;
  // The pictures that more than one file of the present export shows; the others are not kept
  // once written (a launch set's full-screen pictures would otherwise all be held at once).
  std::set<TPictureKey> FShared;
  std::mutex FMadeLock;
  // What trimming found of each source, kept while the sources stay (under FMadeLock).
  std::map<const TObject*, TTrimmed> FTrimmed;
  // What the layers imply, kept while the sources and options stay.
  std::optional<TTargetOptions> FLayered;
  std::optional<bool> FFillsItsSquare;
  int FHolds = 0;  // THeldSources alive
};
