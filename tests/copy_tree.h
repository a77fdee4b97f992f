#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies a folder with everything in it, hidden files and folders included, into `to` (made
// when missing), replacing a file of the same name there; false when a file cannot be copied.
// Tests and benchmarks lay app projects and written sets with it.
inline bool CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
    if (it.fileInfo().isDir()) {
      if (!QDir().mkpath(target)) return false;
      continue;
    }
    // A file may be listed before its folder.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(path, target)) return false;
  }
  return true;
}
