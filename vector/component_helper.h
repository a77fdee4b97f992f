#pragma once

#include <QString>
#include <memory>

#include "platform/component.h"

class TComponentHelper {
 public:
  // Builds the tree of objects that component text describes and returns its root, which
  // has no owner and owns every other object of the tree. Class names resolve against the
  // classes registered at start-up. Every failure raises an Exception with the reader's
  // message, and nothing of a failed load survives.
  static std::unique_ptr<TComponent> CreateFromDfmString(const QString& text);
};
