#include "cli/export_command.h"
#include "vector/registration.h"

// The program behind vantelo-export's small front (main.cpp), which loads this module for
// every command but --version.
extern "C" __attribute__((visibility("default"))) int VanteloExportMain(int argc, char** argv) {
  // Component text may name the program's own classes.
  RegisterVectorClasses();
  return RunExportCommand(argc, argv);
}
