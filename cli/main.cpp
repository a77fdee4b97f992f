#include "cli/export_command.h"
#include "vector/registration.h"

int main(int argc, char** argv) {
  // Component text may name the program's own classes.
  RegisterVectorClasses();
  return RunExportCommand(argc, argv);
}
