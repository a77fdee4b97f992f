#include "app/application.h"
#include "app/main_form.h"
#include "vector/registration.h"

int main(int argc, char** argv) {
  // Component text may name the program's own classes, so they are registered before any
  // window exists.
  RegisterVectorClasses();
  TApplication app(argc, argv);
  TForm1 Form1(app.Dialogs());
  Form1.show();
  return app.exec();
}
