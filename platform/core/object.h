#pragma once

#include <QString>
#include <cstdint>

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

// Sets are bitmasks in the order of their enumeration: value v is bit (1 << v).
template <class E>
constexpr uint32_t SetOf(E value) {
  return 1u << static_cast<uint32_t>(value);
}

// Casts as the platform's "as" operator does: the wrong class raises EInvalidCast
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
