#include "integration/project_apply.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <map>

#include "tests/integration/apply_helper.h"
#include "tests/print_qt.h"

namespace {

QString Project(const char* name) {
  return QStringLiteral(VANTELO_APP_PROJECTS "/") + QString::fromLatin1(name);
}

QByteArray Read(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

const QByteArray kFolder = QByteArrayLiteral("<folder>");

// Every file and folder of the project by its path with its bytes (a folder's are kFolder),
// the state folder left out.
using TTree = std::map<QString, QByteArray>;
TTree Contents(const QString& root) {
  TTree tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = QDir(root).relativeFilePath(it.next());
    if (path == u".vantelo" || path.startsWith(QStringLiteral(".vantelo/"))) continue;
    tree[path] = it.fileInfo().isDir() ? kFolder : Read(it.filePath());
  }
  return tree;
}

// When each file of the folder, the state folder's too, was last written.
std::map<QString, QDateTime> Times(const QString& root) {
  std::map<QString, QDateTime> times;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) times[it.next()] = it.fileInfo().lastModified();
  return times;
}

// The paths where two trees differ.
QStringList Differences(const TTree& actual, const TTree& expected) {
  QStringList paths;
  for (const auto& [path, bytes] : actual) {
    const auto it = expected.find(path);
    if (it == expected.end())
      paths << QStringLiteral("more: ") + path;
    else if (it->second != bytes)
      paths << QStringLiteral("other: ") + path;
  }
  for (const auto& [path, bytes] : expected)
    if (!actual.count(path)) paths << QStringLiteral("missing: ") + path;
  return paths;
}

// The tree as the plan says the apply leaves it.
TTree Planned(TTree tree, const TProjectPlan& plan) {
  for (const TPlanStep& step : plan.Steps) {
    if (step.Action == TPlanAction::Remove) {
      tree.erase(step.Path);
      continue;
    }
    tree[step.Path] = step.Bytes;
    for (QString dir = step.Path.section(u'/', 0, -2); !dir.isEmpty();
         dir = dir.section(u'/', 0, -2))
      tree[dir] = kFolder;
  }
  return tree;
}

// Each kind of project: the apply writes what the plan says and nothing else; a second one
// has nothing to change and touches nothing, its state included; the restore gives back the
// project as it was, byte for byte, and there is nothing to restore after that.
TEST(ProjectApply, WritesThePlanAndRestoresTheProject) {
  for (const char* name : {"react-native", "capacitor", "expo-blank", "android-native",
                           "xcode-native", "web-app", "flutter", "tauri"}) {
    SCOPED_TRACE(name);
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTree(Project(name), dir.path()));
    const TTree original = Contents(dir.path());
    const TProjectApply apply = PlanApply(dir.path());
    EXPECT_TRUE(apply.Warnings.isEmpty());
    const TApplySummary first = ApplyProject(apply, {});
    EXPECT_TRUE(first.Changed());
    EXPECT_EQ(size_t(first.Added + first.Replaced + first.Edited + first.Unchanged),
              apply.Plan.Steps.size());
    EXPECT_EQ(Differences(Contents(dir.path()), Planned(original, apply.Plan)), QStringList());

    const auto times = Times(dir.path());
    const TProjectApply again = PlanApply(dir.path());
    EXPECT_FALSE(again.Plan.Changes()) << again.Plan.Text().toStdString();
    const TApplySummary second = ApplyProject(again, {});
    EXPECT_EQ(
        second.Text(),
        QStringLiteral("Nothing to change: %1 files as they are").arg(again.Plan.Steps.size()));
    EXPECT_EQ(Times(dir.path()), times);

    RestoreProject(dir.path());
    EXPECT_EQ(Differences(Contents(dir.path()), original), QStringList());
    try {
      RestoreProject(dir.path());
      ADD_FAILURE() << "restored twice";
    } catch (const EProjectStateError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Nothing to restore in %1: there is no backup of an "
                                            "export into it that changed something")
                                 .arg(dir.path()));
    }
  }
}

// A picture Vantelo wrote and an item added to its own values file are the user's: kept and
// said on every run until forced. A file of Vantelo's that no plan writes any more goes; one
// the project had before Vantelo replaced it, and the user's own, stay.
TEST(ProjectApply, KeepsWhatTheUserChangedAndRemovesOnlyItsOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(CopyTree(Project("react-native"), dir.path()));
  const QString res = QStringLiteral("android/app/src/main/res/");
  const QString picture = res + QStringLiteral("mipmap-hdpi/ic_launcher.png");
  const QString values = res + QStringLiteral("values/ic_launcher_background.xml");
  const auto path = [&](const QString& relative) { return dir.filePath(relative); };
  ApplyProject(PlanApply(dir.path()), {});
  Write(path(picture), "the user's picture");
  const QByteArray userValues =
      Read(path(values))
          .replace("</resources>", "    <color name=\"accent\">#FF0000</color>\n</resources>");
  Write(path(values), userValues);

  // Another background colour would change both.
  const QColor other(0x40, 0x50, 0x60);
  for (int run = 0; run < 2; ++run) {
    const TProjectApply kept = PlanApply(dir.path(), other);
    EXPECT_EQ(kept.Warnings,
              QStringList({picture + QStringLiteral(" was changed since Vantelo wrote it and is "
                                                    "kept as it is; --force replaces it"),
                           values + QStringLiteral(" was changed since Vantelo wrote it and is "
                                                   "kept as it is; --force replaces it")}));
    EXPECT_EQ(kept.Plan.Step(picture)->Action, TPlanAction::Keep);
    EXPECT_EQ(kept.Plan.Step(values)->Action, TPlanAction::Keep);
    ApplyProject(kept, {});
    EXPECT_EQ(Read(path(picture)), "the user's picture");
    EXPECT_EQ(Read(path(values)), userValues);
  }
  const TProjectApply forced = PlanApply(dir.path(), other, {.Force = true});
  EXPECT_TRUE(forced.Warnings.isEmpty());
  ApplyProject(forced, {});
  EXPECT_EQ(Read(path(picture)), Png(QSize(4, 4), other));
  EXPECT_TRUE(Read(path(values)).contains("\"ic_launcher_background\">#405060<"));
  EXPECT_TRUE(Read(path(values)).contains("<color name=\"accent\">#FF0000</color>"));
  EXPECT_FALSE(PlanApply(dir.path(), other).Plan.Changes());

  // No more Play Store picture (Vantelo's own) nor round icons (the template's, replaced).
  Write(path(res + QStringLiteral("mipmap-hdpi/user_icon.png")), "the user's own");
  const TTree before = Contents(dir.path());
  std::vector<TProducedFile> produced = Produced(other, true);
  std::erase_if(produced, [](const TProducedFile& file) {
    return file.Path.endsWith(QStringLiteral("-playstore.png")) ||
           file.Path.endsWith(QStringLiteral("_round.png"));
  });
  const TProjectMap map = MapProject(dir.path());
  const TProjectApply stale = ReconcilePlan(map, PlanDrawn(map, produced, other), {});
  const QString playStore = QStringLiteral("android/app/src/main/ic_launcher-playstore.png");
  ASSERT_TRUE(stale.Plan.Step(playStore));
  EXPECT_EQ(stale.Plan.Step(playStore)->Action, TPlanAction::Remove);
  EXPECT_TRUE(stale.Plan.Text().contains("remove  " + playStore + u'\n'));
  EXPECT_EQ(ApplyProject(stale, {}).Removed, 1);
  TTree expected = before;
  expected.erase(playStore);
  EXPECT_EQ(Differences(Contents(dir.path()), expected), QStringList());

  // The restore undoes the last apply, not the ones before it.
  RestoreProject(dir.path());
  EXPECT_EQ(Differences(Contents(dir.path()), before), QStringList());

  // A file of Vantelo's that no longer parses leaves what depends on it alone: the launch
  // icons the theme names are not taken for files no longer written.
  const QString splashColour = res + QStringLiteral("values/splash_background.xml");
  ASSERT_TRUE(QFile::exists(path(splashColour)));
  Write(path(splashColour), Read(path(splashColour)) + "<");
  const TProjectApply broken = PlanApply(dir.path(), other);
  EXPECT_TRUE(broken.Plan.LeftAlone.contains(splashColour)) << broken.Plan.Text().toStdString();
  for (const TPlanStep& step : broken.Plan.Steps)
    EXPECT_NE(step.Action, TPlanAction::Remove) << step.Path.toStdString();
  Write(path(splashColour), Read(path(splashColour)).chopped(1));

  Write(path(QStringLiteral(".vantelo/state.json")), "{ not json");
  EXPECT_THROW(PlanApply(dir.path()), EProjectStateError);
}

// Cancelled between two files: the files before are written and said, the state is not, and
// the restore puts the project back. Stopped again and completed by the next apply, the page
// it edited on the way is still the user's file, edited again at Vantelo's block only.
TEST(ProjectApply, ACancelledApplyIsPutBackOrCompleted) {
  QTemporaryDir dir;
  ASSERT_TRUE(CopyTree(Project("web-app"), dir.path()));
  const TTree original = Contents(dir.path());
  QStringList written;
  TWriteEvents events;
  events.OnFileWritten = [&](const QString& fileName) { written << fileName; };
  events.CancelAsked = [&] { return !written.filter(QStringLiteral("/index.html")).isEmpty(); };
  const TProjectApply apply = PlanApply(dir.path());
  EXPECT_TRUE(ApplyProject(apply, events).Cancelled);
  EXPECT_LT(written.size(),
            std::count_if(apply.Plan.Steps.begin(), apply.Plan.Steps.end(),
                          [](const TPlanStep& step) { return step.Action != TPlanAction::Keep; }));
  EXPECT_NE(Contents(dir.path()), original);
  RestoreProject(dir.path());
  EXPECT_EQ(Differences(Contents(dir.path()), original), QStringList());

  written.clear();
  EXPECT_TRUE(ApplyProject(PlanApply(dir.path()), events).Cancelled);
  ApplyProject(PlanApply(dir.path()), {});
  EXPECT_EQ(Differences(Contents(dir.path()), Planned(original, apply.Plan)), QStringList());
  const QString page = dir.filePath(QStringLiteral("index.html"));
  Write(page, Read(page).replace("<title>Sample</title>", "<title>Mine</title>"));
  std::vector<TProducedFile> produced = Produced(QColor(0x10, 0x20, 0x30), true);
  std::erase_if(produced, [](const TProducedFile& file) {
    return file.Path.contains(QStringLiteral("apple-touch-icon"));
  });
  const TProjectMap map = MapProject(dir.path());
  const TProjectApply fewer =
      ReconcilePlan(map, PlanDrawn(map, produced, QColor(0x10, 0x20, 0x30)), {});
  EXPECT_TRUE(fewer.Warnings.isEmpty()) << fewer.Warnings.join(u'\n').toStdString();
  ApplyProject(fewer, {});
  EXPECT_TRUE(Read(page).contains("<title>Mine</title>"));
  EXPECT_FALSE(Read(page).contains("apple-touch-icon"));
}

// Runs the apply in a process of its own, killed `killAfter` ms after it begins to apply
// (not when negative); gives the ms from that moment to its end.
qint64 RunApply(const QString& dir, const QString& color, int killAfter = -1) {
  QProcess process;
  process.start(QStringLiteral(VANTELO_APPLY_MAIN), {dir, color});
  EXPECT_TRUE(process.waitForReadyRead(60000)) << process.readAllStandardError().toStdString();
  QElapsedTimer timer;
  timer.start();
  if (killAfter >= 0) {
    QThread::msleep(ulong(killAfter));
    ::kill(pid_t(process.processId()), SIGKILL);
  }
  process.waitForFinished(60000);
  if (killAfter < 0) {
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  return timer.elapsed();
}

// Killed at random moments, over the template and over an earlier apply of another colour:
// every file of the project is the one before or the one after, nothing else is there, and
// the restore gives back the one before, also after the next apply has completed it.
TEST(ProjectApply, AKilledApplyLeavesOldOrNewFilesAndRestores) {
  QTemporaryDir work;
  const QString colour = QStringLiteral("#102030");
  QStringList starts = {work.filePath(QStringLiteral("template")),
                        work.filePath(QStringLiteral("earlier"))};
  ASSERT_TRUE(CopyTree(Project("capacitor"), starts[0]));
  ASSERT_TRUE(CopyTree(starts[0], starts[1]));
  RunApply(starts[1], QStringLiteral("#405060"));
  std::vector<TTree> olds, news;
  qint64 span = 0;
  for (const QString& start : starts) {
    olds.push_back(Contents(start));
    const QString done = start + QStringLiteral("-done");
    ASSERT_TRUE(CopyTree(start, done));
    span = std::max(span, RunApply(done, colour));
    news.push_back(Contents(done));
  }
  for (int round = 0; round < 6; ++round) {
    const TTree& old = olds[size_t(round % 2)];
    const TTree& now = news[size_t(round % 2)];
    const QString out = work.filePath(QStringLiteral("round%1").arg(round));
    ASSERT_TRUE(CopyTree(starts[round % 2], out));
    const int delay = int(QRandomGenerator::global()->bounded(span + 1));
    SCOPED_TRACE(QStringLiteral("round %1, killed after %2 of %3 ms")
                     .arg(round)
                     .arg(delay)
                     .arg(span)
                     .toStdString());
    RunApply(out, colour, delay);
    const TTree killed = Contents(out);
    for (const auto& [path, bytes] : killed) {
      const auto before = old.find(path), after = now.find(path);
      EXPECT_TRUE((before != old.end() && before->second == bytes) ||
                  (after != now.end() && after->second == bytes))
          << "neither old nor new: " << path.toStdString();
    }
    if (killed != old) {
      RestoreProject(out);
      EXPECT_EQ(Differences(Contents(out), old), QStringList());
    }
    RunApply(out, colour);
    EXPECT_EQ(Differences(Contents(out), now), QStringList());
    RestoreProject(out);
    EXPECT_EQ(Differences(Contents(out), old), QStringList());
  }
}

}  // namespace
