#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the file `fileName`: afterwards the file is whole, or as it was before
// (also when the program is killed part-way). A file replaced keeps its permissions, a new one
// gets the folder's usual ones, and a link stays a link: the file it names is the one replaced.
// The bytes go to an unnamed file in the target's folder where the system offers one, linked
// into place once complete; elsewhere to a named one beside the target, renamed over it, and
// the names a killed run of this program left in that folder are removed on the next write
// there. Each file is not forced to the disk before the next (an export writes hundreds, and
// each wait costs milliseconds); one lost to a power cut is written again by the next export.
// Raises EFCreateError "Cannot create file "NAME". REASON" when the file cannot be begun, and
// EInvalidGraphic "Saving bitmap failed." with the system's reason on a second line when it
// cannot be completed.
//
// `staging` names a folder of the writer's own on the target's file system (created when
// missing): the named file then lives there, and is renamed across into place, so that nothing
// of the writer's ever appears beside the target, even after a kill; a build that compiles
// every file of a folder (an Android res/ folder) never sees one. The names a killed run left
// are swept from the staging folder instead. Where the staging folder is on another file
// system the name is made beside the target, as without one.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                    const QString& staging = QString());

// The fixed message of a file that could not be completed (its first line).
QString SaveFailedText();

// Whether `name` is one of the temporary names the writer gives (NAME.vantelo-PID-N).
bool IsWriterTemporaryName(const QString& name);
