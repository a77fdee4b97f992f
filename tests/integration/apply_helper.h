#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "integration/project_apply.h"
#include "tests/integration/produced_files.h"

// The produced files planned into the project, its launch pictures drawn (as small PNGs).
inline TProjectPlan PlanDrawn(const TProjectMap& map, const std::vector<TProducedFile>& produced,
                              QColor background) {
  TProjectPlan plan = PlanIcons(map, produced, TDiskProjectFiles(map.Root));
  for (TPlanStep& step : plan.Steps)
    if (step.Picture.isValid()) step.Bytes = Png(QSize(4, 4), step.Dark ? Qt::black : background);
  return plan;
}

// What an export into appDir applies: the exports' files planned into it and checked against
// what was written before.
inline TProjectApply PlanApply(const QString& appDir, QColor background = QColor(0x10, 0x20, 0x30),
                               const TApplyOptions& options = {}) {
  const TProjectMap map = MapProject(appDir);
  return ReconcilePlan(map, PlanDrawn(map, Produced(background, true), background), options);
}

// Copies a folder with everything in it; false when a file cannot be copied.
inline bool CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
    if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) return false;
  }
  return true;
}
