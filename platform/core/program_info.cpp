#include "platform/core/program_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// VANTELO_VERSION, VANTELO_DATA_FROM_BIN, VANTELO_README and VANTELO_SOURCE_README come from
// platform/CMakeLists.txt.

namespace {

QString ProgramDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before the application object exists (--version, --help): the kernel knows the file.
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

}  // namespace

QString VersionLine(const QString& programName) {
  return programName + u' ' + QStringLiteral(VANTELO_VERSION);
}

QString ProgramFile(const QString& relativePath) {
  return QDir::cleanPath(ProgramDir() + u'/' + relativePath);
}

QString SharedDataFile(const QString& relativePath) {
  const QString file = ProgramFile(QStringLiteral(VANTELO_DATA_FROM_BIN) + u'/' + relativePath);
  return QFileInfo::exists(file) ? file : QString();
}

QString ReadmeLine() {
  // Installed, the read-me is beside the other shared files; a program run from its build
  // folder points into the source tree instead.
  QString readme = SharedDataFile(QStringLiteral(VANTELO_README));
  if (readme.isEmpty()) readme = QStringLiteral(VANTELO_SOURCE_README);
  return QStringLiteral("The read-me, with every command and what the program does: ") + readme;
}
