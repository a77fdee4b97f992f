#pragma once

// Enters every class that component text may name into the class registry. Runs once at
// start-up, before any window exists; later calls change nothing.
void RegisterVectorClasses();
