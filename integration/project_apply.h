#pragma once

#include <QString>
#include <QStringList>

#include "engine/write_plan.h"
#include "integration/project_map.h"
#include "integration/project_plan.h"
#include "platform/core/exception.h"

// A plan applied to an app project, and undone. What Vantelo wrote there is recorded in the
// project's own state folder (APP_DIR/.vantelo/state.json): each whole file it wrote with a
// hash of its bytes, and each text file it edited. The next plan is checked against it: a
// picture or file of ours that the user changed since is kept (and said) unless forced, and a
// file of ours that the plan no longer writes is removed; a file the state does not name is
// never removed. Before an apply changes anything, every file it touches is copied into the
// state folder's backup, so that the project can be put back as it was, byte for byte.

// The state folder's failures (cannot be read or written), and "nothing to restore".
class EProjectStateError : public Exception {
 public:
  using Exception::Exception;
};

struct TApplyOptions {
  bool Force = false;  // replace files the user changed since Vantelo wrote them
};

// A plan checked against what Vantelo wrote before.
struct TProjectApply {
  TProjectMap Map;
  TProjectPlan Plan;     // reconciled: see ReconcilePlan
  QStringList Warnings;  // one line per file kept because the user changed it since
};

// Reads the state; a step for a file the user changed since Vantelo wrote it becomes Keep with
// a warning (unless options.Force); each file that an apply added, that the plan no longer
// writes, and that the user did not change, gets a Remove step, where the plan still writes
// into that part of the project (a part left alone, as one whose manifest does not parse, loses
// nothing). A launch picture drawn at the project's size (its Bytes filled) that the file holds
// already becomes Keep. Reads only; raises EProjectStateError when the state cannot be read.
TProjectApply ReconcilePlan(const TProjectMap& map, TProjectPlan plan,
                            const TApplyOptions& options);

struct TApplySummary {
  int Added = 0, Replaced = 0, Edited = 0, Removed = 0, Unchanged = 0;
  // Stopped between two files when events.CancelAsked said so: the files before are written,
  // the state is not, and RestoreProject still puts the project back.
  bool Cancelled = false;

  bool Changed() const;
  // "12 added, 3 replaced, 2 edited, 0 removed, 40 unchanged", or "Nothing to change: 40
  // files as they are".
  QString Text() const;
};

// Backs up every file it touches into the state folder, writes the plan's steps through
// ApplyPlan (progress, cancel between files), then records the state. A plan that changes
// nothing writes nothing (the backup of the run before is kept). Kill-safe: every file old or
// new, no temporary file of ours beside the user's files, and RestoreProject still returns the
// original after a killed apply. Raises EProjectStateError when the state folder cannot be
// written, before any file of the project is.
TApplySummary ApplyProject(const TProjectApply& apply, const TWriteEvents& events);

// Whether appDir has a backup that RestoreProject would put back.
bool CanRestore(const QString& appDir);

// Puts appDir back as it was before the last apply that changed it, byte for byte: files the
// apply added removed (and folders it created), replaced, edited and removed files restored;
// only the state folder is left, and the backup is gone. Raises EProjectStateError("Nothing to
// restore in DIR: ...") when there is no backup (nothing applied, or restored already).
void RestoreProject(const QString& appDir);
