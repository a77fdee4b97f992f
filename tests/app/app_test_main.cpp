#include <gtest/gtest.h>

#include "app/application.h"
#include "vector/registration.h"

// The window's tests need the application object and the registered classes, as the
// program has them.
int main(int argc, char** argv) {
  // Headless unless told otherwise; test discovery runs the program without ctest's settings.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  RegisterVectorClasses();
  TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
