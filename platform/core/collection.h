#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

class TCollection;

// One entry of a collection. Items are created and freed by their collection only.
class TCollectionItem : public TPersistent {
 public:
  explicit TCollectionItem(TCollection& collection) : FCollection(&collection) {}
  QString ClassName() const override { return QStringLiteral("TCollectionItem"); }
  TCollection& Collection() const { return *FCollection; }
  int Index() const;

 protected:
  // Tells the collection that an item's value changed.
  void Changed();

 private:
  TCollection* FCollection;
};

// An ordered list of items of one class. The collection owns its items.
class TCollection : public TPersistent {
 public:
  TCollection() = default;
  ~TCollection() override;
  QString ClassName() const override { return QStringLiteral("TCollection"); }

  // Appends a new item of the collection's item class and returns it.
  TCollectionItem* Add();
  void Clear();
  void Delete(int index);
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int IndexOf(const TCollectionItem* item) const;

  // Fired after any item was added, removed or changed.
  std::function<void()> OnChange;

 protected:
  virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;
  void Changed() {
    if (OnChange) OnChange();
  }

 private:
  friend class TCollectionItem;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
};
