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
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// The fixed message of a file that could not be completed (its first line).
QString SaveFailedText();

// Whether `name` is one of the temporary names the writer gives (NAME.vantelo-PID-N).
bool IsWriterTemporaryName(const QString& name);
