#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "engine/image_size.h"
#include "engine/write_plan.h"
#include "platform/core/exception.h"

class TObject;
class TBitmap;
class TControl;

// The converter's own failures (a missing or wrong setting), with their fixed texts.
class EIconConverterError : public Exception {
 public:
  using Exception::Exception;
};

// The converter's checks, also made by whoever writes where it would, before anything is
// written: "导出目录未指定" for no folder, "导出目录不存在" for one that is not an existing folder.
void CheckOutputFolder(const QString& folder);
// "源图片格式不正确" unless the source is a TBitmap or a TControl (none is not).
void CheckSource(const TObject* source);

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

  // The files, one per size in list order, as a set of a plan of writes into OutputDir
  // (`folder` inside it). Raises "导出目录未指定", "导出分辨率未指定" or "源图片格式不正确" (also
  // for no source) before anything is planned. The converter and its source must outlive the
  // plan's writing; a control source gets its alignment and size back once the set is
  // written, failures included. Each file, once written, shows the picture read back from it.
  TPlannedSet PlanSet(const QString& name, const QString& folder = {}) const;

  // Exposed for tests: the W x H picture that Cut makes of a bitmap or a control.
  static std::unique_ptr<TBitmap> ResizeAndCut(const TBitmap& bitmap, int width, int height);
  static std::unique_ptr<TBitmap> ResizeAndCut(TControl& control, int width, int height);

 private:
  QString OutputFile(const TImageSize& size) const;

  TObject* FSource = nullptr;
  TImageSizes FOutputResolutions;
  QString FOutputDir;
  TResizeType FResizeType = TResizeType::Fit;
};
