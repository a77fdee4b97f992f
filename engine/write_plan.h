#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A plan of writes: every file an export (or any other change to a folder) writes, in order,
// grouped in sets, made before the first file is written, so that progress, previews and the
// writing itself read the same list. ApplyPlan writes it.

// Each picture a file shows, labelled with the file's path inside its set; a file without
// pictures (metadata) comes once with a null picture.
using TShowPicture = std::function<void(const QString& label, const QImage& picture)>;

// What finishes one file once its turn has come: the bytes, made on a worker thread (it must
// only read what it shares with the applying thread), and, once the file is on disk, the
// pictures it shows.
struct TFileJob {
  std::function<QByteArray()> Encode;
  std::function<void(const TShowPicture& show)> Show;
};

// One file of a plan.
struct TPlannedWrite {
  QString Path;  // inside its set's folder
  // What the file weighs in the writer's bound of memory in flight: the pixels it is made of.
  qint64 Pixels = 0;
  // Asked on the applying thread, in plan order (a drawing is drawn there); `showing` says
  // whether the pictures will be asked for once the file is written. Empty: the file is
  // `Bytes` as they are (an edited text file, a copy).
  std::function<TFileJob(bool showing)> Make;
  QByteArray Bytes;
};

// A set of files in one folder, said as it begins.
struct TPlannedSet {
  QString Name;    // as it is said ("ios", "icons")
  QString Folder;  // inside the plan's folder; empty for that folder itself
  // Called as the set begins; what it gives is held until the set's last file is written (a
  // control's size put back, the pictures the set shares let go).
  std::function<std::shared_ptr<void>()> Begin;
  std::vector<TPlannedWrite> Files;
};

struct TWritePlan {
  QString Folder;
  std::vector<TPlannedSet> Sets;
  // A folder of the writer's own on Folder's file system where each file replaced is staged
  // before it is renamed into place (WriteWholeFile), so that nothing of ours appears among the
  // plan's files; empty: beside each file, as for an export into an output folder.
  QString Staging;

  int FileCount() const;
  // Where a file of a set goes.
  QString FileName(const TPlannedSet& set, const TPlannedWrite& file) const;
};

// What a run says as it goes, one set of events for every front end. Each may be empty.
struct TWriteEvents {
  std::function<void(const TWritePlan& plan)> OnPlanned;  // before the first file
  std::function<void(const TPlannedSet& set)> OnSetBegins;
  // Each file once it is whole on disk, in plan order; every file written is said.
  std::function<void(const QString& fileName)> OnFileWritten;
  TShowPicture OnPicture;  // after its file, each picture it shows
  // What a run fell back to, and what the user should look at (a mask that cuts the art, a
  // colour profile that cannot be used).
  std::function<void(const QString& note)> OnNote;
  std::function<void(const QString& warning)> OnWarning;
  // Asked between two files; true stops the run there, without a failure.
  std::function<bool()> CancelAsked;
};

enum class TApplyResult { Written, Cancelled };

// Writes a plan's files in order (platform/core/file_writer.h, each whole or as it was),
// creating folders as needed, encoding on all cores (engine/ordered_writer.h). Says OnPlanned
// first, then each set and each file. A failure ends the run at that file, raised after the
// files before it are written and said; a cancel ends it the same way and returns Cancelled.
TApplyResult ApplyPlan(const TWritePlan& plan, const TWriteEvents& events);
// A plan of the one set into `folder`, applied.
TApplyResult ApplySet(const QString& folder, TPlannedSet set, const TWriteEvents& events);

// A file of a plan made in memory: its path inside the plan's folder ("android/res/...").
struct TRenderedFile {
  QString Path;
  QByteArray Bytes;
};

// Makes every file of a plan as ApplyPlan would, on all cores and in the same bound of memory,
// but keeps the bytes instead of writing them: nothing is written and no folder is made.
// OnFileWritten is not said; OnPlanned, OnSetBegins and cancelling are as for ApplyPlan (a
// cancelled run gives the files made before it).
std::vector<TRenderedFile> RenderPlan(const TWritePlan& plan, const TWriteEvents& events);
