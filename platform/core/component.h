#pragma once

#include <QString>
#include <vector>

#include "platform/core/object.h"

// A named object with an owner. The owner frees what it owns; an owned component that is
// freed first leaves its owner's list. Names are unique among the components of one owner.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;
  QString ClassName() const override { return QStringLiteral("TComponent"); }

  const QString& Name() const { return FName; }
  // Raises EComponentError "''%s'' is not a valid component name" for a name that is not an
  // identifier and "A component named %s already exists" for a name taken in the owner.
  void SetName(const QString& name);

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
  TComponent* FindComponent(const QString& name) const;  // without regard to case

  // The reader calls BeginLoading on each object it creates, before setting its
  // properties, and Loaded on every object of the tree when reading has ended. While
  // loading, controls defer their layout, so that properties read one at a time are not
  // laid out half-set. Overrides of Loaded call the inherited one first.
  void BeginLoading() { FLoading = true; }
  bool Loading() const { return FLoading; }
  virtual void Loaded() { FLoading = false; }

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  QString FName;
  TComponent* FOwner = nullptr;
  bool FLoading = false;
  std::vector<TComponent*> FComponents;  // owned; freed with this component
};

// A component in the visual tree: it has a parent and ordered children. A parent frees its
// children when it is freed; a freed child leaves its parent's list.
class TFmxObject : public TComponent {
 public:
  explicit TFmxObject(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TFmxObject() override;
  QString ClassName() const override { return QStringLiteral("TFmxObject"); }

  TFmxObject* Parent() const { return FParent; }
  // Moves this object to the end of the new parent's children (null detaches it).
  void SetParent(TFmxObject* parent);

  int ChildrenCount() const { return static_cast<int>(FChildren.size()); }
  TFmxObject* Children(int index) const { return FChildren.at(static_cast<size_t>(index)); }

  void AddObject(TFmxObject* child) { child->SetParent(this); }
  void RemoveObject(TFmxObject* child);

 protected:
  // Called after a child joined this object's children.
  virtual void DoAddObject(TFmxObject* child);
  // Called after a child left this object's children.
  virtual void DoRemoveObject(TFmxObject* child);

 private:
  TFmxObject* FParent = nullptr;
  std::vector<TFmxObject*> FChildren;
};
