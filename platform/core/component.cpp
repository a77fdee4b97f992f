/*
 * Maintains two separate relations: owner to owned components, and visual parent to ordered
 * children. Destroying a TFmxObject first frees its children and leaves its parent, then frees its
 * owned components and leaves its owner. Since each destructor unlinks the object from both lists,
 * one that is both owned and a child is freed once, by whichever side goes first.
 */
#include "platform/core/component.h"

#include <algorithm>

#include "platform/core/exception.h"

namespace {

bool IsValidIdent(const QString& name) {
  if (name.isEmpty()) return false;
  auto isAlpha = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
  };
  if (!isAlpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](QChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Free owned components last-first; each leaves our list as it goes.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const QString& name) {
  if (name == FName) return;
  if (!name.isEmpty() && !IsValidIdent(name))
    throw EComponentError(Format(QStringLiteral("''%s'' is not a valid component name"), {name}));
  // An empty name skips this check, so several components of one owner may be unnamed.
  if (!name.isEmpty() && FOwner) {
    TComponent* other = FOwner->FindComponent(name);
    // Renaming Button1 to BUTTON1 finds this same object, because the search ignores case; that is
    // not a clash.
    if (other && other != this)
      throw EComponentError(Format(QStringLiteral("A component named %s already exists"), {name}));
  }
  FName = name;
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName.compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it != FComponents.end()) FComponents.erase(it);
  component->FOwner = nullptr;
}

TFmxObject::~TFmxObject() {
  while (!FChildren.empty()) delete FChildren.back();
  // The object's derived parts are already destroyed here, so a parent's DoRemoveObject override
  // must not rely on them.
  if (FParent) FParent->RemoveObject(this);
}

void TFmxObject::SetParent(TFmxObject* parent) {
  if (parent == FParent) return;
  // RemoveObject also clears FParent, so a null parent needs no further step.
  if (FParent) FParent->RemoveObject(this);
  if (parent) {
    parent->FChildren.push_back(this);
    FParent = parent;
    parent->DoAddObject(this);
  }
}

void TFmxObject::RemoveObject(TFmxObject* child) {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  if (it == FChildren.end()) return;
  FChildren.erase(it);
  // Cleared before the hook runs, so overrides see the child already detached.
  child->FParent = nullptr;
  DoRemoveObject(child);
}

void TFmxObject::DoAddObject(TFmxObject*) {}
void TFmxObject::DoRemoveObject(TFmxObject*) {}
