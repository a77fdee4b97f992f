#include <dlfcn.h>

#include <QTextStream>
#include <cstring>

#include "platform/core/program_info.h"

// The program proper, with Qt's GUI library and all that comes with it, is a module loaded
// here; --version, which scripts and hooks ask often, is answered with Qt's core alone, in a
// third of the time the whole program takes to load. VANTELO_EXPORT_MODULE is the module's
// place relative to this program's folder (cli/CMakeLists.txt), the same in the build tree as
// installed.
using TEntry = int (*)(int, char**);

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    QTextStream(stdout) << VersionLine(QStringLiteral("vantelo-export")) << Qt::endl;
    return 0;
  }
  const QString module = ProgramFile(QStringLiteral(VANTELO_EXPORT_MODULE));
  void* handle = dlopen(module.toLocal8Bit().constData(), RTLD_LAZY | RTLD_LOCAL);
  const auto entry =
      handle ? reinterpret_cast<TEntry>(dlsym(handle, "VanteloExportMain")) : nullptr;
  if (!entry) {
    QTextStream(stderr) << "vantelo-export: " << dlerror() << Qt::endl;
    return 1;
  }
  return entry(argc, argv);
}
