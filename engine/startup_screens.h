#pragma once

#include <span>

// The iPhone and iPad screens that a home-screen web app gets a startup image for, one row per
// distinct screen (CSS size and pixel ratio), as data: each row says which devices have the
// screen, since when, and where its figures come from. iOS picks the image whose media query
// matches the device exactly, so a screen missing here shows the bare colour.
struct TStartupScreen {
  int Width;   // CSS pixels (points), portrait
  int Height;  // CSS pixels (points), portrait
  int Scale;   // device pixels per CSS pixel
  const char* Devices;
  const char* Since;   // year and month the first of those devices shipped
  const char* Source;  // where the figures were read
};

std::span<const TStartupScreen> StartupScreens();
