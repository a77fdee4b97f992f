#pragma once

#include <QString>

// What both programs say about themselves, and where an installation keeps its shared files.

// "NAME VERSION", the version being the project's version of this build.
QString VersionLine(const QString& programName);
// The line that --help ends with: where the read-me is.
QString ReadmeLine();
// A file under the installation's shared-data folder (PREFIX/share), found from the running
// program's own place (PREFIX/bin), so that an installation works wherever its prefix is; an
// empty text when there is no such file.
QString SharedDataFile(const QString& relativePath);
// A path relative to the running program's own folder, made absolute.
QString ProgramFile(const QString& relativePath);
