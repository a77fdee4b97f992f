#pragma once

#include <QString>
#include <memory>

#include "platform/core/component.h"

class TComponentHelper {
 public:
  // Builds the tree of objects that component text describes and returns its root, which
  // has no owner and owns every other object of the tree. Class names resolve against the
  // classes registered at start-up. Every failure raises an Exception with the reader's
  // message, and nothing of a failed load survives.
  static std::unique_ptr<TComponent> CreateFromDfmString(const QString& text);
};

// What the program shows when a drawing cannot be loaded (or its root is no control):
// "矢量图形格式不正确." followed by the loader's message.
QString VectorFormatWrongText(const QString& loaderMessage);
