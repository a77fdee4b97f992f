#include "cli/check_command.h"

#include <QTextStream>
#include <optional>

#include "cli/command_line.h"
#include "cli/export_run.h"
#include "integration/project_check.h"
#include "integration/project_map.h"
#include "platform/core/program_info.h"

namespace {

const QString kCheckUsage = QStringLiteral(
    "Usage: vantelo-export check [APP_DIR] [--format text|json]\n"
    "Checks the icons and launch screens of the app project in APP_DIR (default: the current\n"
    "folder) as the stores, build tools and launchers would, and changes nothing. Prints one\n"
    "line per finding, \"PATH: error|warning: what is wrong (rule)\", then a summary; with\n"
    "--format json, the findings as a JSON array of {path, severity, message, rule}. The\n"
    "read-me lists the rules.\n"
    "\n"
    "Exit status: 0 when there is no error, 1 when there is one, 2 on a usage error or a folder\n"
    "that is not an app project.\n");

struct TCheckArgs {
  QString AppDir = QStringLiteral(".");
  bool Json = false;
  bool Help = false;
};

std::optional<TCheckArgs> ParseCheckArgs(const QStringList& args, QString& problem) {
  static const std::vector<TOptionSpec> options = {
      {{QStringLiteral("help"), QStringLiteral("h")}, {}},
      {{QStringLiteral("format")}, QStringLiteral("FORMAT")},
  };
  TCommandLine line(options);
  TCheckArgs parsed;
  if (!line.Parse(args)) {
    problem = line.Problem();
    return std::nullopt;
  }
  parsed.Help = line.IsSet(QStringLiteral("help"));
  if (line.IsSet(QStringLiteral("format"))) {
    const QString format = line.Value(QStringLiteral("format"));
    if (format != u"text" && format != u"json") {
      problem = QStringLiteral("bad --format value '%1' (text or json)").arg(format);
      return std::nullopt;
    }
    parsed.Json = format == u"json";
  }
  const QStringList positional = line.Arguments();
  if (positional.size() > 1) {
    problem = QStringLiteral("check takes one app folder");
    return std::nullopt;
  }
  if (!positional.isEmpty()) parsed.AppDir = positional.front();
  return parsed;
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args;
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QString problem;
  const std::optional<TCheckArgs> parsed = ParseCheckArgs(args, problem);
  if (!parsed) {
    err << "vantelo-export: " << problem << "\n\n" << kCheckUsage;
    return 2;
  }
  if (parsed->Help) {
    out << kCheckUsage << '\n' << ReadmeLine() << Qt::endl;
    return 0;
  }
  const std::unique_ptr<QCoreApplication> app = StartQt(argc, argv, false);
  TProjectMap map;
  try {
    map = MapProject(parsed->AppDir);
  } catch (const ENotAnAppProject& e) {
    err << "vantelo-export: " << e.Message() << Qt::endl;
    return 2;
  }
  const std::vector<TFinding> findings = CheckProject(map);
  if (parsed->Json) {
    out << QString::fromUtf8(FindingsJson(findings, parsed->AppDir));
  } else {
    for (const TFinding& finding : findings)
      out << FindingLine(finding, PrefixedPath(parsed->AppDir, finding.Path)) << '\n';
    out << CheckSummary(map, findings) << Qt::endl;
  }
  return HasError(findings) ? 1 : 0;
}
