#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "integration/project_map.h"

// What an export into an app project would do, worked out before anything is written: each
// file the project gets as added, replaced or unchanged, and each edit of a text file of the
// project with its unified diff. Making a plan reads the project and writes nothing.
//
// The plan fills what the project references: the Android icon names its manifest gives (in
// every density's folder, the adaptive icon beside them, the background colour edited where
// the project defines it already, else in a values file of its own), every entry of the iOS
// icon set (the names the set gives, or ours where it gives none, and the dark and tinted
// appearances beside the single-size icon), the web app's icons, its manifest's entries and
// the page's block of links, and the Android launch screen: the pictures the launcher's theme
// shows already, and the Android 12 splash icon and colour set on that theme; the iOS launch
// logo and colour in the asset catalog, in the image set the launch storyboard shows where it
// shows one; and an Expo app's pictures, which app.json names, with its icon, adaptive icon,
// iOS looks and splash options set there; Tauri's icons (the names its config lists and its
// usual set, the Windows Store tiles among them) and Flutter's Windows icon and macOS icon set,
// from the desktop export; and a web app's startup images, from the launch screens.

// A file the export made, by its path in the export's folder ("android/res/mipmap-hdpi/
// ic_launcher.png", "ios/AppIcon.appiconset/AppIcon-1024.png", "web/manifest-icons.json").
struct TProducedFile {
  QString Path;
  QByteArray Bytes;
};

// The project's files as the plan reads them; paths are the map's.
class TProjectFiles {
 public:
  virtual ~TProjectFiles();
  // The file's bytes; nothing when there is no such file.
  virtual std::optional<QByteArray> Read(const QString& path) const = 0;
  // The names of the files and folders in a folder; empty when there is no such folder.
  virtual QStringList List(const QString& dir) const = 0;
};

// The project on disk under its map's root.
class TDiskProjectFiles : public TProjectFiles {
 public:
  explicit TDiskProjectFiles(QString root) : FRoot(std::move(root)) {}
  std::optional<QByteArray> Read(const QString& path) const override;
  QStringList List(const QString& dir) const override;

 private:
  QString FRoot;
};

enum class TPlanAction {
  Add,      // a new file
  Replace,  // a file of the project, given other bytes
  Keep,     // a file that holds these bytes already
  Edit,     // a text file of the project changed in place; Diff shows how
  Remove,   // a file Vantelo wrote before that the plan no longer writes
};

struct TPlanStep {
  TPlanAction Action = TPlanAction::Add;
  QString Path;      // the map's path
  QByteArray Bytes;  // what the file holds after the apply (Remove: nothing)
  QByteArray Diff;   // Edit: the unified diff of the change
  // A launch picture the project keeps at a size of its own (a Capacitor project's splash.png
  // in each drawable-port-* and drawable-land-* folder): the apply draws it at this size, the
  // launch logo centred on the launch colour, in the dark look where Dark; Bytes stay empty.
  QSize Picture;
  bool Dark = false;

  // The step as the plan's text lists it: "add     android/app/src/main/res/...".
  QString Line() const;
};

struct TProjectPlan {
  std::vector<TPlanStep> Steps;  // by path, one step per file
  // Files left alone and why ("... does not parse: line 3: ..."), and what is left to the user.
  QStringList Notes;
  // The files among them that did not read as their kind: what depends on them is left alone
  // too, so nothing of Vantelo's beside them counts as no longer written.
  QStringList LeftAlone;

  const TPlanStep* Step(const QString& path) const;
  bool Changes() const;  // any step but Keep
  // The plan as the command prints it: a line per file ("add", "replace", "edit", "remove",
  // "keep"), the notes, then each edit's diff.
  QString Text() const;
};

// The files of a Tauri app's icons folder that an export fills: the names its config lists
// there, then those of Tauri's usual set it does not list (the PNG sizes, icon.icns, icon.ico
// and the Windows Store tiles, Square30x30Logo.png ... Square310x310Logo.png and StoreLogo.png).
QStringList TauriIconNames(const TTauriPart& part);
// The produced file a Tauri tile of that name is taken from, "windows/Assets/StoreLogo.png":
// the Windows package's tile drawn at the size its name gives (engine/windows_tiles.h).
QString TauriTileProduced(const QString& name);

// Plans the produced icon files into the project that map describes.
TProjectPlan PlanIcons(const TProjectMap& map, const std::vector<TProducedFile>& produced,
                       const TProjectFiles& files);
