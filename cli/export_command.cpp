#include "cli/export_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/build_command.h"
#include "cli/check_command.h"
#include "cli/command_line.h"
#include "cli/export_run.h"
#include "cli/failure_reasons.h"
#include "cli/into_command.h"
#include "cli/progress.h"
#include "engine/export_targets.h"
#include "engine/icon_converter.h"
#include "engine/icon_project.h"
#include "engine/platform_views.h"
#include "engine/preview_sheet.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/core/program_info.h"
#include "platform/picture/bitmap.h"
#include "vector/component_helper.h"
#include "vector/source_file.h"
#include "vector/svg_image.h"

namespace {

const QString kUsage =
    QStringLiteral(
        "Usage: vantelo-export icons|launch|all SOURCE OUTPUT_DIR [--quiet] [--sizes LIST]\n"
        "       vantelo-export ios|android|web|desktop|macos|windows|splash|everything SOURCE\n"
        "                      OUTPUT_DIR [--quiet]\n"
        "                      [--background COLOR] [--background-source FILE] [--preview "
        "FILE.png]\n"
        "                      [--padding PERCENT] [--trim] [--ios-sizes single|all]\n"
        "       vantelo-export build [PROJECT] [--quiet] [--preview FILE.png] [--padding PERCENT]\n"
        "                      [--trim] [--ios-sizes single|all]\n"
        "       vantelo-export build [PROJECT] --into APP_DIR [--android DIR] [--ios DIR]\n"
        "                      [--web DIR] [--dry-run] [--force]\n"
        "       vantelo-export restore APP_DIR\n"
        "       vantelo-export check [APP_DIR] [--format text|json]\n"
        "       vantelo-export --help | --version\n"
        "\n"
        "Writes the app-icon set (icons: 19 square sizes, the source fitted and centred), the\n"
        "launch-image set (launch: 18 sizes, the source scaled to cover and cut centred), or both\n"
        "(all) into OUTPUT_DIR, created with its parents when missing, as PNG files named\n"
        "\"W H.png\". A file of the same name is replaced.\n"
        "\n"
        "The platform sets write what each store and system asks for, creating folders inside\n"
        "OUTPUT_DIR: ios (AppIcon.appiconset with Contents.json, opaque), android (res/mipmap-*\n"
        "launcher and adaptive icons with the themed-icon layer, and the 512 px store icon), web\n"
        "(favicon.ico, apple-touch-icon.png, manifest icons and manifest-icons.json), desktop\n"
        "(NAME.ico, NAME.icns and a hicolor/ tree, NAME after SOURCE), macos (AppIcon.appiconset\n"
        "of the mac idiom and AppIcon.icns, a full-bleed source on the rounded body), windows\n"
        "(the MSIX tiles and logos at every scale and target size, plated and unplated, and a\n"
        "Package.appxmanifest fragment naming them), splash (launch screens:\n"
        "SOURCE centred on the background colour, light and dark, into ios/, android/ and web/).\n"
        "everything writes all of them and the two sets above into sub-folders named after each.\n"
        "\n"
        "build reads an icon project, PROJECT (default ./vantelo.json): its sets, its output "
        "folder\n"
        "and the layers the icons and launch screens are made from (the read-me lists its keys).\n"
        "\n"
        "check reads an app project (APP_DIR, default the current folder) and prints what the\n"
        "stores and launchers would refuse or cut in its icons and launch screens, changing\n"
        "nothing (vantelo-export check --help says more).\n"
        "\n"
        "Once the platform sets are written, each platform view whose mask (iOS corners, "
        "Android's\n"
        "launcher shapes and splash circle, the web's maskable circle) cuts more than 0.5 % of "
        "the\n"
        "art's ink gets a line on standard error: \"warning: Android circle: 7 % cut\".\n"
        "\n"
        "SOURCE is a picture file, an SVG document (.svg or .svgz), or a file of component text "
        "(a\n"
        "drawing whose text starts with \"object\", \"inherited\" or \"inline\"); SVG documents "
        "and\n"
        "drawings are rendered afresh at every size.\n"
        "\n"
        "  --background COLOR        what transparency is flattened onto where a store wants "
        "opaque\n"
        "                            icons, and the adaptive icon's background: #RGB, #RRGGBB or "
        "a\n"
        "                            colour name (default white)\n"
        "  --background-source FILE  a picture for the adaptive icon's background layer instead\n"
        "  --preview FILE.png        also write one sheet showing every picture written at 1:1\n") +
    TArtOptions::Usage() +
    QStringLiteral(
        "  --sizes LIST              icons, launch and all: write these sizes instead of the "
        "set's\n"
        "                            own, in this order: sizes \"W H\" separated by commas, for\n"
        "                            example --sizes \"512 512,256 256\"\n"
        "  -q, --quiet               print nothing but errors (otherwise each file written, one "
        "per\n"
        "                            line, and on a terminal a line of progress in a long run)\n"
        "  -h, --help                show this text\n"
        "  --version                 print the version\n"
        "\n"
        "Options go before, between or after the arguments, as \"--name value\" or "
        "\"--name=value\";\n"
        "\"--\" ends them. A failure prints the window's message and then a line saying why.\n"
        "\n"
        "Exit status: 0 when every file was written, 1 when the export failed, 2 on a usage "
        "error.\n");

// The options of every command, read in one place (cli/command_line.h).
const std::vector<TOptionSpec>& Options() {
  static const std::vector<TOptionSpec> options = {
      {{QStringLiteral("help"), QStringLiteral("h")}, {}},
      {{QStringLiteral("version")}, {}},
      {{QStringLiteral("quiet"), QStringLiteral("q")}, {}},
      {{QStringLiteral("sizes")}, QStringLiteral("LIST")},
      {{QStringLiteral("background")}, QStringLiteral("COLOR")},
      {{QStringLiteral("background-source")}, QStringLiteral("FILE")},
      {{QStringLiteral("preview")}, QStringLiteral("FILE.png")},
  };
  static const std::vector<TOptionSpec> all = [] {
    std::vector<TOptionSpec> both = options;
    both.insert(both.end(), TArtOptions::Specs().begin(), TArtOptions::Specs().end());
    return both;
  }();
  return all;
}

struct TJob {
  const QStringList& (*Sizes)();
  TResizeType ResizeType;
  QString Name;  // also its folder's name when the sets go into sub-folders
};

struct TCommand {
  std::vector<TJob> Jobs;              // the window's sets
  std::vector<TExportTarget> Targets;  // the platform sets
  bool SubFolders = false;             // each set in a folder named after it
  QString Source;
  QString OutputDir;
  QStringList Sizes;  // in place of each design set's own list, when given
  QColor Background = TTargetOptions().Background;
  QString BackgroundSource;
  QString Preview;
  TArtOptions Art;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
};

// The command, or nothing with the reason in `problem`.
std::optional<TCommand> Parse(const QStringList& args, QString& problem) {
  TCommand command;
  TCommandLine line(Options());
  const bool read = line.Parse(args);
  command.Help = read && line.IsSet(QStringLiteral("help"));
  command.Version = read && line.IsSet(QStringLiteral("version"));
  if (command.Help || command.Version) return command;
  if (!read) {
    problem = line.Problem();
    return std::nullopt;
  }
  command.Quiet = line.IsSet(QStringLiteral("quiet"));
  if (line.IsSet(QStringLiteral("sizes")))
    command.Sizes = line.Value(QStringLiteral("sizes")).split(u',');
  if (line.IsSet(QStringLiteral("background"))) {
    const QString background = line.Value(QStringLiteral("background"));
    if (const std::optional<QColor> colour = ParseBackgroundColor(background)) {
      command.Background = *colour;
    } else {
      problem =
          QStringLiteral("bad --background value '%1' (#RGB, #RRGGBB or a colour name, opaque)")
              .arg(background);
      return std::nullopt;
    }
  }
  command.BackgroundSource = line.Value(QStringLiteral("background-source"));
  command.Preview = line.Value(QStringLiteral("preview"));
  if (const std::optional<TArtOptions> art = ReadArtOptions(line, problem))
    command.Art = *art;
  else
    return std::nullopt;
  const QStringList positional = line.Arguments();
  try {
    TImageSizesHelper::Create(command.Sizes);
  } catch (const Exception& e) {
    problem = QStringLiteral("bad size list %1: %2").arg(command.Sizes.join(u','), e.Message());
    return std::nullopt;
  }
  if (positional.size() != 3) {
    problem = QStringLiteral("expected a set, a source and an output folder");
    return std::nullopt;
  }
  const TJob icons{&IconSizes, TResizeType::Fit, QStringLiteral("icons")};
  const TJob launch{&LaunchImageSizes, TResizeType::Cut, QStringLiteral("launch")};
  const QString& set = positional[0];
  if (set == u"icons") {
    command.Jobs = {icons};
  } else if (set == u"launch") {
    command.Jobs = {launch};
  } else if (set == u"all") {
    command.Jobs = {icons, launch};
  } else if (set == u"everything") {
    command.Targets = ExportTargets();
    command.SubFolders = true;
    command.Jobs = {icons, launch};
  } else if (const std::optional<TExportTarget> target = FindTarget(set)) {
    command.Targets = {*target};
  } else {
    problem = QStringLiteral(
                  "unknown set %1 (icons, launch, all, ios, android, web, desktop, macos, windows, "
                  "splash or everything)")
                  .arg(set);
    return std::nullopt;
  }
  command.Source = positional[1];
  command.OutputDir = positional[2];
  return command;
}

// Standard error sent nowhere while it lives: picture decoders print their own notes there
// (libpng its errors), which a script has no use for; the reason line says what is wrong.
class TDecodersQuiet {
 public:
  TDecodersQuiet() : FSaved(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      dup2(nowhere, STDERR_FILENO);
      close(nowhere);
    }
  }
  ~TDecodersQuiet() {
    std::fflush(stderr);
    if (FSaved >= 0) {
      dup2(FSaved, STDERR_FILENO);
      close(FSaved);
    }
  }
  TDecodersQuiet(const TDecodersQuiet&) = delete;
  TDecodersQuiet& operator=(const TDecodersQuiet&) = delete;

 private:
  int FSaved;
};

// The sizes a design set is written at.
std::vector<TImageSize> JobSizes(const TCommand& command, const TJob& job) {
  return TImageSizesHelper::Create(command.Sizes.isEmpty() ? job.Sizes() : command.Sizes);
}

// Whether the run writes a picture of a million pixels or more (every platform set has one).
bool WritesLargePictures(const TCommand& command) {
  if (!command.Targets.empty()) return true;
  for (const TJob& job : command.Jobs)  // the size lists were checked when parsed
    for (const TImageSize& size : JobSizes(command, job))
      if (qint64(size.Width) * size.Height >= 1 << 20) return true;
  return false;
}

// The command as an icon project, built as a project file is.
TIconProject CommandProject(const TCommand& command) {
  TIconProject project;
  project.OutputDir = command.OutputDir;
  project.Targets = command.Targets;
  for (const TJob& job : command.Jobs)
    (job.ResizeType == TResizeType::Fit ? project.Icons : project.Launch) = true;
  project.SetFolders = command.SubFolders;
  project.Sizes = command.Sizes;
  project.Source = command.Source;
  // The background picture is only for the platform sets' adaptive icon.
  if (!command.Targets.empty()) project.BackgroundPicture = command.BackgroundSource;
  project.Background = command.Background;
  project.SplashBackground = command.Background;
  project.Padding = command.Art.Padding.value_or(0);
  project.Trim = command.Art.Trim;
  project.IosAllSizes = command.Art.IosAllSizes.value_or(false);
  return project;
}

// A source that did not load, with the message and the reason line worked out where it
// failed (while the decoders' notes are still kept off standard error).
class ECommandSourceError : public Exception {
 public:
  ECommandSourceError(const QString& message, const QString& reason)
      : Exception(message), Reason(reason) {}
  QString Reason;
};

}  // namespace

int RunExportCommand(int argc, char** argv) {
  if (argc > 1 && QByteArrayView(argv[1]) == "build") return RunBuildCommand(argc, argv);
  if (argc > 1 && QByteArrayView(argv[1]) == "check") return RunCheckCommand(argc, argv);
  if (argc > 1 && QByteArrayView(argv[1]) == "restore") return RunRestoreCommand(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QString problem;
  const std::optional<TCommand> command = Parse(args, problem);
  if (!command) {
    err << "vantelo-export: " << problem << "\n\n" << kUsage;
    return 2;
  }
  if (command->Help) {
    out << kUsage << '\n' << ReadmeLine() << Qt::endl;
    return 0;
  }
  if (command->Version) {
    out << VersionLine(QStringLiteral("vantelo-export")) << Qt::endl;
    return 0;
  }

  bool drawing = false;
  {
    QFile file(command->Source);
    drawing = file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64));
  }
  // Pictures need no more than Qt's core; a drawing is painted, and the preview sheet has
  // text.
  const std::unique_ptr<QCoreApplication> app =
      StartQt(argc, argv, drawing || !command->Preview.isEmpty());
  if (WritesLargePictures(*command)) KeepLargeBlocks();

  TProgress progress(0, command->Quiet);  // its total once the files are planned
  // A failure: the window's message, then why.
  const auto failed = [&](const QString& message, const QString& reason) {
    progress.Clear();
    err << "vantelo-export: " << message << "\nvantelo-export: " << reason << Qt::endl;
    return 1;
  };

  // Loads the source as the vector page does for a drawing (its prefix on the loader's
  // failure, or on a root that is no control), the picture loaders otherwise; the adaptive
  // icon's background is always a picture.
  const auto load = [&](const QString& fileName) -> std::unique_ptr<TObject> {
    const bool background = fileName == command->BackgroundSource && fileName != command->Source;
    if (drawing && !background) {
      QFile file(fileName);
      std::unique_ptr<TComponent> root;
      try {
        file.open(QIODevice::ReadOnly);
        root = TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
      } catch (const Exception& e) {
        throw ECommandSourceError(VectorFormatWrongText(e.Message()),
                                  DrawingFailureReason(e, false));
      }
      try {
        As<TControl>(root.get());
      } catch (const Exception& e) {
        throw ECommandSourceError(VectorFormatWrongText(e.Message()),
                                  DrawingFailureReason(e, true));
      }
      return root;
    }
    const TDecodersQuiet quiet;
    try {
      if (!background) return LoadSourceFile(fileName);
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->LoadFromFile(fileName);
      return bitmap;
    } catch (const Exception& e) {
      throw ECommandSourceError(
          ErrorBoxText(e.Message()),
          SourceFailureReason(
              fileName, background ? QStringLiteral("background source") : QStringLiteral("source"),
              e));
    }
  };

  // Runs on a pool thread (RunOnPool says why), the progress line ticking meanwhile.
  const auto exportAll = [&]() -> int {
    const TIconProject project = CommandProject(*command);
    std::optional<TPreviewSheet> sheet;
    if (!command->Preview.isEmpty()) sheet.emplace();
    QStringList report;  // the mask report, said after the files, where the list of them ends
    bool planned = false;
    TWriteEvents events;
    events.OnPlanned = [&](const TWritePlan& plan) {
      planned = true;
      progress.SetTotal(plan.FileCount() + (sheet ? 1 : 0));
    };
    events.OnFileWritten = [&](const QString& fileName) { progress.FileWritten(fileName); };
    events.OnNote = [&](const QString& note) {
      if (!command->Quiet) err << "vantelo-export: note: " << note << Qt::endl;
    };
    events.OnWarning = [&](const QString& line) {
      if (planned)
        report << line;
      else
        err << MaskWarningLine(line) << Qt::endl;
    };
    ShowOnSheet(sheet, events);
    TProjectBuild build(project);
    build.SetMaskReport(!command->Quiet);
    try {
      build.Run(load, events);
      if (sheet) {
        WriteSheet(sheet, command->Preview);
        progress.FileWritten(command->Preview);
      }
      progress.Clear();
      for (const QString& line : report) err << MaskWarningLine(line) << Qt::endl;
    } catch (const ESourceError& e) {
      try {
        std::rethrow_exception(e.Cause);
      } catch (const ECommandSourceError& cause) {
        return failed(cause.Message(), cause.Reason);
      } catch (const Exception& cause) {
        return failed(ErrorBoxText(cause.Message()), ExportFailureReason(cause));
      }
    } catch (const EOutputFolderError& e) {
      // Where the folder cannot be made, the converter's own check gives the message.
      const QString reason = CreateFolder(e.Folder);
      try {
        CheckOutputFolder(e.Folder);
      } catch (const Exception& check) {
        return failed(ErrorBoxText(check.Message()), reason);
      }
      return failed(ErrorBoxText(e.Message()), reason);
    } catch (const Exception& e) {
      return failed(ErrorBoxText(e.Message()), ExportFailureReason(e));
    } catch (const std::exception& e) {  // such as memory running out
      return failed(ErrorBoxText(QString::fromUtf8(e.what())),
                    QStringLiteral("memory ran out while making a picture"));
    }
    return 0;
  };
  return RunOnPool(out, err, exportAll, [&] { progress.Tick(); });
}
