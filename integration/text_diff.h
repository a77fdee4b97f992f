#pragma once

#include <QByteArray>
#include <QString>

// The change from before to after as a unified diff of lines ("--- a/PATH", "+++ b/PATH", hunks
// with context lines around each change), as a plan shows a text file's edit. Lines are
// compared with their line breaks; a last line without one is marked as diff marks it.
// Empty when the two are equal.
QByteArray UnifiedDiff(const QString& path, const QByteArray& before, const QByteArray& after,
                       int context = 3);
