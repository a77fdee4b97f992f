#include "cli/into_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>
#include <optional>

#include "cli/command_line.h"
#include "cli/export_run.h"
#include "cli/failure_reasons.h"
#include "cli/progress.h"
#include "engine/icon_project.h"
#include "integration/project_apply.h"
#include "integration/project_check.h"
#include "integration/project_export.h"
#include "platform/core/exception.h"
#include "platform/core/program_info.h"
#include "vector/source_file.h"

namespace {

const QString kRestoreUsage = QStringLiteral(
    "Usage: vantelo-export restore APP_DIR\n"
    "Puts the app project in APP_DIR back as it was before the last build --into it that\n"
    "changed it, byte for byte: files that build added are removed, the files it replaced,\n"
    "edited or removed are put back. Only the state folder (APP_DIR/.vantelo) is left.\n"
    "\n"
    "Exit status: 0 when restored, 1 when the restore failed, 2 on a usage error, a folder that\n"
    "is not an app project, or nothing to restore.\n");

}  // namespace

bool HasDrawing(const TIconProject& p) {
  for (const QString& file : {p.Source, p.Foreground, p.BackgroundPicture, p.Monochrome, p.Dark,
                              p.Tinted, p.SplashSource, p.SplashDarkSource}) {
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly) && IsComponentText(f.peek(64))) return true;
  }
  return false;
}

int RunBuildInto(const TIconProject& project, const TProjectMap& map, const TIntoArgs& into,
                 bool quiet, int& argc, char** argv) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  out << map.Describe() << Qt::endl;
  const std::unique_ptr<QCoreApplication> app = StartQt(argc, argv, HasDrawing(project));
  KeepLargeBlocks();  // every platform set has large pictures

  TProgress progress(0, false);
  progress.SetListFiles(false);  // the plan lists them
  const auto run = [&]() -> int {
    TWriteEvents making;
    making.OnNote = [&](const QString& text) {
      if (!quiet) err << "vantelo-export: note: " << text << Qt::endl;
    };
    QStringList report;  // the mask report, said after the plan
    making.OnWarning = [&](const QString& line) { report << line; };
    TProjectPlan plan;
    try {
      plan = PlanProjectExport(
          project, map, [](const QString& fileName) { return LoadSourceFile(fileName); }, making);
    } catch (const ESourceError& e) {
      err << "vantelo-export: " << ErrorBoxText(e.Message()) << Qt::endl;
      try {
        std::rethrow_exception(e.Cause);
      } catch (const Exception& cause) {
        QFile file(e.FileName);
        if (!(file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64))))
          err << "vantelo-export: " << SourceFailureReason(e.FileName, e.Key, cause) << Qt::endl;
      }
      return 1;
    }
    const TProjectApply apply = ReconcilePlan(map, std::move(plan), {.Force = into.Force});
    out << apply.Plan.Text() << Qt::flush;
    if (!quiet)
      for (const QString& line : report) err << MaskWarningLine(line) << Qt::endl;
    for (const QString& line : apply.Warnings)
      err << "vantelo-export: warning: " << line << Qt::endl;
    if (into.DryRun) return 0;

    TWriteEvents writing;
    writing.OnPlanned = [&](const TWritePlan& writes) { progress.SetTotal(writes.FileCount()); };
    writing.OnFileWritten = [&](const QString& fileName) { progress.FileWritten(fileName); };
    const TApplySummary summary = ApplyProject(apply, writing);
    progress.Clear();
    out << summary.Text() << Qt::endl;
    if (!summary.Changed()) return 0;
    // What the stores and build tools would say of the project as it now is.
    const TProjectMap after = MapProject(map.Root, into.Overrides);
    const std::vector<TFinding> findings = CheckProject(after);
    for (const TFinding& finding : findings)
      out << FindingLine(finding, PrefixedPath(into.AppDir, finding.Path)) << '\n';
    if (!findings.empty()) out << CheckSummary(after, findings) << Qt::endl;
    return 0;
  };
  return RunOnPool(
      out, err,
      [&]() -> int {
        try {
          return run();
        } catch (...) {
          progress.Clear();
          throw;
        }
      },
      [&] { progress.Tick(); });
}

int RunRestoreCommand(int argc, char** argv) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args;
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  static const std::vector<TOptionSpec> options = {
      {{QStringLiteral("help"), QStringLiteral("h")}, {}},
  };
  TCommandLine line(options);
  const bool read = line.Parse(args);
  if (read && line.IsSet(QStringLiteral("help"))) {
    out << kRestoreUsage << '\n' << ReadmeLine() << Qt::endl;
    return 0;
  }
  QString problem = line.Problem();
  if (read && line.Arguments().size() != 1)
    problem = QStringLiteral("restore takes one app folder");
  if (!read || line.Arguments().size() != 1) {
    err << "vantelo-export: " << problem << "\n\n" << kRestoreUsage;
    return 2;
  }
  const QString appDir = line.Arguments().front();
  const std::unique_ptr<QCoreApplication> app = StartQt(argc, argv, false);
  try {
    MapProject(appDir);
  } catch (const ENotAnAppProject& e) {
    err << "vantelo-export: " << e.Message() << Qt::endl;
    return 2;
  }
  if (!CanRestore(appDir)) {
    try {
      RestoreProject(appDir);  // says why
    } catch (const EProjectStateError& e) {
      err << "vantelo-export: " << e.Message() << Qt::endl;
    }
    return 2;
  }
  try {
    RestoreProject(appDir);
  } catch (const Exception& e) {
    err << "vantelo-export: " << ErrorBoxText(e.Message()) << Qt::endl;
    return 1;
  }
  out << QStringLiteral("Restored %1 as it was before the last build into it").arg(appDir)
      << Qt::endl;
  return 0;
}
