#pragma once

#include <QByteArray>
#include <QString>

#include "platform/core/exception.h"

// What the byte-keeping editors (xml_edit, plist_edit, json_edit, html_edit) share. They change
// a user's file at the bytes that change and keep every other byte: its encoding, line breaks,
// indentation, comments and order. New text follows the file's own line break and indentation.

// A user's file that an editor cannot parse, or cannot change without touching bytes that are
// not its own. The message says why and where ("line 12: ..."); the file is left as it was.
class EFileNotEditable : public Exception {
 public:
  using Exception::Exception;
};

// Raises EFileNotEditable "line N: reason" for the line holding pos.
[[noreturn]] void RaiseNotEditable(const QByteArray& text, qsizetype pos, const QString& reason);

// Refuses what the editors do not edit: UTF-16 and UTF-32 text (by its byte order mark).
void CheckUtf8(const QByteArray& text);

// The file's line break: "\r\n" when its first line ends so, "\n" otherwise.
QByteArray LineBreakOf(const QByteArray& text);

// Where the line holding pos starts.
qsizetype LineStart(const QByteArray& text, qsizetype pos);

// The spaces and tabs that start the line holding pos.
QByteArray LineIndent(const QByteArray& text, qsizetype pos);

// True when only spaces and tabs stand between the start of pos's line and pos.
bool FirstOnLine(const QByteArray& text, qsizetype pos);

// One level of the file's indentation: a tab when its first indented line starts with one,
// else the smallest number of spaces that starts an indented line (two when nothing is
// indented).
QByteArray IndentUnitOf(const QByteArray& text);
