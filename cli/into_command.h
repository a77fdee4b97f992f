#pragma once

#include <QString>

#include "integration/project_map.h"

struct TIconProject;

// What build takes to write into an app project rather than the output folder.
struct TIntoArgs {
  QString AppDir;  // --into, or the project file's "into"
  TMapOverrides Overrides;
  bool DryRun = false;
  bool Force = false;
};

// Whether any source of the project is a drawing, which is painted through the GUI platform.
bool HasDrawing(const TIconProject& project);

// Writes the icon project into the mapped app project: prints the map's line, makes the plan
// (every picture in memory) and prints it, and, unless a dry run, applies it and checks what it
// wrote. `quiet` leaves out the notes and the mask report. Returns the exit status: 0 when the
// plan was made (and applied), 1 when it failed.
int RunBuildInto(const TIconProject& project, const TProjectMap& map, const TIntoArgs& into,
                 bool quiet, int& argc, char** argv);

// vantelo-export restore APP_DIR: puts the app project back as it was before the last build
// into it that changed it. Returns 0 when restored, 2 for a usage error, a folder that is not an
// app project, or nothing to restore, 1 when the restore failed part-way.
int RunRestoreCommand(int argc, char** argv);
