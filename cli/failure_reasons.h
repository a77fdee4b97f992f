#pragma once

#include <QString>

class Exception;

// The line that follows a failure's message on standard error: why it failed, in English, in
// terms a user can act on. The window shows the message alone.

// Why a source (or the adaptive icon's background picture, `role` naming which) did not load
// as a picture or an SVG document: missing or unreadable (the system's reason), a folder, empty,
// no known kind of file, refused as a bomb, cut short, the decoder's message, or the SVG loader's
// reason.
QString SourceFailureReason(const QString& fileName, const QString& role, const Exception& e);

// Why a drawing (component text) did not load: the reader's message with its line, or a root
// that is no control.
QString DrawingFailureReason(const Exception& e, bool rootIsNoControl);

// Creates a folder with its parents; the system's reason why it could not be, or an empty text.
QString CreateFolder(const QString& path);

// Why writing the sets failed part-way.
QString ExportFailureReason(const Exception& e);
