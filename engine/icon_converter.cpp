#include "engine/icon_converter.h"

#include <QThread>
#include <algorithm>
#include <deque>
#include <future>

#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/sysutils.h"

namespace {

// Makes and encodes pictures on worker threads and writes the files in list order on the
// calling thread. Only a few pictures are in flight at a time, bounded by their count and by the
// bytes of their pixels, so memory is bounded by them rather than by the whole list, and a few
// large pictures are not all held at once. A failure, in making, encoding or writing, ends the
// run at that file: the files before it are written and none after it.
class TOrderedWriter {
  // Pictures in flight: one per core, but never so many that memory grows with a large
  // machine's core count.
  static constexpr int kMaxDepth = 4;
  // The pixels of pictures in flight: two of the largest launch images (12 MB each) at once keep
  // two cores busy; a third would only wait for its turn to be written.
  static constexpr qint64 kMaxBytes = qint64(26) << 20;

 public:
  explicit TOrderedWriter(const std::function<void(const QString&)>& onWritten)
      : FOnWritten(onWritten),
        FDepth(size_t(std::clamp(QThread::idealThreadCount(), 2, kMaxDepth))) {}
  // Waits for pictures still in flight; their files are not written.
  ~TOrderedWriter() = default;

  // Takes the picture of the next file, made here; may write earlier files, raising their
  // failure.
  void Add(std::unique_ptr<TBitmap> picture, const QString& fileName) {
    const qint64 bytes = PixelBytes(picture->Width(), picture->Height());
    Launch([picture = std::move(picture)]() mutable { return std::move(picture); }, bytes,
           fileName);
  }
  // Takes the making of the next file's picture, a width x height one, run on a worker thread
  // beside the encoding; `make` must only read what it shares with this thread.
  template <class Make>
  void Add(Make make, int width, int height, const QString& fileName) {
    Launch(std::move(make), PixelBytes(width, height), fileName);
  }

  // Writes every file still pending, in order.
  void Finish() {
    while (!FPending.empty()) WriteFirst();
  }

 private:
  struct TPending {
    QString FileName;
    qint64 Bytes;
    std::future<QByteArray> Encoded;
  };

  static qint64 PixelBytes(int width, int height) { return qint64(width) * height * 4; }

  // `make` gives the picture as a std::unique_ptr<TBitmap>.
  template <class Make>
  void Launch(Make make, qint64 bytes, const QString& fileName) {
    while (!FPending.empty() && (FPending.size() >= FDepth || FBytes + bytes > kMaxBytes))
      WriteFirst();
    FPending.push_back(
        {fileName, bytes,
         std::async(std::launch::async, [make = std::move(make), fileName]() mutable {
           return make()->EncodeAndEmpty(fileName);
         })});
    FBytes += bytes;
  }

  void WriteFirst() {
    TPending first = std::move(FPending.front());
    FPending.pop_front();
    FBytes -= first.Bytes;
    try {
      TBitmap::WriteFile(first.FileName, first.Encoded.get());
    } catch (...) {
      FPending.clear();  // no file after a failed one
      FBytes = 0;
      throw;
    }
    if (FOnWritten) FOnWritten(first.FileName);
  }

  const std::function<void(const QString&)>& FOnWritten;
  const size_t FDepth;
  std::deque<TPending> FPending;
  qint64 FBytes = 0;  // of the pictures pending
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
  // leaves it alone and always starts from the full source. The copy shares the source's
  // pixels (and takes its size) rather than allocating storage of its own first.
  TBitmap work;
  work.CopyFromBitmap(source);
  WriteInOrder(OnFileWritten, [&](TOrderedWriter& writer) {
    for (const TImageSize& size : FOutputResolutions) {
      if (FResizeType == TResizeType::Fit) {
        work.Resize(size.Width, size.Height);
        auto picture = std::make_unique<TBitmap>();
        picture->CopyFromBitmap(work);
        writer.Add(std::move(picture), OutputFile(size));
      } else {
        // Every size from the full source, which the workers only read: the resampling runs
        // on all cores beside the encoding.
        writer.Add([&work, size] { return ResizeAndCut(work, size.Width, size.Height); },
                   size.Width, size.Height, OutputFile(size));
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
