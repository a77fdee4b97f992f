#include <QIcon>
#include <QTextStream>
#include <cstring>

#include "app/application.h"
#include "app/main_form.h"
#include "platform/core/program_info.h"
#include "vector/registration.h"

namespace {

const QString kProgramName = QStringLiteral("vantelo");
const QString kUsage = QStringLiteral(
    "Usage: vantelo [--version | --help]\n"
    "\n"
    "Opens Vantelo's window, which turns one picture into the complete set of app-icon PNGs\n"
    "and of launch-screen PNGs. vantelo-export does the same exports from a script.\n"
    "\n"
    "  --version  print the version\n"
    "  --help     show this text\n");

// The window's icon: the application icon of this installation (or build), else the icon
// theme's. VANTELO_APP_ID and VANTELO_ICON_NAME come from the project's CMakeLists.txt.
QIcon ApplicationIcon() {
  const QString name = QStringLiteral(VANTELO_ICON_NAME);
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const QString file =
        SharedDataFile(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
    if (!file.isEmpty()) icon.addFile(file, QSize(size, size));
  }
  return icon.isNull() ? QIcon::fromTheme(name) : icon;
}

}  // namespace

int main(int argc, char** argv) {
  // The two questions that need no window are answered before a display is opened.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    QTextStream(stdout) << VersionLine(kProgramName) << Qt::endl;
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    QTextStream(stdout) << kUsage << '\n' << ReadmeLine() << Qt::endl;
    return 0;
  }
  // Component text may name the program's own classes, so they are registered before any
  // window exists.
  RegisterVectorClasses();
  TApplication app(argc, argv);
  // Desktops match the window to the installed desktop entry of this name.
  TApplication::setDesktopFileName(QStringLiteral(VANTELO_APP_ID));
  TApplication::setWindowIcon(ApplicationIcon());
  TForm1 Form1(app.Dialogs());
  Form1.show();
  return app.exec();
}
