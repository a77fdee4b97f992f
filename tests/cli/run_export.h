#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QString>
#include <QStringList>

// vantelo-export run as a program, the way scripts use it.
struct TRun {
  int Status = -1;
  QString Out, Err;
};

inline TRun RunExport(const QStringList& args, const QString& workingDir = {}) {
  QProcess process;
  if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
  process.start(QStringLiteral(VANTELO_EXPORT), args);
  // Only a hang should end the wait: a sanitizer build on a busy machine takes minutes for the
  // larger sets, and CTest's own limit stops a run that never ends.
  EXPECT_TRUE(process.waitForFinished(-1)) << args.join(u' ').toStdString();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

inline QStringList Lines(const QString& text) {
  return text.split(u'\n', Qt::SkipEmptyParts);
}

// Every file under a folder, relative and sorted.
inline QStringList FilesUnder(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}
