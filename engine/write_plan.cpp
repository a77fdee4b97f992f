#include "engine/write_plan.h"

#include <QDir>
#include <QFileInfo>

#include "engine/ordered_writer.h"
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

TApplyResult ApplyPlan(const TWritePlan& plan, const TWriteEvents& events) {
  if (events.OnPlanned) events.OnPlanned(plan);
  bool cancelled = false;
  for (const TPlannedSet& set : plan.Sets) {
    if (events.CancelAsked && events.CancelAsked()) return TApplyResult::Cancelled;
    if (events.OnSetBegins) events.OnSetBegins(set);
    const std::shared_ptr<void> held = set.Begin ? set.Begin() : nullptr;
    TOrderedWriter::Run([&](TOrderedWriter& writer) {
      for (const TPlannedWrite& file : set.Files) {
        // Between two files: those before are whole on disk or on their way, and are said.
        if (events.CancelAsked && events.CancelAsked()) {
          cancelled = true;
          return;
        }
        const QString path = plan.FileName(set, file);
        TFileJob job = file.Make ? file.Make(bool(events.OnPicture))
                                 : TFileJob{[bytes = file.Bytes] { return bytes; }, {}};
        auto show = std::make_shared<std::function<void(const TShowPicture&)>>(std::move(job.Show));
        writer.Add(
            [encode = std::move(job.Encode), path] {
              QDir().mkpath(QFileInfo(path).absolutePath());
              return encode();
            },
            file.Pixels, path,
            [&events, path, show] {
              if (events.OnFileWritten) events.OnFileWritten(path);
              if (events.OnPicture && *show) (*show)(events.OnPicture);
            });
      }
    });
    if (cancelled) return TApplyResult::Cancelled;
  }
  return TApplyResult::Written;
}

TApplyResult ApplySet(const QString& folder, TPlannedSet set, const TWriteEvents& events) {
  TWritePlan plan;
  plan.Folder = folder;
  plan.Sets.push_back(std::move(set));
  return ApplyPlan(plan, events);
}
