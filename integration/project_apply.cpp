#include "integration/project_apply.h"

TProjectApply ReconcilePlan(const TProjectMap& map, TProjectPlan plan, const TApplyOptions&) {
  return {map, std::move(plan), {}};
}

bool TApplySummary::Changed() const {
  return Added + Replaced + Edited + Removed > 0;
}

QString TApplySummary::Text() const {
  return {};
}

TApplySummary ApplyProject(const TProjectApply&, const TWriteEvents&) {
  throw EProjectStateError(QStringLiteral("Not written yet"));
}

bool CanRestore(const QString&) {
  return false;
}

void RestoreProject(const QString& appDir) {
  throw EProjectStateError(QStringLiteral("Nothing to restore in %1").arg(appDir));
}
