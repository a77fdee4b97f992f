#pragma once

#include <QString>

// The root of the object model. Every object knows its class name, so that text and
// messages can name it; class-level facts (ancestry, creation) live in the class registry.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual QString ClassName() const { return QStringLiteral("TObject"); }
};

// Objects that can be streamed as property values.
class TPersistent : public TObject {
 public:
  QString ClassName() const override { return QStringLiteral("TPersistent"); }
};

// Casts as the design's "as" operator does: the wrong class raises EInvalidCast
// "Invalid class typecast". A null object passes through as null.
template <class T, class U>
T* As(U* object);

// Raises EInvalidCast "Invalid class typecast".
[[noreturn]] void RaiseInvalidCast();

template <class T, class U>
T* As(U* object) {
  if (!object) return nullptr;
  if (T* result = dynamic_cast<T*>(object)) return result;
  RaiseInvalidCast();
}
