#pragma once

#include <memory>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/reader/object_text.h"

// Builds the tree that text describes, resolving class names in registry. The root has no
// owner; every other object is owned by the root and parented by the object that encloses
// it. On failure everything built so far is freed and the exception carries the reader's
// message ("Class %s not found", "Error reading %s%s%s: %s", or a name error).
std::unique_ptr<TComponent> ReadComponent(const TTextObject& text,
                                          const TClassRegistry& registry = ClassRegistry());
