#include "engine/icon_converter.h"

#include "engine/ordered_writer.h"
#include "platform/controls/control.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"

namespace {

// The callback the writer runs once `fileName` is on disk.
std::function<void()> Announce(const std::function<void(const QString&)>& onWritten,
                               const QString& fileName) {
  if (!onWritten) return {};
  return [&onWritten, fileName] { onWritten(fileName); };
}

// Hands a picture made here to the writer, to be encoded on a worker.
void AddPicture(TOrderedWriter& writer, std::unique_ptr<TBitmap> picture, const QString& fileName,
                const std::function<void(const QString&)>& onWritten) {
  const qint64 pixels = qint64(picture->Width()) * picture->Height();
  std::shared_ptr<TBitmap> shared = std::move(picture);
  writer.Add([shared, fileName] { return shared->EncodeAndEmpty(fileName); }, pixels, fileName,
             Announce(onWritten, fileName));
}

}  // namespace

void TIconConverter::SetOutputDir(const QString& value) {
  if (!DirectoryExists(value)) throw EIconConverterError(QStringLiteral("导出目录不存在"));
  FOutputDir = value;
}

QString TIconConverter::OutputFile(const TImageSize& size) const {
  return PathCombine(FOutputDir, size.FileName());
}

void TIconConverter::Export() {
  if (FOutputDir.isEmpty()) throw EIconConverterError(QStringLiteral("导出目录未指定"));
  if (FOutputResolutions.empty()) throw EIconConverterError(QStringLiteral("导出分辨率未指定"));
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(FSource)) {
    ExportBitmap(*bitmap);
  } else if (auto* control = dynamic_cast<TControl*>(FSource)) {
    ExportControl(*control);
  } else {
    throw EIconConverterError(QStringLiteral("源图片格式不正确"));
  }
}

void TIconConverter::ExportBitmap(const TBitmap& source) const {
  // Fit works on this copy in place, so each size is made from the one before it; Cut
  // leaves it alone and always starts from the full source. The copy shares the source's
  // pixels (and takes its size) rather than allocating storage of its own first.
  TBitmap work;
  work.CopyFromBitmap(source);
  TOrderedWriter::Run([&](TOrderedWriter& writer) {
    for (const TImageSize& size : FOutputResolutions) {
      const QString fileName = OutputFile(size);
      if (FResizeType == TResizeType::Fit) {
        work.Resize(size.Width, size.Height);
        auto picture = std::make_unique<TBitmap>();
        picture->CopyFromBitmap(work);
        AddPicture(writer, std::move(picture), fileName, OnFileWritten);
      } else {
        // Every size from the full source, which the workers only read: the resampling runs
        // on all cores beside the encoding.
        writer.Add(
            [&work, size, fileName] {
              return ResizeAndCut(work, size.Width, size.Height)->EncodeAndEmpty(fileName);
            },
            qint64(size.Width) * size.Height, fileName, Announce(OnFileWritten, fileName));
      }
    }
  });
}

void TIconConverter::ExportControl(TControl& source) const {
  const TAlignLayout align = source.Align();
  const float width = source.Width();
  const float height = source.Height();
  // Unaligned, the parent no longer sizes the control while it is rendered at each size.
  source.SetAlign(TAlignLayout::None);
  const auto restore = [&] {
    source.SetAlign(align);
    source.SetWidth(width);
    source.SetHeight(height);
  };
  try {
    TOrderedWriter::Run([&](TOrderedWriter& writer) {
      for (const TImageSize& size : FOutputResolutions) {
        std::unique_ptr<TBitmap> picture;
        if (FResizeType == TResizeType::Fit) {
          source.SetWidth(size.Width);
          source.SetHeight(size.Height);
          picture = source.MakeScreenshot();
        } else {
          picture = ResizeAndCut(source, size.Width, size.Height);
        }
        AddPicture(writer, std::move(picture), OutputFile(size), OnFileWritten);
      }
    });
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

std::unique_ptr<TBitmap> TIconConverter::ResizeAndCut(const TBitmap& bitmap, int width,
                                                      int height) {
  // The ratio is held as a double; the sizes worked out from it at extended precision. Only
  // the kept rectangle is resampled: its pixels are those of the whole scaled picture.
  const double ratio = static_cast<double>(Divide(bitmap.Width(), bitmap.Height()));
  int scaledW, scaledH;
  QRect keep;
  if (Divide(width, height) >= ratio) {
    scaledW = width;
    scaledH = Round(Divide(width, ratio));
    keep = QRect(0, Round((std::max(scaledH, 0) - height) / 2.0), width, height);
  } else {
    scaledW = Round(static_cast<long double>(height) * ratio);
    scaledH = height;
    keep = QRect(Round((std::max(scaledW, 0) - width) / 2.0), 0, width, height);
  }
  auto result = std::make_unique<TBitmap>();
  result->SetResizedPart(bitmap, scaledW, scaledH, keep);
  return result;
}

std::unique_ptr<TBitmap> TIconConverter::ResizeAndCut(TControl& control, int width, int height) {
  // The ratio is the control's present one: during a Cut export, what the previous size left.
  const double ratio = static_cast<double>(Divide(control.Width(), control.Height()));
  QRect keep;
  if (Divide(width, height) >= ratio) {
    control.Size().SetWidth(static_cast<float>(width));
    control.Size().SetHeight(static_cast<float>(Round(Divide(width, ratio))));
    keep = QRect(0, Round((control.Height() - height) / 2.0), width, height);
  } else {
    control.Size().SetWidth(static_cast<float>(Round(static_cast<long double>(height) * ratio)));
    control.Size().SetHeight(static_cast<float>(height));
    keep = QRect(Round((control.Width() - width) / 2.0), 0, width, height);
  }
  // Only the kept rectangle is painted: the same pixels as cutting them from a full rendering.
  return control.MakeScreenshot(keep);
}
