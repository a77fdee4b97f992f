#include "engine/icon_converter.h"

#include <QThread>
#include <algorithm>
#include <deque>
#include <future>

#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/sysutils.h"

namespace {

// Encodes pictures on worker threads while the next ones are made, and writes the files in list
// order on the calling thread. Only a few pictures are in flight at a time, so memory is bounded
// by them rather than by the whole list. A failure, in encoding or in writing, ends the run at
// that file: the files before it are written and none after it.
class TOrderedWriter {
  // Pictures encoded at once: one per core, but never so many that memory grows with a large
  // machine's core count.
  static constexpr int kMaxDepth = 4;

 public:
  explicit TOrderedWriter(const std::function<void(const QString&)>& onWritten)
      : FOnWritten(onWritten),
        FDepth(size_t(std::clamp(QThread::idealThreadCount(), 2, kMaxDepth))) {}
  // Waits for encodings still running; their files are not written.
  ~TOrderedWriter() = default;

  // Takes the picture of the next file; may write earlier files, raising their failure.
  void Add(std::unique_ptr<TBitmap> picture, const QString& fileName) {
    FPending.push_back(
        {fileName, std::async(std::launch::async, [picture = std::move(picture), fileName] {
           return picture->EncodeAndEmpty(fileName);
         })});
    while (FPending.size() > FDepth) WriteFirst();
  }

  // Writes every file still pending, in order.
  void Finish() {
    while (!FPending.empty()) WriteFirst();
  }

 private:
  struct TPending {
    QString FileName;
    std::future<QByteArray> Bytes;
  };

  void WriteFirst() {
    TPending first = std::move(FPending.front());
    FPending.pop_front();
    try {
      TBitmap::WriteFile(first.FileName, first.Bytes.get());
    } catch (...) {
      FPending.clear();  // no file after a failed one
      throw;
    }
    if (FOnWritten) FOnWritten(first.FileName);
  }

  const std::function<void(const QString&)>& FOnWritten;
  const size_t FDepth;
  std::deque<TPending> FPending;
};

// Runs `produce` with a writer; when it fails, the files before its failure are written first.
template <class Produce>
void WriteInOrder(const std::function<void(const QString&)>& onWritten, Produce&& produce) {
  TOrderedWriter writer(onWritten);
  try {
    produce(writer);
  } catch (...) {
    writer.Finish();
    throw;
  }
  writer.Finish();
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
  // leaves it alone and always starts from the full source.
  TBitmap work;
  work.SetSize(source.Width(), source.Height());
  work.CopyFromBitmap(source);
  WriteInOrder(OnFileWritten, [&](TOrderedWriter& writer) {
    for (const TImageSize& size : FOutputResolutions) {
      if (FResizeType == TResizeType::Fit) {
        work.Resize(size.Width, size.Height);
        auto picture = std::make_unique<TBitmap>();
        picture->CopyFromBitmap(work);
        writer.Add(std::move(picture), OutputFile(size));
      } else {
        writer.Add(ResizeAndCut(work, size.Width, size.Height), OutputFile(size));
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
    WriteInOrder(OnFileWritten, [&](TOrderedWriter& writer) {
      for (const TImageSize& size : FOutputResolutions) {
        if (FResizeType == TResizeType::Fit) {
          source.SetWidth(size.Width);
          source.SetHeight(size.Height);
          writer.Add(source.MakeScreenshot(), OutputFile(size));
        } else {
          writer.Add(ResizeAndCut(source, size.Width, size.Height), OutputFile(size));
        }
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
