#pragma once

#include "integration/project_apply.h"
#include "tests/copy_tree.h"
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
