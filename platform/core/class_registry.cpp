/*
 * Resolves names met in component text to class descriptions, properties and enumeration values,
 * ignoring case. RegisterClass fills a hash keyed by lower-case name; GetClass lowers its argument
 * the same way and also serves RegisterClass to detect clashes. The table holds bare pointers, so
 * a registered TClass must outlive its use.
 */
#include "platform/core/class_registry.h"

#include <algorithm>

#include "platform/core/exception.h"

int TEnumInfo::Find(QStringView ident) const {
  for (size_t i = 0; i < Names.size(); ++i) {
    if (ident.compare(Names[i], Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    // With the prefix "al", alClient has 8 = 2 + 6 characters, so its tail is compared with
    // Client.
    if (!AliasPrefix.isEmpty() && ident.size() == AliasPrefix.size() + Names[i].size() &&
        ident.startsWith(AliasPrefix, Qt::CaseInsensitive) &&
        ident.sliced(AliasPrefix.size()).compare(Names[i], Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

TClass::TClass(QString name, const TClass* parent, TCreate create,
               std::vector<TPropInfo> properties)
    : FName(std::move(name)),
      FParent(parent),
      FCreate(create),
      FProperties(std::move(properties)) {}

bool TClass::InheritsFrom(const TClass& ancestor) const {
  for (const TClass* c = this; c; c = c->FParent)
    if (c == &ancestor) return true;
  return false;
}

const TPropInfo* TClass::FindProperty(QStringView name) const {
  // The walk starts at the class itself, so a property redeclared there hides the ancestor's.
  for (const TClass* c = this; c; c = c->FParent)
    for (const TPropInfo& p : c->FProperties)
      if (name.compare(p.Name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

void TClassRegistry::RegisterClass(const TClass& cls) {
  const TClass* c = &cls;
  while (c) {
    const TClass* taken = GetClass(c->Name());
    // Comparing addresses rather than names tells a repeated registration from a clash.
    if (taken == c) return;
    if (taken)
      throw EFilerError(Format(QStringLiteral("A class named %s already exists"), {c->Name()}));
    FClasses.insert(c->Name().toLower(), c);
    // TPersistent itself is entered, but nothing above it.
    if (c->Name() == u"TPersistent") return;
    c = c->Parent();
  }
}

void TClassRegistry::RegisterFmxClasses(std::initializer_list<const TClass*> classes,
                                        std::initializer_list<const TClass*> groupClasses) {
  for (const TClass* g : groupClasses)
    if (!IsGroupClass(*g)) FGroupClasses.push_back(g);
  for (const TClass* c : classes) RegisterClass(*c);
}

const TClass* TClassRegistry::GetClass(QStringView name) const {
  return FClasses.value(name.toString().toLower(), nullptr);
}

const TClass& TClassRegistry::FindComponentClass(QStringView name) const {
  const TClass* c = GetClass(name);
  if (!c || !c->IsComponent())
    throw EClassNotFound(Format(QStringLiteral("Class %s not found"), {name.toString()}));
  return *c;
}

bool TClassRegistry::IsGroupClass(const TClass& cls) const {
  return std::find(FGroupClasses.begin(), FGroupClasses.end(), &cls) != FGroupClasses.end();
}

TClassRegistry& ClassRegistry() {
  // Built on the first call, so static initialisers elsewhere can register classes whatever their
  // order.
  static TClassRegistry registry;
  return registry;
}

const QString& SInvalidPropertyValue() {
  static const QString text = QStringLiteral("Invalid property value");
  return text;
}
