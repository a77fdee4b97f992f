#include "cli/export_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>
#include <optional>

#include "engine/icon_converter.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/exception.h"
#include "vector/component_helper.h"
#include "vector/svg_image.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: vantelo-export icons|launch|all SOURCE OUTPUT_DIR [--quiet]\n"
    "       vantelo-export --help\n"
    "\n"
    "Writes the app-icon set (icons: 19 square sizes, the source fitted and centred), the\n"
    "launch-image set (launch: 18 sizes, the source scaled to cover and cut centred), or both\n"
    "(all) into OUTPUT_DIR, an existing folder, as PNG files named \"W H.png\". A file of the\n"
    "same name is replaced.\n"
    "\n"
    "SOURCE is a picture file, an SVG document (.svg or .svgz), or a file of component text (a\n"
    "drawing whose text starts with \"object\"); SVG documents and drawings are rendered afresh\n"
    "at every size.\n"
    "\n"
    "  --quiet  print nothing but errors (otherwise each file written, one per line)\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when the export failed, 2 on a usage error.\n");

struct TJob {
  const QStringList& (*Sizes)();
  TResizeType ResizeType;
};

struct TCommand {
  std::vector<TJob> Jobs;
  QString Source;
  QString OutputDir;
  bool Quiet = false;
  bool Help = false;
};

// The command, or nothing with the reason in `problem`.
std::optional<TCommand> Parse(const QStringList& args, QString& problem) {
  TCommand command;
  QStringList positional;
  for (const QString& arg : args) {
    if (arg == u"--help" || arg == u"-h")
      command.Help = true;
    else if (arg == u"--quiet" || arg == u"-q")
      command.Quiet = true;
    else if (arg.startsWith(u'-') && arg.size() > 1)
      problem = QStringLiteral("unknown option %1").arg(arg);
    else
      positional << arg;
  }
  if (command.Help) return command;
  if (!problem.isEmpty()) return std::nullopt;
  if (positional.size() != 3) {
    problem = QStringLiteral("expected a set, a source and an output folder");
    return std::nullopt;
  }
  const TJob icons{&IconSizes, TResizeType::Fit};
  const TJob launch{&LaunchImageSizes, TResizeType::Cut};
  if (positional[0] == u"icons")
    command.Jobs = {icons};
  else if (positional[0] == u"launch")
    command.Jobs = {launch};
  else if (positional[0] == u"all")
    command.Jobs = {icons, launch};
  else {
    problem = QStringLiteral("unknown set %1 (icons, launch or all)").arg(positional[0]);
    return std::nullopt;
  }
  command.Source = positional[1];
  command.OutputDir = positional[2];
  return command;
}

// Component text opens with an object block; anything else is taken for a picture.
bool IsComponentText(const QByteArray& head) {
  QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
  text = text.trimmed().left(7).toLower();
  return text.startsWith("object") && (text.size() == 6 || QChar(text[6]).isSpace());
}

}  // namespace

int RunExportCommand(int argc, char** argv) {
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
    out << kUsage;
    return 0;
  }

  QFile file(command->Source);
  const bool drawing = file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64));
  // Qt's own notes (a missing runtime folder, a picture's odd colour profile) are no concern
  // of a script; failures reach standard error as the program's messages.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) QTextStream(stderr) << message << Qt::endl;
  });
  // Pictures need no more than Qt's core; a drawing is painted, which needs the (off-screen)
  // GUI platform for its fonts.
  std::unique_ptr<QCoreApplication> app;
  if (drawing) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }

  try {
    std::unique_ptr<TObject> source;
    if (drawing) {
      // As the vector page does: the loader's failure, or a root that is no control, is
      // reported with the vector page's prefix.
      try {
        std::unique_ptr<TComponent> root =
            TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
        As<TControl>(root.get());
        source = std::move(root);
      } catch (const Exception& e) {
        err << "vantelo-export: " << VectorFormatWrongText(e.Message()) << Qt::endl;
        return 1;
      }
    } else if (IsSvgFile(command->Source)) {
      auto svg = std::make_unique<TSvgImage>();
      svg->LoadFromFile(command->Source);
      source = std::move(svg);
    } else {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->LoadFromFile(command->Source);
      source = std::move(bitmap);
    }
    file.close();
    for (const TJob& job : command->Jobs) {
      TIconConverter converter;
      converter.SetSource(source.get());
      converter.SetOutputResolutions(TImageSizesHelper::Create(job.Sizes()));
      converter.SetOutputDir(command->OutputDir);
      converter.SetResizeType(job.ResizeType);
      if (!command->Quiet)
        converter.OnFileWritten = [&out](const QString& fileName) { out << fileName << Qt::endl; };
      converter.Export();
    }
  } catch (const Exception& e) {
    out.flush();
    err << "vantelo-export: " << ErrorBoxText(e.Message()) << Qt::endl;
    return 1;
  } catch (const std::exception& e) {  // such as memory running out
    out.flush();
    err << "vantelo-export: " << ErrorBoxText(QString::fromUtf8(e.what())) << Qt::endl;
    return 1;
  }
  return 0;
}
