#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/core/component.h"

class TClass;
class TCollection;

// The names of an enumeration in the order of its values. Text may also use the older
// spelling with a prefix (alClient for Client); both are matched without regard to case.
struct TEnumInfo {
  QString TypeName;
  std::vector<QString> Names;
  QString AliasPrefix;  // empty when the type has no older spelling

  // The value of a name or alias, or -1.
  int Find(QStringView ident) const;
};

// What kind of value a published property holds, and so which values text may give it.
enum class TPropKind : uint8_t {
  Integer,      // 32-bit signed
  Float,        // single precision; integers are accepted too
  Boolean,      // True or False
  Enumeration,  // a name of Enum
  Set,          // [names of Enum]; a bitmask with bit v for value v
  Color,        // TAlphaColor: a colour name, xAARRGGBB or a number
  String,
  Binary,      // {hex pairs}
  FloatList,   // (numbers)
  Collection,  // <item ... end>, items of ObjectClass
  Component,   // the name of another component of the same tree, or nil
  Object,      // a nested object of ObjectClass, reached by a property path
};

// One published property: its name, its kind, and how it is written on an instance. The
// instance passed to the accessors is always of the class that declares the property.
struct TPropInfo {
  QString Name;
  TPropKind Kind;
  const TEnumInfo* Enum = nullptr;             // Enumeration, Set
  std::function<const TClass&()> ObjectClass;  // Object, Collection (item class), Component

  std::function<void(TObject&, qint64)> SetOrdinal;  // Integer, Boolean, Enumeration, Set, Color
  std::function<void(TObject&, float)> SetFloat;
  std::function<void(TObject&, const QString&)> SetString;
  std::function<void(TObject&, const QByteArray&)> SetBinary;
  std::function<void(TObject&, std::vector<float>)> SetFloatList;
  std::function<bool(TObject&, TComponent*)> SetComponent;  // false: of the wrong class
  std::function<TObject&(TObject&)> GetObject;              // Object
  std::function<TCollection&(TObject&)> GetCollection;      // Collection
};

// A class as text can name it: its name, its ancestor, its published properties and, for
// component classes, how to create an instance. Descriptions are made once and live for the
// whole run.
class TClass {
 public:
  using TCreate = TComponent* (*)(TComponent* owner);

  TClass(QString name, const TClass* parent, TCreate create, std::vector<TPropInfo> properties);
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  const QString& Name() const { return FName; }
  const TClass* Parent() const { return FParent; }
  bool InheritsFrom(const TClass& ancestor) const;
  // Only component classes can be created from text.
  bool IsComponent() const { return FCreate != nullptr; }
  // A new instance owned by owner (by nobody when owner is null).
  TComponent* Create(TComponent* owner) const { return FCreate(owner); }

  // The property of this class or an ancestor, by name without regard to case; or null.
  const TPropInfo* FindProperty(QStringView name) const;

 private:
  QString FName;
  const TClass* FParent;
  TCreate FCreate;
  std::vector<TPropInfo> FProperties;
};

// The description of class T. Each class that text can name defines it once.
template <class T>
const TClass& ClassOf();

// A creation function for TClass: a new T owned by owner.
template <class T>
TComponent* CreateInstance(TComponent* owner) {
  return new T(owner);
}

// The table from class name to class that component text is resolved against. Names are
// matched without regard to case.
class TClassRegistry {
 public:
  // Enters the class, then each ancestor that is not registered yet, stopping at the first
  // that is or after TPersistent. The same class again changes nothing; a different class
  // under a taken name raises EFilerError "A class named %s already exists".
  void RegisterClass(const TClass& cls);
  // Adds the group classes to the class group, then registers each class in order.
  void RegisterFmxClasses(std::initializer_list<const TClass*> classes,
                          std::initializer_list<const TClass*> groupClasses = {});

  // The class of that name, or null.
  const TClass* GetClass(QStringView name) const;
  // The class of that name when it is a component class; raises EClassNotFound
  // "Class %s not found" otherwise, also for a registered class that is not a component.
  const TClass& FindComponentClass(QStringView name) const;

  bool IsGroupClass(const TClass& cls) const;

 private:
  QHash<QString, const TClass*> FClasses;  // keyed by the lower-case name
  std::vector<const TClass*> FGroupClasses;
};

// The process-wide registry, filled at start-up before any window exists.
TClassRegistry& ClassRegistry();

inline void RegisterClass(const TClass& cls) {
  ClassRegistry().RegisterClass(cls);
}
inline void RegisterFmxClasses(std::initializer_list<const TClass*> classes,
                               std::initializer_list<const TClass*> groupClasses = {}) {
  ClassRegistry().RegisterFmxClasses(classes, groupClasses);
}

// Builders for property tables. C is the class that declares the property; the setter or
// getter is one of its members.
namespace Published {

template <class C>
C& As(TObject& instance) {
  return dynamic_cast<C&>(instance);
}

template <class C>
TPropInfo Integer(QString name, void (C::*set)(int)) {
  TPropInfo p{std::move(name), TPropKind::Integer};
  p.SetOrdinal = [set](TObject& o, qint64 v) { (As<C>(o).*set)(static_cast<int>(v)); };
  return p;
}

template <class C>
TPropInfo Float(QString name, void (C::*set)(float)) {
  TPropInfo p{std::move(name), TPropKind::Float};
  p.SetFloat = [set](TObject& o, float v) { (As<C>(o).*set)(v); };
  return p;
}

template <class C>
TPropInfo Boolean(QString name, void (C::*set)(bool)) {
  TPropInfo p{std::move(name), TPropKind::Boolean};
  p.SetOrdinal = [set](TObject& o, qint64 v) { (As<C>(o).*set)(v != 0); };
  return p;
}

template <class C, class E>
TPropInfo Enumeration(QString name, const TEnumInfo& info, void (C::*set)(E)) {
  TPropInfo p{std::move(name), TPropKind::Enumeration, &info};
  p.SetOrdinal = [set](TObject& o, qint64 v) { (As<C>(o).*set)(static_cast<E>(v)); };
  return p;
}

// Sets are bitmasks with bit v for the enumeration value v.
template <class C>
TPropInfo Set(QString name, const TEnumInfo& info, void (C::*set)(uint32_t)) {
  TPropInfo p{std::move(name), TPropKind::Set, &info};
  p.SetOrdinal = [set](TObject& o, qint64 v) { (As<C>(o).*set)(static_cast<uint32_t>(v)); };
  return p;
}

template <class C>
TPropInfo Color(QString name, void (C::*set)(uint32_t)) {
  TPropInfo p{std::move(name), TPropKind::Color};
  p.SetOrdinal = [set](TObject& o, qint64 v) { (As<C>(o).*set)(static_cast<uint32_t>(v)); };
  return p;
}

template <class C>
TPropInfo String(QString name, void (C::*set)(const QString&)) {
  TPropInfo p{std::move(name), TPropKind::String};
  p.SetString = [set](TObject& o, const QString& v) { (As<C>(o).*set)(v); };
  return p;
}

template <class C>
TPropInfo Binary(QString name, void (C::*set)(const QByteArray&)) {
  TPropInfo p{std::move(name), TPropKind::Binary};
  p.SetBinary = [set](TObject& o, const QByteArray& v) { (As<C>(o).*set)(v); };
  return p;
}

template <class C>
TPropInfo FloatList(QString name, void (C::*set)(std::vector<float>)) {
  TPropInfo p{std::move(name), TPropKind::FloatList};
  p.SetFloatList = [set](TObject& o, std::vector<float> v) { (As<C>(o).*set)(std::move(v)); };
  return p;
}

template <class C, class T>
TPropInfo Object(QString name, T& (C::*get)()) {
  TPropInfo p{std::move(name), TPropKind::Object};
  p.ObjectClass = []() -> const TClass& { return ClassOf<T>(); };
  p.GetObject = [get](TObject& o) -> TObject& { return (As<C>(o).*get)(); };
  return p;
}

template <class Item, class C, class T>
TPropInfo Collection(QString name, T& (C::*get)()) {
  TPropInfo p{std::move(name), TPropKind::Collection};
  p.ObjectClass = []() -> const TClass& { return ClassOf<Item>(); };
  p.GetCollection = [get](TObject& o) -> TCollection& { return (As<C>(o).*get)(); };
  return p;
}

template <class C, class T>
TPropInfo Component(QString name, void (C::*set)(T*)) {
  TPropInfo p{std::move(name), TPropKind::Component};
  p.ObjectClass = []() -> const TClass& { return ClassOf<T>(); };
  p.SetComponent = [set](TObject& o, TComponent* v) {
    T* typed = dynamic_cast<T*>(v);
    if (v && !typed) return false;
    (As<C>(o).*set)(typed);
    return true;
  };
  return p;
}

}  // namespace Published

// The reader's text for a value that a property cannot take; the parser uses it too for a
// value that starts with nothing a value can start with.
const QString& SInvalidPropertyValue();
