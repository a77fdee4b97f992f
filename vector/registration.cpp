#include "vector/registration.h"

void RegisterVectorClasses() {}
