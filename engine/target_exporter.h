#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/export_targets.h"

class TObject;
class TBitmap;

// Writes the files that PlanTarget lists for a target, from one source picture (a TBitmap,
// resampled from the full source for every size, or a TControl, rendered afresh at each).
// A control's pictures are made on the calling thread, a bitmap's on the workers; the files
// are encoded on all cores and written in plan order, each safely beside its target and renamed
// over it; a failure ends the run at that file and leaves the files before it.
class TTargetExporter {
 public:
  TObject* Source() const { return FSource; }
  void SetSource(TObject* source) {  // not owned
    FSource = source;
    FMade.clear();
  }
  // The adaptive icon's background picture; none (the default) uses the background colour.
  void SetBackgroundSource(const TBitmap* picture) {  // not owned
    FBackgroundSource = picture;
    FMade.clear();
  }
  const TTargetOptions& Options() const { return FOptions; }
  void SetOptions(const TTargetOptions& options) {
    FOptions = options;
    FMade.clear();
  }
  const QString& OutputDir() const { return FOutputDir; }
  // Raises "导出目录不存在" unless the text names an existing directory, as the converter does.
  void SetOutputDir(const QString& value);

  // Writes the target's files into OutputDir/subFolder, creating folders as needed. Raises
  // the converter's errors for a missing folder or a source of the wrong kind before anything
  // is written. A control source gets its alignment and size back on every path.
  void Export(TExportTarget target, const QString& subFolder = {});

  // Called with each file's path once it is complete on disk, in plan order.
  std::function<void(const QString& fileName)> OnFileWritten;
  // Called with each picture written, labelled with its file's path relative to the target's
  // folder, in the order written; a container's entries come one by one.
  std::function<void(const QString& label, const QImage& picture)> OnPicture;

  // The picture of one look at one size, as the files get it (exposed for tests).
  QImage Picture(const TIconPicture& picture);

 private:
  QImage Make(const TIconPicture& picture);
  QImage Fitted(int width, int height);
  QImage BackgroundLayer(int size);
  QImage ShownBackground(int size);
  std::vector<QImage> Pictures(const TPlannedFile& file);
  static QByteArray Encoded(const TPlannedFile& file, const std::vector<QImage>& pictures);

  TObject* FSource = nullptr;
  const TBitmap* FBackgroundSource = nullptr;
  TTargetOptions FOptions;
  QString FOutputDir;
  // Pictures made from the present source and options, by size and look: a picture that two
  // files share is made once, also when two workers ask for it at once. Emptied whenever
  // either changes, and after each Export.
  std::map<std::pair<int, TIconLook>, std::shared_future<QImage>> FMade;
  std::mutex FMadeLock;
};
