#pragma once

#include <QGuiApplication>

// Text needs the application object for its fonts; tests run on the offscreen platform.
inline void NeedGuiApplication() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vantelo_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}
