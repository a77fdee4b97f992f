#pragma once

#include <QString>
#include <memory>

#include "engine/image_size.h"

class TObject;
class TBitmap;
class TControl;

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

  void Export();

  // Exposed for tests: the W x H picture that Cut makes of a bitmap or a control.
  static std::unique_ptr<TBitmap> ResizeAndCut(const TBitmap& bitmap, int width, int height);
  static std::unique_ptr<TBitmap> ResizeAndCut(TControl& control, int width, int height);

 private:
  TObject* FSource = nullptr;
  TImageSizes FOutputResolutions;
  QString FOutputDir;
  TResizeType FResizeType = TResizeType::Fit;
};
