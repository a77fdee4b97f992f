#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/export_targets.h"
#include "engine/write_plan.h"
#include "platform/core/exception.h"

class TObject;
class TTargetExporter;

// A project file that cannot be built as it stands: not JSON, an unknown key, a value of the
// wrong kind, a file that is not there. Its message names the file and the key and value (or
// the line and column), and nothing has been written when it is raised.
class EProjectError : public Exception {
 public:
  using Exception::Exception;
};

// A source of a project that does not load: the message names the key and the file; the
// loader's own failure is kept for whoever says why.
class ESourceError : public Exception {
 public:
  ESourceError(const QString& message, const QString& key, const QString& fileName,
               std::exception_ptr cause)
      : Exception(message), Key(key), FileName(fileName), Cause(std::move(cause)) {}
  QString Key;
  QString FileName;
  std::exception_ptr Cause;
};

// Said as a warning for a picture whose embedded colour profile could not be used.
QString ProfileIgnoredWarning(const QString& fileName);

// An icon project (vantelo.json): the sets to write, where, and the layers they are made
// from. Paths are absolute, resolved against the project file's folder; an empty path is a
// layer not given.
struct TIconProject {
  QString FileName;   // as given, for messages
  QString OutputDir;  // "output", default "assets"
  QString Into;       // "into": the app project the sets are written into; empty for none
  // "targets" in the order everything writes them: the platform sets, then the window's two.
  std::vector<TExportTarget> Targets;
  bool Icons = false;
  bool Launch = false;

  // "icon"
  QString Source;
  QString Foreground;
  QString BackgroundPicture;      // "background" when it names a file
  QColor Background = Qt::white;  // "background" when it is a colour
  QString Monochrome;
  QString Dark;
  QString Tinted;
  double Padding = 0;  // "padding", a percent in the file (0 .. 30), a share here
  bool Trim = false;   // "trim"

  // "ios": {"sizes": "all"}: the iOS set in Xcode's "All Sizes" form, not the single size.
  bool IosAllSizes = false;

  // "splash"
  // The platforms whose launch screens are written, when not those of Targets.
  std::vector<TExportTarget> SplashPlatforms;
  QString SplashSource;
  QString SplashDarkSource;
  QColor SplashBackground = Qt::white;
  QColor SplashDarkBackground = Qt::black;
  TSplashFill SplashFill = TSplashFill::Logo;

  // What the project left out and what stands in for it, one line each, for the user.
  QStringList Notes;

  // A project made on the command line may put every set in the output folder itself (a
  // file's sets each go into a folder named after it), and may write the window's two sets
  // at sizes of its own ("W H" each) instead of theirs.
  bool SetFolders = true;
  QStringList Sizes;
};

// The output folder of a project that cannot be created; nothing has been written.
class EOutputFolderError : public Exception {
 public:
  EOutputFolderError(const QString& message, const QString& folder)
      : Exception(message), Folder(folder) {}
  QString Folder;
};

// Reads and checks a project file, and every file it names, before anything is written.
// Raises EProjectError.
TIconProject ReadIconProject(const QString& fileName);
// The same for the file's bytes; `folder` is where its paths are resolved.
TIconProject ParseIconProject(const QByteArray& text, const QString& fileName,
                              const QString& folder);

// The project as a project file, its paths relative to `folder`, so that reading the file
// back from that folder gives the same project (its notes aside).
QByteArray IconProjectJson(const TIconProject& project, const QString& folder);

// The options a project's sets are written with: its colours, padding and trim, the desktop
// files' name, the scalable icon. The layers come from its files, loaded.
TTargetOptions ProjectTargetOptions(const TIconProject& project);

// Loads one source file (a picture, an SVG document or a drawing), raising the loader's
// failure.
using TSourceLoader = std::function<std::unique_ptr<TObject>(const QString& fileName)>;

// Writes a project's sets, each into its folder inside the output folder (created when
// missing): the platform sets, then the window's two. Every source is loaded first, each file
// once, so that a source that does not load stops the build before its first file; its
// failure is raised as an Exception naming the key and the file. Then every file is planned
// (one plan of writes, engine/write_plan.h), said through OnPlanned, and written. Once every
// set is written, each line of the mask report (engine/platform_views.h) is said as a warning,
// when warnings are listened to.
class TProjectBuild {
 public:
  explicit TProjectBuild(const TIconProject& project) : FProject(project) {}

  TApplyResult Run(const TSourceLoader& load, const TWriteEvents& events);
  // Loads and plans as Run does, but creates no folder and writes nothing (the plan's folder is
  // the current one): `use` gets the plan, to make its files in memory (RenderPlan), and the
  // exporter of the platform sets, which can draw pictures of other sizes from the same sources
  // while `use` runs. When it returns true, the mask report is said as Run says it.
  void Plan(const TSourceLoader& load, const TWriteEvents& events,
            const std::function<bool(const TWritePlan& plan, TTargetExporter& exporter)>& use);
  // Whether the mask report is made and said (a quiet run has no use for it).
  void SetMaskReport(bool value) { FMaskReport = value; }

 private:
  void Make(const TSourceLoader& load, const TWriteEvents& events, bool write,
            const std::function<bool(const TWritePlan& plan, TTargetExporter& exporter)>& use);

  const TIconProject& FProject;
  bool FMaskReport = true;
};
