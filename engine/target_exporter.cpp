#include "engine/target_exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <future>

#include "engine/icon_converter.h"
#include "engine/icon_files.h"
#include "engine/ordered_writer.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/png_encoder.h"

namespace {

// The safe zones, as fractions of the picture's side.
constexpr double kAdaptiveSafe = 66.0 / 108.0;  // of each adaptive layer
constexpr double kLegacySafe = 66.0 / 72.0;     // of the 72/108 that the launcher shows
constexpr double kLegacyLayer = 108.0 / 72.0;   // a layer's side over the part shown
// A maskable icon keeps the circle of 80 % of its side; the square inside that circle.
const double kMaskableSafe = 0.8 / std::sqrt(2.0);
// A round icon keeps its inscribed circle; the square inside that circle.
const double kRoundSafe = 1.0 / std::sqrt(2.0);

QImage Blank(int size, const QColor& fill = Qt::transparent) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// Puts the control back as the export found it, on every path.
class TControlRestore {
 public:
  explicit TControlRestore(TControl* control) : FControl(control) {
    if (!FControl) return;
    FAlign = control->Align();
    FWidth = control->Width();
    FHeight = control->Height();
    // Unaligned, the parent no longer sizes the control while it is rendered at each size.
    control->SetAlign(TAlignLayout::None);
  }
  ~TControlRestore() {
    if (!FControl) return;
    FControl->SetAlign(FAlign);
    FControl->SetWidth(FWidth);
    FControl->SetHeight(FHeight);
  }
  TControlRestore(const TControlRestore&) = delete;
  TControlRestore& operator=(const TControlRestore&) = delete;

 private:
  TControl* FControl;
  TAlignLayout FAlign = TAlignLayout::None;
  float FWidth = 0, FHeight = 0;
};

// The side of the largest square, centred in a square of `size`, whose sides are `fraction`
// of it at most, with a margin that is a whole number of pixels on every side.
int SafeSquare(int size, double fraction) {
  int side = int(std::floor(size * fraction + 1e-9));
  if ((size - side) % 2 != 0) --side;
  return std::max(side, 0);
}

QByteArray ReadWhole(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(
        Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
  return file.readAll();
}

}  // namespace

void TTargetExporter::SetOutputDir(const QString& value) {
  TIconConverter check;  // the converter's own test and message
  check.SetOutputDir(value);
  FOutputDir = value;
}

QImage TTargetExporter::Fitted(int width, int height) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(FSource)) {
    // Every size from the full source, so that no size inherits another's blur.
    TBitmap fitted;
    fitted.SetImage(bitmap->Image());  // shares the source's pixels; Resize reads them
    fitted.Resize(width, height);
    return fitted.Image();
  }
  auto& control = dynamic_cast<TControl&>(*FSource);
  control.SetWidth(float(width));
  control.SetHeight(float(height));
  return control.MakeScreenshot()->Image();
}

QImage TTargetExporter::BackgroundLayer(int size) {
  if (!FBackgroundSource) return Blank(size, FOptions.Background);
  QImage layer = TIconConverter::ResizeAndCut(*FBackgroundSource, size, size)->Image();
  // The layer is shown as it is, so it is made opaque over the background colour.
  QImage opaque = Blank(size, FOptions.Background);
  QPainter(&opaque).drawImage(0, 0, layer);
  return opaque;
}

QImage TTargetExporter::ShownBackground(int size) {
  // The middle of a full layer, as the launcher's viewport shows it.
  const int layer = Round(size * kLegacyLayer);
  return BackgroundLayer(layer).copy((layer - size) / 2, (layer - size) / 2, size, size);
}

QImage TTargetExporter::Picture(const TIconPicture& picture) {
  const auto key = std::pair{picture.Size, picture.Look};
  std::promise<QImage> making;
  {
    std::unique_lock lock(FMadeLock);
    if (auto it = FMade.find(key); it != FMade.end()) {
      const std::shared_future<QImage> made = it->second;
      lock.unlock();
      return made.get();  // made, or being made on another worker
    }
    FMade.emplace(key, making.get_future().share());
  }
  try {
    QImage image = Make(picture);
    making.set_value(image);
    return image;
  } catch (...) {
    making.set_exception(std::current_exception());
    throw;
  }
}

QImage TTargetExporter::Make(const TIconPicture& picture) {
  const int n = picture.Size;
  // The source fitted into the centred square `side`, over `image`.
  const auto overlay = [this, n](QImage image, double fraction) {
    const int side = SafeSquare(n, fraction);
    if (side > 0) QPainter(&image).drawImage((n - side) / 2, (n - side) / 2, Fitted(side, side));
    return image;
  };
  QImage image;
  switch (picture.Look) {
    case TIconLook::Plain:
      image = Fitted(n, n);
      break;
    case TIconLook::Opaque:
      image = Blank(n, FOptions.Background);
      QPainter(&image).drawImage(0, 0, Picture({n, TIconLook::Plain, {}}));
      break;
    case TIconLook::Foreground:
      image = overlay(Blank(n), kAdaptiveSafe);
      break;
    case TIconLook::Background:
      image = BackgroundLayer(n);
      break;
    case TIconLook::Monochrome: {
      image = Picture({n, TIconLook::Foreground, {}}).copy();
      QPainter painter(&image);
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(image.rect(), Qt::white);
      break;
    }
    case TIconLook::Legacy: {
      // The middle of a full layer, as the launcher's viewport shows it.
      const int layer = Round(n * kLegacyLayer);
      image =
          overlay(BackgroundLayer(layer).copy((layer - n) / 2, (layer - n) / 2, n, n), kLegacySafe);
      break;
    }
    case TIconLook::LegacyRound: {
      const QImage disc = overlay(ShownBackground(n), kRoundSafe);
      image = Blank(n);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(disc);
      painter.drawEllipse(QRectF(0, 0, n, n));
      break;
    }
    case TIconLook::Maskable:
      image = overlay(Blank(n, FOptions.Background), kMaskableSafe);
      break;
  }
  return image;
}

std::vector<QImage> TTargetExporter::Pictures(const TPlannedFile& file) {
  std::vector<QImage> pictures;
  for (const TIconPicture& p : file.Pictures) pictures.push_back(Picture(p));
  return pictures;
}

QByteArray TTargetExporter::Encoded(const TPlannedFile& file, const std::vector<QImage>& pictures) {
  switch (file.Kind) {
    case TFileKind::Png: {
      // An opaque icon leaves its alpha channel behind (the encoder then writes RGB); a file
      // whose store asks for 32-bit keeps RGBA.
      const QByteArray bytes =
          file.Pictures.front().Look == TIconLook::Opaque
              ? EncodePng(pictures.front().convertToFormat(QImage::Format_RGB32))
              : EncodePng(pictures.front(), {.AlwaysRgba = file.Rgba});
      if (!bytes.isEmpty()) return bytes;
      // One that cannot be encoded fails here, with the house encoder's message.
      TBitmap bitmap;
      bitmap.SetImage(pictures.front());
      return bitmap.Encode(file.Path);
    }
    case TFileKind::Ico:
      return IcoFile(pictures);
    case TFileKind::Icns: {
      std::vector<TIcnsEntry> entries;
      for (size_t i = 0; i < pictures.size(); ++i)
        entries.push_back({file.Pictures[i].IcnsType, pictures[i]});
      return IcnsFile(entries);
    }
    case TFileKind::Text:
      return file.Text;
    case TFileKind::Copy:
      return ReadWhole(file.CopyFrom);
  }
  return {};
}

void TTargetExporter::Export(TExportTarget target, const QString& subFolder) {
  auto* control = dynamic_cast<TControl*>(FSource);
  if (FOutputDir.isEmpty() || (!dynamic_cast<const TBitmap*>(FSource) && !control)) {
    // The converter's own tests and messages: no folder given, or a source of the wrong kind.
    TIconConverter check;
    if (!FOutputDir.isEmpty()) check.SetOutputDir(FOutputDir);
    check.SetOutputResolutions({{1, 1}});
    check.Export();
  }
  TTargetOptions options = FOptions;
  options.BackgroundPicture = FBackgroundSource != nullptr;
  const std::vector<TPlannedFile> plan = PlanTarget(target, options);
  const QString root = subFolder.isEmpty() ? FOutputDir : PathCombine(FOutputDir, subFolder);

  // A control is drawn on this thread alone, so its pictures are made here, one by one; a
  // bitmap's are resampled on the workers beside the encoding. Either way the files are
  // encoded on all cores at once and written in plan order.
  TControlRestore restore(control);
  FMade.clear();
  // The pictures made for this target are let go on every path, failures included.
  const struct TForget {
    decltype(FMade)& Made;
    ~TForget() { Made.clear(); }
  } forget{FMade};
  TOrderedWriter::Run([&](TOrderedWriter& writer) {
    for (const TPlannedFile& file : plan) {
      const QString path = PathCombine(root, file.Path);
      auto pictures = std::make_shared<std::vector<QImage>>();
      if (control) *pictures = Pictures(file);
      qint64 pixels = 0;
      for (const TIconPicture& p : file.Pictures) pixels += qint64(p.Size) * p.Size;
      const auto encode = [this, &file, pictures, path, made = control != nullptr] {
        if (!made) *pictures = Pictures(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return Encoded(file, *pictures);
      };
      const auto written = [this, &file, pictures, path] {
        if (OnFileWritten) OnFileWritten(path);
        if (OnPicture)
          for (const QImage& picture : *pictures) OnPicture(file.Path, picture);
      };
      writer.Add(encode, pixels, path, written);
    }
  });
}
