#include "integration/project_apply.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <map>
#include <set>

#include "platform/core/file_writer.h"

// The state folder:
//   .vantelo/state.json         what Vantelo wrote: each whole file with the hash of its bytes
//                               (and whether the apply added it), each text file it edited, and
//                               the apply it completes
//   .vantelo/backup/record.json how to undo the last apply that changed something: the hash of
//                               each file's bytes before it, the files and folders it added, the
//                               state before it
//   .vantelo/backup/HASH        the bytes those hashes name
//   .vantelo/tmp/               where the writer stages a file it replaces
// An apply copies the files it touches into the backup and commits its record before the first
// file of the project changes, writes the project, and writes the state last, naming the record
// it completes. A record that the state does not name is of an apply that was stopped: the next
// apply keeps what it recorded, so that the files as they were before it are still the ones put
// back.

namespace {

const QString kStateFolder = QStringLiteral(".vantelo");

QString StateDir(const QString& root) {
  return QDir(root).filePath(kStateFolder);
}
QString StatePath(const QString& root) {
  return StateDir(root) + QStringLiteral("/state.json");
}
QString BackupDir(const QString& root) {
  return StateDir(root) + QStringLiteral("/backup");
}
QString RecordPath(const QString& root) {
  return BackupDir(root) + QStringLiteral("/record.json");
}
QString StagingDir(const QString& root) {
  return StateDir(root) + QStringLiteral("/tmp");
}
QString ProjectPath(const QString& root, const QString& path) {
  return QDir::cleanPath(QDir(root).filePath(path));
}

QString Hash(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

[[noreturn]] void StateFailed(const QString& what, const QString& reason) {
  throw EProjectStateError(what + QStringLiteral(": ") + reason);
}

// The system's reason in a failure of the file writer.
QString Reason(const Exception& e) {
  return e.Message().section(u'\n', -1).section(QStringLiteral("\". "), -1);
}

// A file's bytes; nothing when there is no such file. Raises EProjectStateError when it is
// there but cannot be read.
std::optional<QByteArray> ReadFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists() && !info.isSymLink()) return std::nullopt;
  QFile file(fileName);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly))
    StateFailed(QStringLiteral("Cannot read %1").arg(fileName),
                info.isFile() ? file.errorString() : QStringLiteral("not a file"));
  return file.readAll();
}

// Removes a file; one that is not there is no failure.
void RemoveFile(const QString& fileName) {
  if (::unlink(QFile::encodeName(fileName).constData()) != 0 && errno != ENOENT)
    StateFailed(QStringLiteral("Cannot remove %1").arg(fileName), qt_error_string(errno));
}

// Writes a file of the state folder, whole or as it was.
void WriteStateFile(const QString& root, const QString& fileName, const QByteArray& bytes) {
  try {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WriteWholeFile(fileName, bytes, StagingDir(root));
  } catch (const Exception& e) {
    StateFailed(QStringLiteral("Cannot write %1").arg(fileName), Reason(e));
  }
}

QJsonObject ReadJson(const QString& fileName) {
  const auto bytes = ReadFile(fileName);
  if (!bytes) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
  if (!document.isObject())
    StateFailed(QStringLiteral("Cannot read %1").arg(fileName),
                error.error != QJsonParseError::NoError ? error.errorString()
                                                        : QStringLiteral("not an object"));
  return document.object();
}

QByteArray JsonBytes(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QStringList Strings(const QJsonValue& value) {
  QStringList out;
  for (const QJsonValue& item : value.toArray()) out << item.toString();
  return out;
}

// A whole file Vantelo wrote.
struct TWholeFile {
  QString Hash;        // of the bytes written
  bool Added = false;  // the apply made it: it is Vantelo's to remove once no plan writes it
};

struct TState {
  QString Apply;  // the backup record of the apply that wrote this state
  std::map<QString, TWholeFile> Files;
  std::set<QString> Edited;

  static TState Read(const QString& root) {
    const QJsonObject json = ReadJson(StatePath(root));
    TState state;
    state.Apply = json.value(QStringLiteral("apply")).toString();
    const QJsonObject files = json.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
      const QJsonObject file = it.value().toObject();
      state.Files[it.key()] = {file.value(QStringLiteral("sha256")).toString(),
                               file.value(QStringLiteral("added")).toBool()};
    }
    for (const QString& path : Strings(json.value(QStringLiteral("edited"))))
      state.Edited.insert(path);
    return state;
  }

  QByteArray Bytes() const {
    QJsonObject files;
    for (const auto& [path, file] : Files)
      files[path] =
          QJsonObject{{QStringLiteral("sha256"), file.Hash}, {QStringLiteral("added"), file.Added}};
    QJsonArray edited;
    for (const QString& path : Edited) edited.append(path);
    return JsonBytes({{QStringLiteral("apply"), Apply},
                      {QStringLiteral("files"), files},
                      {QStringLiteral("edited"), edited}});
  }
};

// How to undo an apply.
struct TRecord {
  QString Id;
  QString State;                         // the hash of state.json before it; empty: none
  std::map<QString, QString> Originals;  // each file it changed or removed: its bytes' hash
  std::set<QString> Edits;               // of those, the text files it edited in place
  std::set<QString> Added;               // files it made
  std::set<QString> Folders;             // folders it made

  static std::optional<TRecord> Read(const QString& root) {
    const QJsonObject json = ReadJson(RecordPath(root));
    if (json.isEmpty()) return std::nullopt;
    TRecord record;
    record.Id = json.value(QStringLiteral("id")).toString();
    record.State = json.value(QStringLiteral("state")).toString();
    const QJsonObject files = json.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
      record.Originals[it.key()] = it.value().toString();
    for (const QString& path : Strings(json.value(QStringLiteral("edits"))))
      record.Edits.insert(path);
    for (const QString& path : Strings(json.value(QStringLiteral("added"))))
      record.Added.insert(path);
    for (const QString& path : Strings(json.value(QStringLiteral("folders"))))
      record.Folders.insert(path);
    return record;
  }

  QByteArray Bytes() const {
    QJsonObject files;
    for (const auto& [path, hash] : Originals) files[path] = hash;
    QJsonArray edits, added, folders;
    for (const QString& path : Edits) edits.append(path);
    for (const QString& path : Added) added.append(path);
    for (const QString& path : Folders) folders.append(path);
    return JsonBytes({{QStringLiteral("id"), Id},
                      {QStringLiteral("state"), State},
                      {QStringLiteral("files"), files},
                      {QStringLiteral("edits"), edits},
                      {QStringLiteral("added"), added},
                      {QStringLiteral("folders"), folders}});
  }

  bool Knows(const QString& path) const { return Originals.count(path) || Added.count(path); }
  // The hashes whose bytes the backup keeps.
  std::set<QString> Hashes() const {
    std::set<QString> hashes;
    for (const auto& [path, hash] : Originals) hashes.insert(hash);
    if (!State.isEmpty()) hashes.insert(State);
    return hashes;
  }
};

// Keeps a copy of `bytes` in the backup, named by its hash.
QString BackUp(const QString& root, const QByteArray& bytes) {
  const QString hash = Hash(bytes);
  const QString copy = BackupDir(root) + u'/' + hash;
  const auto existing = QFileInfo(copy).isFile() ? ReadFile(copy) : std::nullopt;
  if (!existing || *existing != bytes) WriteStateFile(root, copy, bytes);
  return hash;
}

QByteArray BackedUp(const QString& root, const QString& hash) {
  const QString copy = BackupDir(root) + u'/' + hash;
  const auto bytes = ReadFile(copy);
  if (!bytes || Hash(*bytes) != hash)
    StateFailed(QStringLiteral("Cannot restore %1").arg(root),
                QStringLiteral("the backup copy %1 is missing or damaged").arg(copy));
  return *bytes;
}

// Removes the copies of the backup that `record` does not name (those of the apply before, or
// of one stopped before its record was written).
void SweepBackup(const QString& root, const std::set<QString>& keep) {
  const QDir dir(BackupDir(root));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name != QStringLiteral("record.json") && !keep.count(name))
      QFile::remove(dir.filePath(name));
}

int Depth(const QString& path) {
  return int(path.count(u'/'));
}

// The folders a file at `path` needs that do not exist yet.
void MissingFolders(const QString& root, const QString& path, std::set<QString>& folders) {
  for (QString dir = path.section(u'/', 0, -2); !dir.isEmpty() && dir != u'.' && dir != u"..";
       dir = dir.section(u'/', 0, -2)) {
    if (QFileInfo(ProjectPath(root, dir)).exists()) break;
    folders.insert(dir);
    if (!dir.contains(u'/')) break;
  }
}

// The state after an apply of `plan`: whole files with their hashes, the text files edited. A
// file that a stopped apply (`record`) wrote is Vantelo's as if this one had written it.
TState NextState(const TProjectPlan& plan, const TState& before,
                 const std::optional<TRecord>& record, const QString& id) {
  TState state;
  state.Apply = id;
  for (const TPlanStep& step : plan.Steps) {
    const auto known = before.Files.find(step.Path);
    const bool ours = known != before.Files.end();
    const bool added = ours ? known->second.Added : record && record->Added.count(step.Path);
    const bool edited =
        before.Edited.count(step.Path) || (record && record->Edits.count(step.Path));
    switch (step.Action) {
      case TPlanAction::Add:
        state.Files[step.Path] = {Hash(step.Bytes), true};
        break;
      case TPlanAction::Replace:
        state.Files[step.Path] = {Hash(step.Bytes), added};
        break;
      case TPlanAction::Edit:
        if (ours || added)
          state.Files[step.Path] = {Hash(step.Bytes), added};
        else
          state.Edited.insert(step.Path);
        break;
      case TPlanAction::Keep:
        if (ours)
          state.Files[step.Path] = known->second;  // as it was written, changed since or not
        else if (edited)
          state.Edited.insert(step.Path);
        else if (record && record->Knows(step.Path))
          state.Files[step.Path] = {Hash(step.Bytes), added};
        break;
      case TPlanAction::Remove:
        break;
    }
  }
  return state;
}

// The folders of the parts of the project that the map could read.
QStringList PartFolders(const TProjectMap& map) {
  QStringList folders;
  if (map.Android && map.Android->Problem.isEmpty()) folders << map.Android->SourceSet;
  for (const auto* xcode : {&map.Ios, &map.Mac})
    if (*xcode && (*xcode)->Problem.isEmpty()) folders << (*xcode)->Dir;
  if (map.Web) folders << map.Web->Dir;
  if (map.Tauri) folders << map.Tauri->IconsDir;
  if (map.Expo) folders << map.Expo->AssetsDir;
  if (!map.WindowsResources.isEmpty()) folders << map.WindowsResources;
  return folders;
}

// The part a path is in: the longest of the folders that holds it; empty for none.
QString PartOf(const QStringList& folders, const QString& path) {
  QString part;
  for (const QString& folder : folders)
    if ((folder == u'.' || path.startsWith(folder + u'/')) && folder.size() > part.size())
      part = folder;
  return part;
}

// Keeps the state folder out of the project's version control.
void IgnoreStateFolder(const QString& root) {
  const QString ignore = StateDir(root) + QStringLiteral("/.gitignore");
  if (!QFileInfo::exists(ignore))
    WriteStateFile(root, ignore, "# Vantelo's record of what it wrote here, and its backup\n*\n");
}

}  // namespace

TProjectApply ReconcilePlan(const TProjectMap& map, TProjectPlan plan,
                            const TApplyOptions& options) {
  const TState state = TState::Read(map.Root);
  TProjectApply apply{map, {}, {}};
  std::set<QString> planned;
  for (TPlanStep& step : plan.Steps) {
    planned.insert(step.Path);
    const QString fileName = ProjectPath(map.Root, step.Path);
    // A launch picture drawn at the project's size that the file holds already.
    if (step.Picture.isValid() && step.Action == TPlanAction::Replace && !step.Bytes.isEmpty() &&
        ReadFile(fileName) == step.Bytes)
      step.Action = TPlanAction::Keep;
    if (step.Action == TPlanAction::Keep || options.Force) continue;
    const auto known = state.Files.find(step.Path);
    if (known == state.Files.end()) continue;
    const auto current = ReadFile(fileName);
    if (!current || Hash(*current) == known->second.Hash) continue;
    step = {TPlanAction::Keep, step.Path, *current, {}, {}, false};
    apply.Warnings << QStringLiteral(
                          "%1 was changed since Vantelo wrote it and is kept as it is; "
                          "--force replaces it")
                          .arg(step.Path);
  }
  // Vantelo's own files that no plan writes any more: removed, unless the user changed them,
  // the plan writes nothing into their part, or a file of that part did not parse (what
  // depends on it was left alone, and may still name them).
  const QStringList parts = PartFolders(map);
  std::set<QString> written;
  std::set<QString> leftAlone;
  for (const TPlanStep& step : plan.Steps) written.insert(PartOf(parts, step.Path));
  for (const QString& path : plan.LeftAlone) leftAlone.insert(PartOf(parts, path));
  for (const auto& [path, file] : state.Files) {
    if (planned.count(path) || !file.Added) continue;
    const QString part = PartOf(parts, path);
    if (part.isEmpty() || !written.count(part) || leftAlone.count(part)) continue;
    const auto current = ReadFile(ProjectPath(map.Root, path));
    if (!current) continue;
    if (Hash(*current) == file.Hash)
      plan.Steps.push_back({TPlanAction::Remove, path, {}, {}, {}, false});
    else
      apply.Warnings << QStringLiteral(
                            "%1 is no longer written by Vantelo but was changed since "
                            "it wrote it; it is kept as it is")
                            .arg(path);
  }
  std::stable_sort(plan.Steps.begin(), plan.Steps.end(),
                   [](const TPlanStep& a, const TPlanStep& b) { return a.Path < b.Path; });
  apply.Plan = std::move(plan);
  return apply;
}

bool TApplySummary::Changed() const {
  return Added + Replaced + Edited + Removed > 0;
}

QString TApplySummary::Text() const {
  if (!Changed())
    return Unchanged == 1
               ? QStringLiteral("Nothing to change: 1 file as it is")
               : QStringLiteral("Nothing to change: %1 files as they are").arg(Unchanged);
  return QStringLiteral("%1 added, %2 replaced, %3 edited, %4 removed, %5 unchanged")
      .arg(Added)
      .arg(Replaced)
      .arg(Edited)
      .arg(Removed)
      .arg(Unchanged);
}

TApplySummary ApplyProject(const TProjectApply& apply, const TWriteEvents& events) {
  const QString root = apply.Map.Root;
  TApplySummary summary;
  std::vector<const TPlanStep*> changing;
  for (const TPlanStep& step : apply.Plan.Steps) {
    switch (step.Action) {
      case TPlanAction::Add:
        ++summary.Added;
        break;
      case TPlanAction::Replace:
        ++summary.Replaced;
        break;
      case TPlanAction::Edit:
        ++summary.Edited;
        break;
      case TPlanAction::Remove:
        ++summary.Removed;
        break;
      case TPlanAction::Keep:
        ++summary.Unchanged;
        continue;
    }
    if (step.Action != TPlanAction::Remove && step.Picture.isValid() && step.Bytes.isEmpty())
      throw EArgumentException(QStringLiteral("The launch picture %1 is not drawn").arg(step.Path));
    changing.push_back(&step);
  }

  const TState before = TState::Read(root);
  std::optional<TRecord> record = TRecord::Read(root);
  // A record the state does not name is of an apply that was stopped part-way.
  const bool stopped = record && record->Id != before.Apply;
  if (changing.empty()) {
    // Nothing is written, unless a stopped apply's files are all there and only its state is
    // missing.
    if (stopped)
      WriteStateFile(root, StatePath(root),
                     NextState(apply.Plan, before, record, record->Id).Bytes());
    return summary;
  }

  // The backup, whole before the first file of the project changes. After a stopped apply
  // its record stays: the files as they were before it are the ones to put back.
  if (!stopped) {
    record = TRecord{QUuid::createUuid().toString(QUuid::WithoutBraces), {}, {}, {}, {}, {}};
    if (const auto state = ReadFile(StatePath(root))) record->State = BackUp(root, *state);
  }
  IgnoreStateFolder(root);
  for (const TPlanStep* step : changing) {
    if (record->Knows(step->Path)) continue;
    const QString fileName = ProjectPath(root, step->Path);
    if (const auto bytes = ReadFile(fileName)) {
      record->Originals[step->Path] = BackUp(root, *bytes);
      if (step->Action == TPlanAction::Edit) record->Edits.insert(step->Path);
    } else if (step->Action != TPlanAction::Remove) {
      record->Added.insert(step->Path);
      MissingFolders(root, step->Path, record->Folders);
    }
  }
  WriteStateFile(root, RecordPath(root), record->Bytes());
  SweepBackup(root, record->Hashes());

  // The project's files, each whole or as it was.
  TWritePlan writes;
  writes.Folder = root;
  writes.Staging = StagingDir(root);
  TPlannedSet set;
  set.Name = QFileInfo(root).fileName();
  for (const TPlanStep* step : changing)
    if (step->Action != TPlanAction::Remove) set.Files.push_back({step->Path, 0, {}, step->Bytes});
  writes.Sets.push_back(std::move(set));
  if (ApplyPlan(writes, events) == TApplyResult::Cancelled) {
    summary.Cancelled = true;
    return summary;
  }
  for (const TPlanStep* step : changing)
    if (step->Action == TPlanAction::Remove) RemoveFile(ProjectPath(root, step->Path));
  WriteStateFile(root, StatePath(root), NextState(apply.Plan, before, record, record->Id).Bytes());
  return summary;
}

bool CanRestore(const QString& appDir) {
  return QFileInfo(RecordPath(appDir)).isFile();
}

void RestoreProject(const QString& appDir) {
  const QString root = QDir::cleanPath(QFileInfo(appDir).absoluteFilePath());
  const std::optional<TRecord> record = TRecord::Read(root);
  if (!record)
    throw EProjectStateError(
        QStringLiteral("Nothing to restore in %1: there is no backup of an export into it that "
                       "changed something")
            .arg(appDir));
  // The state before the apply goes first: should the restore be stopped, the record is then
  // of a stopped apply, whose originals the next apply keeps.
  if (!record->State.isEmpty())
    WriteStateFile(root, StatePath(root), BackedUp(root, record->State));
  else
    RemoveFile(StatePath(root));
  for (const auto& [path, hash] : record->Originals) {
    const QString fileName = ProjectPath(root, path);
    const QByteArray bytes = BackedUp(root, hash);
    if (ReadFile(fileName) == bytes) continue;
    try {
      QDir().mkpath(QFileInfo(fileName).absolutePath());
      WriteWholeFile(fileName, bytes, StagingDir(root));
    } catch (const Exception& e) {
      StateFailed(QStringLiteral("Cannot restore %1").arg(fileName), Reason(e));
    }
  }
  for (const QString& path : record->Added) RemoveFile(ProjectPath(root, path));
  // Deepest first; a folder the user has put files in since stays.
  std::vector<QString> folders(record->Folders.begin(), record->Folders.end());
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return Depth(a) > Depth(b); });
  for (const QString& folder : folders) QDir(root).rmdir(folder);
  RemoveFile(RecordPath(root));  // the restore is done
  SweepBackup(root, {});
  QDir(StateDir(root)).rmdir(QStringLiteral("backup"));
}
