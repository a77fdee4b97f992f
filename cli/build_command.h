#pragma once

// vantelo-export build [FILE] [--quiet] [--preview FILE.png]: writes the sets an icon project
// (FILE, by default ./vantelo.json) names. Returns the exit status: 0 when every file was
// written, 1 when the build failed, 2 for a usage error or a project that cannot be built as it
// stands (nothing is written then).
int RunBuildCommand(int argc, char** argv);
