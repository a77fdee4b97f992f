#include "vector/registration.h"

#include "platform/controls/platform_classes.h"
#include "vector/scaled_layout_container.h"

void RegisterVectorClasses() {
  RegisterPlatformClasses();
  RegisterScaledLayoutContainer();
  RegisterClass(ClassOf<TImageList>());
  RegisterClass(ClassOf<TStyleBook>());
  RegisterClass(ClassOf<TScaledLayoutContainer>());
}
