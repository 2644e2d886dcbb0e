/*
 * Out-of-line parts of the collections: the index-error exit, the growth step, and search and
 * insertion for the by-value sorted string and number lists. Each Search reports either the match
 * or the insertion point, and Insert and IndexOf reuse that result.
 */
#include "support/collection.h"

#include "support/exit_status.h"

namespace morvex {
namespace collection_internal {

void IndexError() { EndRun(kExitCollectionIndex); }

// With limit 10, delta 10 and 10 items the step is max(10, 5) = 10, giving 20. At 100 items the
// step is 50, giving 150.
int GrownLimit(int limit, int delta, int count) {
  int step = std::max(delta, count / 2);
  if (step < 1) step = 1;
  return limit + step;
}

}  // namespace collection_internal

int SortedStringCollection::Compare(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares bytes as unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SortedStringCollection::Search(std::string_view key, int* index) const {
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = Compare(items_[static_cast<std::size_t>(mid)], key);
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

bool SortedStringCollection::Insert(std::string text) {
  int index;
  if (Search(text, &index)) return false;
  AtInsert(index, std::move(text));
  return true;
}

int SortedStringCollection::IndexOf(std::string_view text) const {
  int index;
  return Search(text, &index) ? index : -1;
}

bool NumberCollection::Search(int32_t number, int* index) const {
  const auto it = std::lower_bound(items_.begin(), items_.end(), number);
  *index = static_cast<int>(it - items_.begin());
  return it != items_.end() && *it == number;
}

bool NumberCollection::Insert(int32_t number) {
  int index;
  if (Search(number, &index)) return false;
  AtInsert(index, number);
  return true;
}

int NumberCollection::IndexOf(int32_t number) const {
  int index;
  return Search(number, &index) ? index : -1;
}

void NumberCollection::InsertMany(std::span<const int32_t> numbers) {
  if (numbers.empty()) return;
  Reserve(static_cast<int>(numbers.size()));
  const auto old_end = static_cast<std::ptrdiff_t>(items_.size());
  items_.insert(items_.end(), numbers.begin(), numbers.end());
  std::sort(items_.begin() + old_end, items_.end());
  // Only the appended tail is sorted, then merged with the sorted prefix. Unique then drops
  // duplicates both inside the batch and against the old items, so {2, 5} plus {5, 1, 5} becomes
  // {1, 2, 5}.
  std::inplace_merge(items_.begin(), items_.begin() + old_end, items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

}  // namespace morvex
