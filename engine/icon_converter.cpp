#include "engine/icon_converter.h"

#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/sysutils.h"

namespace {

// Keeps the W x H rectangle at `keep` of a picture that covers it.
std::unique_ptr<TBitmap> Cut(const TBitmap& covering, const QRect& keep) {
  auto result = std::make_unique<TBitmap>();
  result->SetWidth(keep.width());
  result->SetHeight(keep.height());
  result->CopyFromBitmap(covering, keep, QPoint(0, 0));
  return result;
}

}  // namespace

void TIconConverter::SetOutputDir(const QString& value) {
  if (!DirectoryExists(value)) throw EIconConverterError(QStringLiteral("导出目录不存在"));
  FOutputDir = value;
}

QString TIconConverter::OutputFile(const TImageSize& size) const {
  return PathCombine(FOutputDir, size.FileName());
}

void TIconConverter::Save(const TBitmap& picture, const TImageSize& size) const {
  const QString file = OutputFile(size);
  picture.SaveToFile(file);
  if (OnFileWritten) OnFileWritten(file);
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
  // leaves it alone and always starts from the full source.
  TBitmap work;
  work.SetSize(source.Width(), source.Height());
  work.CopyFromBitmap(source);
  for (const TImageSize& size : FOutputResolutions) {
    if (FResizeType == TResizeType::Fit) {
      work.Resize(size.Width, size.Height);
      Save(work, size);
    } else {
      Save(*ResizeAndCut(work, size.Width, size.Height), size);
    }
  }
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
    for (const TImageSize& size : FOutputResolutions) {
      if (FResizeType == TResizeType::Fit) {
        source.SetWidth(size.Width);
        source.SetHeight(size.Height);
        Save(*source.MakeScreenshot(), size);
      } else {
        Save(*ResizeAndCut(source, size.Width, size.Height), size);
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

std::unique_ptr<TBitmap> TIconConverter::ResizeAndCut(const TBitmap& bitmap, int width,
                                                      int height) {
  // The ratio is held as a double; the sizes worked out from it at extended precision.
  TBitmap scaled;
  scaled.SetSize(bitmap.Width(), bitmap.Height());
  scaled.CopyFromBitmap(bitmap);
  const double ratio = static_cast<double>(Divide(scaled.Width(), scaled.Height()));
  QRect keep;
  if (Divide(width, height) >= ratio) {
    scaled.Resize(width, Round(Divide(width, ratio)));
    keep = QRect(0, Round((scaled.Height() - height) / 2.0), width, height);
  } else {
    scaled.Resize(Round(static_cast<long double>(height) * ratio), height);
    keep = QRect(Round((scaled.Width() - width) / 2.0), 0, width, height);
  }
  return Cut(scaled, keep);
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
  return Cut(*control.MakeScreenshot(), keep);
}
