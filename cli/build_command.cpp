#include "cli/build_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/command_line.h"
#include "cli/export_run.h"
#include "cli/failure_reasons.h"
#include "cli/into_command.h"
#include "cli/progress.h"
#include "engine/icon_project.h"
#include "engine/preview_sheet.h"
#include "platform/core/exception.h"
#include "platform/core/program_info.h"
#include "vector/source_file.h"

namespace {

const QString kBuildUsage = QStringLiteral(
    "Usage: vantelo-export build [FILE] [--quiet] [--preview FILE.png] [--padding PERCENT]\n"
    "                            [--trim] [--ios-sizes single|all]\n"
    "       vantelo-export build [FILE] --into APP_DIR [--android DIR] [--ios DIR] [--web DIR]\n"
    "                            [--dry-run] [--force] [--quiet] [--padding PERCENT] [--trim]\n"
    "Writes the sets that the icon project FILE (default ./vantelo.json) names; the read-me\n"
    "documents its keys. --padding, --trim and --ios-sizes stand in for the file's\n"
    "icon.padding, icon.trim and ios.sizes.\n"
    "\n"
    "With --into (or the file's \"into\"), writes into the app project in APP_DIR instead of\n"
    "the output folder: the icons and launch screens where the project uses them, its\n"
    "manifests, catalogs and pages edited in place. Prints what APP_DIR is, then the plan (each\n"
    "file added, replaced, edited, removed or kept, each edit as a diff), applies it and checks\n"
    "the result. --android, --ios and --web name a part that is not where the layout keeps it\n"
    "(\"--android app/src/free\"). --dry-run prints the plan and writes nothing; --force\n"
    "replaces files Vantelo wrote before that were changed since (otherwise kept, with a\n"
    "warning). \"vantelo-export restore APP_DIR\" undoes the last build into it.\n");
const QString kDefaultProject = QStringLiteral("vantelo.json");

struct TBuildArgs {
  QString Project = kDefaultProject;
  QString Preview;
  TArtOptions Art;
  bool Quiet = false;
  bool Help = false;
  bool Into = false;  // --into given
  TIntoArgs IntoArgs;
};

std::optional<TBuildArgs> ParseBuildArgs(const QStringList& args, QString& problem) {
  static const std::vector<TOptionSpec> options = [] {
    std::vector<TOptionSpec> own = {
        {{QStringLiteral("help"), QStringLiteral("h")}, {}},
        {{QStringLiteral("quiet"), QStringLiteral("q")}, {}},
        {{QStringLiteral("preview")}, QStringLiteral("FILE.png")},
        {{QStringLiteral("into")}, QStringLiteral("APP_DIR")},
        {{QStringLiteral("android")}, QStringLiteral("DIR")},
        {{QStringLiteral("ios")}, QStringLiteral("DIR")},
        {{QStringLiteral("web")}, QStringLiteral("DIR")},
        {{QStringLiteral("dry-run")}, {}},
        {{QStringLiteral("force")}, {}},
    };
    own.insert(own.end(), TArtOptions::Specs().begin(), TArtOptions::Specs().end());
    return own;
  }();
  TCommandLine line(options);
  TBuildArgs parsed;
  const bool read = line.Parse(args);
  parsed.Help = read && line.IsSet(QStringLiteral("help"));
  if (parsed.Help) return parsed;
  if (!read) {
    problem = line.Problem();
    return std::nullopt;
  }
  parsed.Quiet = line.IsSet(QStringLiteral("quiet"));
  parsed.Preview = line.Value(QStringLiteral("preview"));
  if (const std::optional<TArtOptions> art = ReadArtOptions(line, problem))
    parsed.Art = *art;
  else
    return std::nullopt;
  parsed.Into = line.IsSet(QStringLiteral("into"));
  parsed.IntoArgs.AppDir = line.Value(QStringLiteral("into"));
  parsed.IntoArgs.Overrides = {line.Value(QStringLiteral("android")),
                               line.Value(QStringLiteral("ios")),
                               line.Value(QStringLiteral("web"))};
  parsed.IntoArgs.DryRun = line.IsSet(QStringLiteral("dry-run"));
  parsed.IntoArgs.Force = line.IsSet(QStringLiteral("force"));
  if (parsed.Into && parsed.IntoArgs.AppDir.isEmpty()) {
    problem = QStringLiteral("--into takes an app project's folder");
    return std::nullopt;
  }
  if (parsed.Into && !parsed.Preview.isEmpty()) {
    problem = QStringLiteral("--preview is for a build into the output folder, not --into");
    return std::nullopt;
  }
  const QStringList positional = line.Arguments();
  if (positional.size() > 1) {
    problem = QStringLiteral("build takes one project file");
    return std::nullopt;
  }
  if (!positional.isEmpty()) parsed.Project = positional.front();
  return parsed;
}

}  // namespace

int RunBuildCommand(int argc, char** argv) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args;
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QString problem;
  const std::optional<TBuildArgs> parsed = ParseBuildArgs(args, problem);
  if (!parsed) {
    err << "vantelo-export: " << problem << "\n\n" << kBuildUsage;
    return 2;
  }
  if (parsed->Help) {
    out << kBuildUsage << '\n' << ReadmeLine() << Qt::endl;
    return 0;
  }
  // A folder that is no app project is said before anything is read.
  TIntoArgs into = parsed->IntoArgs;
  std::optional<TProjectMap> map;
  const auto mapInto = [&]() -> bool {
    try {
      map = MapProject(into.AppDir, into.Overrides);
      return true;
    } catch (const ENotAnAppProject& e) {
      err << "vantelo-export: " << e.Message() << Qt::endl;
      return false;
    }
  };
  if (parsed->Into && !mapInto()) return 2;
  // Every key, value and file is checked before anything is written.
  TIconProject project;
  try {
    project = ReadIconProject(parsed->Project);
  } catch (const EProjectError& e) {
    for (const QString& line : e.Message().split(u'\n'))
      err << "vantelo-export: " << line << Qt::endl;
    return 2;
  }
  if (!parsed->Into && !project.Into.isEmpty()) {
    into.AppDir = project.Into;
    if (!mapInto()) return 2;
  }
  const bool intoOptions = !into.Overrides.Android.isEmpty() || !into.Overrides.Ios.isEmpty() ||
                           !into.Overrides.Web.isEmpty() || into.DryRun || into.Force;
  if (!map && intoOptions) {
    err << "vantelo-export: --android, --ios, --web, --dry-run and --force are for a build "
           "into an app project (--into)\n\n"
        << kBuildUsage;
    return 2;
  }
  const auto note = [&](const QString& text) {
    if (!parsed->Quiet) err << "vantelo-export: note: " << text << Qt::endl;
  };
  for (const QString& text : project.Notes) note(text);
  // The command line stands in for the file.
  if (parsed->Art.Padding) project.Padding = *parsed->Art.Padding;
  if (parsed->Art.Trim) project.Trim = true;
  if (parsed->Art.IosAllSizes) project.IosAllSizes = *parsed->Art.IosAllSizes;
  if (map) return RunBuildInto(project, *map, into, parsed->Quiet, argc, argv);

  const std::unique_ptr<QCoreApplication> app =
      StartQt(argc, argv, HasDrawing(project) || !parsed->Preview.isEmpty());
  KeepLargeBlocks();  // every platform set has large pictures

  TProgress progress(0, parsed->Quiet);  // its total once the build has counted its files
  const auto build = [&]() -> int {
    std::optional<TPreviewSheet> sheet;
    if (!parsed->Preview.isEmpty()) sheet.emplace();
    TProjectBuild run(project);
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) {
      progress.SetTotal(plan.FileCount() + (sheet ? 1 : 0));
    };
    events.OnFileWritten = [&](const QString& fileName) { progress.FileWritten(fileName); };
    events.OnNote = note;
    // The mask report is for whoever reads along; a colour profile not used is said always.
    run.SetMaskReport(!parsed->Quiet);
    events.OnWarning = [&](const QString& line) {
      progress.Clear();
      err << MaskWarningLine(line) << Qt::endl;
    };
    ShowOnSheet(sheet, events);
    try {
      run.Run([](const QString& fileName) { return LoadSourceFile(fileName); }, events);
    } catch (const ESourceError& e) {
      // The failure, then why, as the export commands say it.
      progress.Clear();
      QString reason;
      try {
        std::rethrow_exception(e.Cause);
      } catch (const Exception& cause) {
        QFile file(e.FileName);
        if (!(file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64))))
          reason = SourceFailureReason(e.FileName, e.Key, cause);
      }
      err << "vantelo-export: " << ErrorBoxText(e.Message()) << Qt::endl;
      if (!reason.isEmpty()) err << "vantelo-export: " << reason << Qt::endl;
      return 1;
    }
    if (sheet) {
      WriteSheet(sheet, parsed->Preview);
      progress.FileWritten(parsed->Preview);
    }
    return 0;
  };
  return RunOnPool(
      out, err,
      [&]() -> int {
        try {
          return build();
        } catch (...) {
          progress.Clear();  // the failure is said on a line of its own
          throw;
        }
      },
      [&] { progress.Tick(); });
}
