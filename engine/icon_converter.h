#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "engine/image_size.h"
#include "platform/core/exception.h"

class TObject;
class TBitmap;
class TControl;

// The converter's own failures (a missing or wrong setting), with their fixed texts.
class EIconConverterError : public Exception {
 public:
  using Exception::Exception;
};

// Turns one source picture (a TBitmap, resampled, or a TControl, rendered afresh) into one
// PNG file per size, named after the size, in an existing directory.
class TIconConverter {
 public:
  TIconConverter() = default;

  TObject* Source() const { return FSource; }
  void SetSource(TObject* source) { FSource = source; }  // not owned

  TResizeType ResizeType() const { return FResizeType; }
  void SetResizeType(TResizeType value) { FResizeType = value; }

  const TImageSizes& OutputResolutions() const { return FOutputResolutions; }
  void SetOutputResolutions(TImageSizes value) { FOutputResolutions = std::move(value); }

  const QString& OutputDir() const { return FOutputDir; }
  // Raises "导出目录不存在" unless the text names an existing directory.
  void SetOutputDir(const QString& value);

  // Writes one file per size, in list order. Raises "导出目录未指定", "导出分辨率未指定" or
  // "源图片格式不正确" (also for no source) before anything is touched; a failure later on
  // leaves the files already written. A control source gets its alignment and size back on
  // every path, failures included.
  void Export();

  // Called with each file's path once it is complete on disk, in list order. Pictures are
  // encoded on other threads while the next ones are made; files still appear in list order.
  std::function<void(const QString& fileName)> OnFileWritten;

  // Exposed for tests: the W x H picture that Cut makes of a bitmap or a control.
  static std::unique_ptr<TBitmap> ResizeAndCut(const TBitmap& bitmap, int width, int height);
  static std::unique_ptr<TBitmap> ResizeAndCut(TControl& control, int width, int height);

 private:
  void ExportBitmap(const TBitmap& source) const;
  void ExportControl(TControl& source) const;
  QString OutputFile(const TImageSize& size) const;

  TObject* FSource = nullptr;
  TImageSizes FOutputResolutions;
  QString FOutputDir;
  TResizeType FResizeType = TResizeType::Fit;
};
