#include "engine/icon_converter.h"

#include <QFileInfo>
#include <QImage>

#include "platform/controls/control.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"

void CheckOutputFolder(const QString& folder) {
  if (folder.isEmpty()) throw EIconConverterError(QStringLiteral("导出目录未指定"));
  if (!DirectoryExists(folder)) throw EIconConverterError(QStringLiteral("导出目录不存在"));
}

void CheckSource(const TObject* source) {
  if (!dynamic_cast<const TBitmap*>(source) && !dynamic_cast<const TControl*>(source))
    throw EIconConverterError(QStringLiteral("源图片格式不正确"));
}

void TIconConverter::SetOutputDir(const QString& value) {
  if (!DirectoryExists(value)) throw EIconConverterError(QStringLiteral("导出目录不存在"));
  FOutputDir = value;
}

TPlannedSet TIconConverter::PlanSet(const QString& name, const QString& folder) const {
  if (FOutputDir.isEmpty()) throw EIconConverterError(QStringLiteral("导出目录未指定"));
  if (FOutputResolutions.empty()) throw EIconConverterError(QStringLiteral("导出分辨率未指定"));
  CheckSource(FSource);
  TPlannedSet set;
  set.Name = name;
  set.Folder = folder;
  const QString root = folder.isEmpty() ? FOutputDir : PathCombine(FOutputDir, folder);
  // The picture each file shows is read back from it: the converter writes its pictures alone.
  const auto readBack = [](const QString& fileName) {
    return [fileName](const TShowPicture& show) {
      show(QFileInfo(fileName).fileName(), QImage(fileName));
    };
  };
  const TResizeType resize = FResizeType;

  if (const auto* bitmap = dynamic_cast<const TBitmap*>(FSource)) {
    // Fit works on this copy in place, so each size is made from the one before it; Cut
    // leaves it alone and always starts from the full source. The copy shares the source's
    // pixels (and takes its size) rather than allocating storage of its own first; it is made
    // as the set begins.
    auto work = std::make_shared<TBitmap>();
    set.Begin = [work, bitmap]() -> std::shared_ptr<void> {
      work->CopyFromBitmap(*bitmap);
      return work;
    };
    for (const TImageSize& size : FOutputResolutions) {
      const QString fileName = PathCombine(root, size.FileName());
      TPlannedWrite write;
      write.Path = size.FileName();
      write.Pixels = qint64(size.Width) * size.Height;
      write.Make = [work, size, fileName, resize, readBack](bool) {
        TFileJob job;
        job.Show = readBack(fileName);
        if (resize == TResizeType::Fit) {
          work->Resize(size.Width, size.Height);
          auto picture = std::make_shared<TBitmap>();
          picture->CopyFromBitmap(*work);
          job.Encode = [picture, fileName] { return picture->EncodeAndEmpty(fileName); };
        } else {
          // Every size from the full source, which the workers only read: the resampling runs
          // on all cores beside the encoding.
          job.Encode = [work, size, fileName] {
            return ResizeAndCut(*work, size.Width, size.Height)->EncodeAndEmpty(fileName);
          };
        }
        return job;
      };
      set.Files.push_back(std::move(write));
    }
    return set;
  }

  auto* control = dynamic_cast<TControl*>(FSource);
  set.Begin = [control]() -> std::shared_ptr<void> {
    return std::make_shared<TControlRestore>(control);
  };
  for (const TImageSize& size : FOutputResolutions) {
    const QString fileName = PathCombine(root, size.FileName());
    TPlannedWrite write;
    write.Path = size.FileName();
    write.Pixels = qint64(size.Width) * size.Height;
    write.Make = [control, size, fileName, resize, readBack](bool) {
      std::shared_ptr<TBitmap> picture;
      if (resize == TResizeType::Fit) {
        control->SetWidth(size.Width);
        control->SetHeight(size.Height);
        picture = control->MakeScreenshot();
      } else {
        picture = ResizeAndCut(*control, size.Width, size.Height);
      }
      return TFileJob{[picture, fileName] { return picture->EncodeAndEmpty(fileName); },
                      readBack(fileName)};
    };
    set.Files.push_back(std::move(write));
  }
  return set;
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
