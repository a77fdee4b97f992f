#pragma once

#include "engine/icon_project.h"
#include "engine/write_plan.h"
#include "integration/project_map.h"
#include "integration/project_plan.h"

// An icon project exported into an app project: every set the mapped project needs is made in
// memory from the icon project's sources (nothing is written), planned into the project
// (PlanIcons), and the launch pictures the project keeps at sizes of its own are drawn at those
// sizes. The whole plan exists before the first byte is written.
//
// The sets are those the project's parts take: Android's for an Android module (and Expo), iOS's
// for an Xcode project (and Expo), the web's for a web app, the desktop's for Tauri's icons and
// Flutter's Windows and macOS folders, with Tauri's Windows Store tiles drawn as the Windows
// package's; and, when the icon project writes launch screens, those of Android and iOS and a
// web app's startup images. An iOS icon set that lists a picture per device size gets every
// size.
// Cancelling (events.CancelAsked) raises EProjectExportCancelled: a plan of part of the sets is
// never given, since applying it would take away what the rest would have written.
// Notes and warnings (what a set falls back to, the mask report, a colour profile not used) are
// said through `events`; nothing is said as written.
class EProjectExportCancelled : public Exception {
 public:
  using Exception::Exception;
};

TProjectPlan PlanProjectExport(const TIconProject& project, const TProjectMap& map,
                               const TSourceLoader& load, const TWriteEvents& events);

// The icon project as the export into `map` makes it: the targets the map needs, the launch
// screens of its platforms, every iOS size where the project's icon set lists sizes.
TIconProject ProjectExportSets(const TIconProject& project, const TProjectMap& map);
