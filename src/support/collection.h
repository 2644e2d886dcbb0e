// Collections: every list of the program.
//
// Collection<T>        growable array of T* in insertion order; owns its items
//                      or only refers to items owned elsewhere (Ownership).
// SortedCollection<T, Key>
//                      kept in ascending key order, one item per key; found
//                      by binary search. KeyOf and Compare are virtual.
// NameKeyedCollection<T, kNameOf>
//                      sorted by a name compared with CompareNoCase: areas,
//                      template variables, file entries, known files.
// StringCollection     texts by value in insertion order (body lines,
//                      kludges, template lines, wrapped descriptions).
// SortedStringCollection
//                      texts by value in case-sensitive byte order, no
//                      duplicates (WrittenAreaList).
// NumberCollection     32-bit signed numbers by value in ascending order, no
//                      duplicates (the message numbers of a *.MSG directory).
//
// Common contract:
//  - Count() items sit at positions 0 to Count() - 1. Limit() is the room
//    reserved, Delta() the growth hint: when an insertion finds the array
//    full, the limit grows by max(Delta(), Count() / 2), so a list created
//    with limit 10 and delta 10 reaches 20 at the 11th item and 30 at the
//    21st, while appending to a huge list stays amortised constant.
//  - At, AtInsert, AtDelete and AtFree with a position outside the range the
//    operation allows are programming errors: they end the run at once with
//    exit code 213 (EndRun(kExitCollectionIndex)), never touch memory.
//  - Search returns true and the position of the equal key, or false and the
//    position where the key would be inserted (0 in an empty collection,
//    Count() past the last key).
//  - Insert returns whether the item was taken. A sorted collection ignores
//    an item whose key is already present: the item is neither stored nor
//    disposed of, and the caller stays responsible for it.
//
// Ownership of Collection<T> items (raw pointers; a null item is allowed):
//  - Ownership::kOwnsItems: the collection disposes of an item with `delete`
//    in FreeItem, AtFree, FreeAll and its destructor (FreeAll, then the array
//    is released). Give T a virtual destructor when the items are of derived
//    types. AtDelete and DeleteAll only drop the pointers.
//  - Ownership::kRefersOnly: the items belong to another list; nothing the
//    collection does disposes of them (FreeAll and the destructor only drop
//    the pointers), so destroying such a list is always safe.
// Collections cannot be copied; moving one hands over its items (the source
// is left empty with limit 0).
#ifndef MORVEX_SUPPORT_COLLECTION_H_
#define MORVEX_SUPPORT_COLLECTION_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/text.h"

namespace morvex {

enum class Ownership { kOwnsItems, kRefersOnly };

namespace collection_internal {

// Ends the run with exit code 213.
[[noreturn]] void IndexError();

// The limit after growing a full array of `count` items.
int GrownLimit(int limit, int delta, int count);

// The array, its limit and delta, shared by every kind of collection.
template <typename V>
class ItemArray {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  int Limit() const { return limit_; }
  int Delta() const { return delta_; }

  // Reallocates the array for n items (at least Count()); 0 with an empty
  // collection releases it.
  void SetLimit(int n) {
    if (n < Count()) n = Count();
    if (n == 0) {
      std::vector<V>().swap(items_);
    } else {
      std::vector<V> fresh;
      fresh.reserve(static_cast<std::size_t>(n));
      std::move(items_.begin(), items_.end(), std::back_inserter(fresh));
      items_.swap(fresh);
    }
    limit_ = n;
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  ItemArray(int limit, int delta) : delta_(delta < 1 ? 1 : delta) {
    SetLimit(limit < 0 ? 0 : limit);
  }
  ~ItemArray() = default;
  ItemArray(const ItemArray&) = default;
  ItemArray& operator=(const ItemArray&) = default;
  ItemArray(ItemArray&& other) noexcept
      : items_(std::move(other.items_)), limit_(other.limit_), delta_(other.delta_) {
    other.items_.clear();
    other.limit_ = 0;
  }
  ItemArray& operator=(ItemArray&& other) noexcept {
    if (this != &other) {
      items_ = std::move(other.items_);
      limit_ = other.limit_;
      delta_ = other.delta_;
      other.items_.clear();
      other.limit_ = 0;
    }
    return *this;
  }

  // Ends the run unless 0 <= index < end.
  static void CheckIndex(int index, int end) {
    if (index < 0 || index >= end) IndexError();
  }

  const V& Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)];
  }

  void InsertAt(int index, V value) {
    CheckIndex(index, Count() + 1);
    if (Count() >= limit_) SetLimit(GrownLimit(limit_, delta_, Count()));
    items_.insert(items_.begin() + index, std::move(value));
  }

  void RemoveAt(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
  }

  // Makes room for `extra` more items at once (bulk loads).
  void Reserve(int extra) {
    const int needed = Count() + extra;
    if (needed > limit_) SetLimit(std::max(needed, GrownLimit(limit_, delta_, Count())));
  }

  std::vector<V> items_;
  int limit_ = 0;
  int delta_ = 1;
};

}  // namespace collection_internal

// Items in insertion order. See the contract at the top of this file.
template <typename T>
class Collection : public collection_internal::ItemArray<T*> {
  using Base = collection_internal::ItemArray<T*>;

 public:
  explicit Collection(int limit = 10, int delta = 10, Ownership ownership = Ownership::kOwnsItems)
      : Base(limit, delta), owns_items_(ownership == Ownership::kOwnsItems) {}
  // Done: FreeAll, then the array is released.
  virtual ~Collection() { FreeAll(); }

  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;
  Collection(Collection&& other) noexcept = default;
  Collection& operator=(Collection&& other) noexcept {
    if (this != &other) {
      FreeAll();
      Base::operator=(std::move(other));
      owns_items_ = other.owns_items_;
    }
    return *this;
  }

  bool OwnsItems() const { return owns_items_; }

  // The item at a position in 0..Count() - 1.
  T* At(int index) const { return this->Get(index); }

  // Inserts before a position in 0..Count() (Count() appends). Does not keep
  // a sorted collection in order: use it there only with the index Search gave.
  void AtInsert(int index, T* item) { this->InsertAt(index, item); }

  // Removes the pointer at a position in 0..Count() - 1 without disposing.
  void AtDelete(int index) { this->RemoveAt(index); }

  // Removes the item at a position in 0..Count() - 1, then disposes of it.
  void AtFree(int index) {
    T* item = At(index);
    AtDelete(index);
    FreeItem(item);
  }

  // Disposes of every item from position 0 upwards, then empties the list.
  void FreeAll() {
    if (owns_items_) {
      for (T*& item : this->items_) {
        T* doomed = item;
        item = nullptr;
        FreeItem(doomed);
      }
    }
    this->items_.clear();
  }

  // Empties the list without disposing of anything.
  void DeleteAll() { this->items_.clear(); }

  // Disposes of one item if the collection owns its items.
  void FreeItem(T* item) {
    static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                  "items of derived types need a virtual destructor");
    if (owns_items_) delete item;
  }

  // Position of the first item that is this very pointer, or -1.
  virtual int IndexOf(const T* item) const {
    for (int i = 0; i < this->Count(); ++i) {
      if (this->items_[static_cast<std::size_t>(i)] == item) return i;
    }
    return -1;
  }

  // Appends; always takes the item.
  virtual bool Insert(T* item) {
    AtInsert(this->Count(), item);
    return true;
  }

 private:
  bool owns_items_;
};

// Items in ascending key order, at most one per key. See the contract above.
template <typename T, typename Key>
class SortedCollection : public Collection<T> {
 public:
  using Collection<T>::Collection;

  // The key of an item (may be given a null item when the list holds one).
  virtual Key KeyOf(const T* item) const = 0;
  // Negative when a sorts before b, 0 when equal, positive otherwise.
  virtual int Compare(const Key& a, const Key& b) const = 0;

  bool Search(const Key& key, int* index) const {
    int low = 0;
    int high = this->Count() - 1;
    while (low <= high) {
      const int mid = low + (high - low) / 2;
      const int c = Compare(KeyOf(this->items_[static_cast<std::size_t>(mid)]), key);
      if (c == 0) {
        *index = mid;
        return true;
      }
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
      }
    }
    *index = low;
    return false;
  }

  // The item whose key equals `key`, or null.
  T* Find(const Key& key) const {
    int index;
    return Search(key, &index) ? this->items_[static_cast<std::size_t>(index)] : nullptr;
  }

  // Ordered insertion; false (item left with the caller) if the key is present.
  bool Insert(T* item) override {
    int index;
    if (Search(KeyOf(item), &index)) return false;
    this->AtInsert(index, item);
    return true;
  }

  // Position of an item with the same key, or -1.
  int IndexOf(const T* item) const override {
    int index;
    return Search(KeyOf(item), &index) ? index : -1;
  }
};

// Sorted by a name compared with CompareNoCase (net.general finds
// NET.GENERAL). kNameOf reaches the name of an item: a pointer to a
// std::string member (&Area::tag), or to a const member function returning a
// const std::string& or a std::string_view. A null item has the empty name.
template <typename T, auto kNameOf>
class NameKeyedCollection : public SortedCollection<T, std::string_view> {
  using NameType = decltype(std::invoke(kNameOf, std::declval<const T&>()));
  static_assert(std::is_lvalue_reference_v<NameType> ||
                    std::is_same_v<std::remove_cvref_t<NameType>, std::string_view>,
                "the name must outlive the call: return a reference or a string_view");

 public:
  using SortedCollection<T, std::string_view>::SortedCollection;

  std::string_view KeyOf(const T* item) const override {
    if (item == nullptr) return {};
    return std::string_view(std::invoke(kNameOf, *item));
  }
  int Compare(const std::string_view& a, const std::string_view& b) const override {
    return CompareNoCase(a, b);
  }
};

// Texts by value in insertion order; the empty text stands for an absent one.
// Texts are stored as given: callers cut them to 255 characters where their
// format asks for it.
class StringCollection : public collection_internal::ItemArray<std::string> {
 public:
  explicit StringCollection(int limit = 10, int delta = 10) : ItemArray(limit, delta) {}
  virtual ~StringCollection() = default;
  StringCollection(const StringCollection&) = default;
  StringCollection& operator=(const StringCollection&) = default;
  StringCollection(StringCollection&&) noexcept = default;
  StringCollection& operator=(StringCollection&&) noexcept = default;

  // The text at a position in 0..Count() - 1.
  const std::string& At(int index) const { return Get(index); }
  // The text at a position, or the empty text when the position is outside.
  std::string StrAt(int index) const {
    if (index < 0 || index >= Count()) return std::string();
    return items_[static_cast<std::size_t>(index)];
  }

  void AtInsert(int index, std::string text) { InsertAt(index, std::move(text)); }
  void AtDelete(int index) { RemoveAt(index); }
  void AtFree(int index) { RemoveAt(index); }
  void FreeAll() { items_.clear(); }
  void DeleteAll() { items_.clear(); }

  // Appends (ordered insertion in a sorted kind); returns whether it was taken.
  virtual bool Insert(std::string text) {
    InsertAt(Count(), std::move(text));
    return true;
  }
  bool AddStr(std::string_view text) { return Insert(std::string(text)); }

  // Position of the first equal text (the equal key in a sorted kind), or -1.
  virtual int IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i) {
      if (items_[static_cast<std::size_t>(i)] == text) return i;
    }
    return -1;
  }
};

// Texts in case-sensitive byte order (unsigned bytes, the shorter first on a
// tie, so the empty text comes first), no two equal.
class SortedStringCollection : public StringCollection {
 public:
  using StringCollection::StringCollection;

  static int Compare(std::string_view a, std::string_view b);
  bool Search(std::string_view key, int* index) const;
  bool Insert(std::string text) override;
  int IndexOf(std::string_view text) const override;
};

// 32-bit signed numbers by value, ascending, no duplicates.
class NumberCollection : public collection_internal::ItemArray<int32_t> {
 public:
  explicit NumberCollection(int limit = 100, int delta = 100) : ItemArray(limit, delta) {}

  int32_t At(int index) const { return Get(index); }
  bool Search(int32_t number, int* index) const;
  // Ordered insertion; false if the number is already present.
  bool Insert(int32_t number);
  // Position of the number, or -1.
  int IndexOf(int32_t number) const;
  // Inserts before a position in 0..Count(); the caller keeps the order
  // (use the index Search gave).
  void AtInsert(int index, int32_t number) { InsertAt(index, number); }
  void AtDelete(int index) { RemoveAt(index); }
  void AtFree(int index) { RemoveAt(index); }
  void FreeAll() { items_.clear(); }
  void DeleteAll() { items_.clear(); }

  // Adds many numbers in any order at once (loading a directory): appends,
  // then sorts and drops duplicates in one pass.
  void InsertMany(std::span<const int32_t> numbers);

  std::span<const int32_t> Items() const { return items_; }
};

}  // namespace morvex

#endif  // MORVEX_SUPPORT_COLLECTION_H_
