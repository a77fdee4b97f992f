/*
 * Keeps a collection's items in order and reports changes through OnChange, whether they come from
 * the list or from an item's own Changed. An index is searched for, not stored, so it follows
 * deletions: after Delete(0), the item formerly at 1 answers 0.
 */
#include "platform/core/collection.h"

#include <algorithm>

#include "platform/core/exception.h"

int TCollectionItem::Index() const {
  return FCollection->IndexOf(this);
}

void TCollectionItem::Changed() {
  FCollection->Changed();
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Add() {
  FItems.push_back(CreateItem());
  Changed();
  return FItems.back().get();
}

void TCollection::Clear() {
  // Clearing an empty collection does not fire OnChange.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TCollection::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseArgumentOutOfRange();
  FItems.erase(FItems.begin() + index);
  Changed();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [&](const auto& owned) { return owned.get() == item; });
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}
