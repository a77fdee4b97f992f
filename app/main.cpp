#include <QWidget>

#include "app/application.h"
#include "vector/registration.h"

int main(int argc, char** argv) {
  RegisterVectorClasses();
  TApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Vantelo"));
  window.show();
  return app.exec();
}
