#pragma once

// The command line of vantelo-export:
//   icons|launch|all SOURCE OUTPUT_DIR [--quiet] [--sizes=LIST]
//   ios|android|web|desktop|everything SOURCE OUTPUT_DIR [--quiet]
//     [--background COLOR] [--background-source FILE] [--preview FILE.png]
//   --help | --version
// Writes the window's sets with the same converter and settings as the window's Export, and
// the platform sets with the engine's target tables,
// prints each file written to standard output (unless --quiet) and failures to standard
// error. Returns the exit status: 0 when every file was written, 1 when the export failed, 2 on
// a usage error.
int RunExportCommand(int argc, char** argv);
