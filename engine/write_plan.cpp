#include "engine/write_plan.h"

#include <QDir>
#include <QFileInfo>

#include "engine/ordered_writer.h"
#include "platform/core/file_writer.h"
#include "platform/core/sysutils.h"

int TWritePlan::FileCount() const {
  size_t count = 0;
  for (const TPlannedSet& set : Sets) count += set.Files.size();
  return int(count);
}

QString TWritePlan::FileName(const TPlannedSet& set, const TPlannedWrite& file) const {
  const QString folder = set.Folder.isEmpty() ? Folder : PathCombine(Folder, set.Folder);
  return PathCombine(folder, file.Path);
}

namespace {

// Goes through a plan's files in order, each one's bytes given to what `store` makes for it
// (on a worker, one file at a time), `stored` said once it is; false when cancelled.
bool RunPlan(const TWritePlan& plan, const TWriteEvents& events,
             const std::function<std::function<void(QByteArray)>(const TPlannedSet& set,
                                                                 const TPlannedWrite& file)>& store,
             const std::function<void(const TPlannedSet& set, const TPlannedWrite& file)>& stored) {
  if (events.OnPlanned) events.OnPlanned(plan);
  bool cancelled = false;
  for (const TPlannedSet& set : plan.Sets) {
    if (events.CancelAsked && events.CancelAsked()) return false;
    if (events.OnSetBegins) events.OnSetBegins(set);
    const std::shared_ptr<void> held = set.Begin ? set.Begin() : nullptr;
    TOrderedWriter::Run(plan.Staging, [&](TOrderedWriter& writer) {
      for (const TPlannedWrite& file : set.Files) {
        // Between two files: those before are whole on disk or on their way, and are said.
        if (events.CancelAsked && events.CancelAsked()) {
          cancelled = true;
          return;
        }
        TFileJob job = file.Make ? file.Make(bool(events.OnPicture))
                                 : TFileJob{[bytes = file.Bytes] { return bytes; }, {}};
        auto show = std::make_shared<std::function<void(const TShowPicture&)>>(std::move(job.Show));
        writer.Add(std::move(job.Encode), file.Pixels, store(set, file),
                   [&events, &stored, &set, &file, show] {
                     stored(set, file);
                     if (events.OnPicture && *show) (*show)(events.OnPicture);
                   });
      }
    });
    if (cancelled) return false;
  }
  return true;
}

}  // namespace

TApplyResult ApplyPlan(const TWritePlan& plan, const TWriteEvents& events) {
  const bool written = RunPlan(
      plan, events,
      [&](const TPlannedSet& set, const TPlannedWrite& file) {
        return [path = plan.FileName(set, file), staging = plan.Staging](QByteArray bytes) {
          QDir().mkpath(QFileInfo(path).absolutePath());
          WriteWholeFile(path, bytes, staging);
        };
      },
      [&](const TPlannedSet& set, const TPlannedWrite& file) {
        if (events.OnFileWritten) events.OnFileWritten(plan.FileName(set, file));
      });
  return written ? TApplyResult::Written : TApplyResult::Cancelled;
}

std::vector<TRenderedFile> RenderPlan(const TWritePlan& plan, const TWriteEvents& events) {
  std::vector<TRenderedFile> files;
  files.reserve(size_t(plan.FileCount()));
  // The workers store one at a time, in turn, each after the one before.
  RunPlan(
      plan, events,
      [&](const TPlannedSet& set, const TPlannedWrite& file) {
        const QString path = set.Folder.isEmpty() ? file.Path : set.Folder + u'/' + file.Path;
        return [&files, path](QByteArray bytes) { files.push_back({path, std::move(bytes)}); };
      },
      [](const TPlannedSet&, const TPlannedWrite&) {});
  return files;
}

TApplyResult ApplySet(const QString& folder, TPlannedSet set, const TWriteEvents& events) {
  TWritePlan plan;
  plan.Folder = folder;
  plan.Sets.push_back(std::move(set));
  return ApplyPlan(plan, events);
}
