#include <gtest/gtest.h>

#include "app/application.h"
#include "vector/registration.h"

// The window's tests need the application object and the registered classes, as the
// program has them.
int main(int argc, char** argv) {
  RegisterVectorClasses();
  TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
