/*
 * Exercises the pointer collections and their sorted, name-keyed, string and number variants.
 * Counted bumps an optional counter when destroyed, which lets each test tell when a collection
 * disposes of an item (AtFree, FreeAll, destruction of an owning list) and when it only drops it
 * (AtDelete, DeleteAll, a kRefersOnly list). Bad indexes are expected to end the run by throwing
 * RunEnd with kExitCollectionIndex, which EXPECT_INDEX_ERROR catches. Other tests cover growth of
 * the limit, search positions, the case rules of each sorted kind, and bulk insertion of numbers.
 */
#include "support/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/exit_status.h"

namespace morvex::testing {
namespace {

// An item that counts how often it is destroyed.
struct Counted {
  // The counter is optional; items built with nullptr are destroyed without being counted.
  explicit Counted(std::string n, int* d = nullptr) : name(std::move(n)), destroyed(d) {}
  ~Counted() {
    if (destroyed != nullptr) ++*destroyed;
  }
  std::string name;
  // Not owned; the counter lives in the test and must outlive every item that points at it.
  int* destroyed;
};

using NameList = NameKeyedCollection<Counted, &Counted::name>;

// Expects `statement` to end the run with the collection index exit code.
#define EXPECT_INDEX_ERROR(statement)                    \
  do {                                                   \
    int code = -1;                                       \
    try {                                                \
      statement;                                         \
    } catch (const RunEnd& end) {                        \
      code = end.exit_code;                              \
    }                                                    \
    EXPECT_EQ(code, kExitCollectionIndex) << #statement; \
  } while (false)

// With delta 10 the limit stays 10 for the first 10 inserts, then steps by 10 each time the count
// passes it: the 11th insert gives 20 and the 21st gives 30.
TEST(CollectionTest, GrowsByDeltaWhileSmall) {
  Collection<Counted> list(10, 10);
  EXPECT_EQ(list.Limit(), 10);
  std::vector<int> limits;
  for (int i = 0; i < 21; ++i) {
    list.Insert(new Counted("x"));
    limits.push_back(list.Limit());
  }
  EXPECT_EQ(limits[9], 10);
  EXPECT_EQ(limits[10], 20);  // after the 11th insert
  EXPECT_EQ(limits[19], 20);
  EXPECT_EQ(limits[20], 30);  // after the 21st
}

// Appending at Count() with AtInsert, each change of Limit() counts as one reallocation; fewer
// than 40 for 200000 items means the step grows with the list.
TEST(CollectionTest, GrowthOfLargeListsIsGeometric) {
  NumberCollection numbers(100, 100);
  int reallocations = 0;
  int last_limit = numbers.Limit();
  for (int32_t i = 0; i < 200000; ++i) {
    numbers.AtInsert(numbers.Count(), i);
    if (numbers.Limit() != last_limit) {
      ++reallocations;
      last_limit = numbers.Limit();
    }
  }
  EXPECT_EQ(numbers.Count(), 200000);
  EXPECT_LT(reallocations, 40);  // delta 100 alone would need about 2000
}

TEST(CollectionTest, PositionalOperations) {
  int destroyed = 0;
  Collection<Counted> list(2, 2);
  Counted* a = new Counted("a", &destroyed);
  Counted* b = new Counted("b", &destroyed);
  Counted* c = new Counted("c", &destroyed);
  // On a plain Collection, Insert appends, and AtInsert also accepts Count() as a position, so the
  // order becomes a, b, c, nullptr.
  list.Insert(b);
  list.AtInsert(0, a);
  list.AtInsert(2, c);
  list.AtInsert(3, nullptr);  // an absent item is allowed
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.At(0), a);
  EXPECT_EQ(list.At(1), b);
  EXPECT_EQ(list.At(2), c);
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_EQ(list.IndexOf(c), 2);
  Counted other("c");
  EXPECT_EQ(list.IndexOf(&other), -1);  // same pointer, not same name

  list.AtDelete(1);  // b leaves without being disposed of
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(list.At(1), c);
  list.AtFree(0);  // a is disposed of
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.Count(), 2);
  // AtDelete gave b back to the test, so it is deleted here by hand.
  delete b;
  EXPECT_EQ(destroyed, 2);
}

// At, AtDelete and AtFree reject -1 and any index at or above Count(); AtInsert also accepts
// Count(), so with one item only index 2 and above fails.
TEST(CollectionTest, IndexErrorsEndTheRunWith213) {
  Collection<Counted> list(4, 4);
  list.Insert(new Counted("a"));
  EXPECT_INDEX_ERROR(list.At(-1));
  EXPECT_INDEX_ERROR(list.At(1));
  EXPECT_INDEX_ERROR(list.AtDelete(1));
  EXPECT_INDEX_ERROR(list.AtFree(-1));
  EXPECT_INDEX_ERROR(list.AtInsert(2, nullptr));
  EXPECT_INDEX_ERROR(list.AtInsert(-1, nullptr));
  // Rejected calls leave the list as it was.
  EXPECT_EQ(list.Count(), 1);

  StringCollection strings;
  strings.AddStr("x");
  EXPECT_INDEX_ERROR(strings.At(1));
  EXPECT_INDEX_ERROR(strings.AtDelete(-1));
  NumberCollection numbers;
  // An empty NumberCollection has no valid index at all.
  EXPECT_INDEX_ERROR(numbers.At(0));
  EXPECT_INDEX_ERROR(numbers.AtDelete(0));
}

TEST(CollectionTest, FreeAllThenDestroyDisposesOfEveryItemOnce) {
  int destroyed = 0;
  {
    Collection<Counted> list(2, 2);
    for (int i = 0; i < 5; ++i) list.Insert(new Counted("x", &destroyed));
    // FreeAll disposes of every item and empties the list, which stays usable for further inserts.
    list.FreeAll();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(list.Count(), 0);
    list.Insert(new Counted("y", &destroyed));
  }
  EXPECT_EQ(destroyed, 6);  // the destructor disposes of what is left
}

TEST(CollectionTest, DeleteAllThenDestroyDisposesOfNothing) {
  int destroyed = 0;
  std::vector<Counted> owned;
  owned.reserve(3);
  for (int i = 0; i < 3; ++i) owned.emplace_back("x", &destroyed);
  {
    Collection<Counted> list(2, 2);
    // The items belong to the vector, so the list must not dispose of them; DeleteAll drops them
    // before the list's destructor runs.
    for (Counted& item : owned) list.Insert(&item);
    list.DeleteAll();
  }
  EXPECT_EQ(destroyed, 0);
}

TEST(CollectionTest, AReferenceListNeverDisposes) {
  int destroyed = 0;
  NameList owner(4, 4);
  owner.Insert(new Counted("b", &destroyed));
  owner.Insert(new Counted("a", &destroyed));
  {
    // kRefersOnly makes AtFree, FreeAll and the destructor drop items without disposing of them.
    NameList selection(4, 4, Ownership::kRefersOnly);
    EXPECT_FALSE(selection.OwnsItems());
    for (Counted* item : owner) selection.Insert(item);
    selection.AtFree(0);
    selection.FreeAll();
    selection.Insert(owner.At(0));
  }  // destroyed while still holding a reference
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(owner.Count(), 2);
  // Only the owning list disposes of the two items.
  owner.FreeAll();
  EXPECT_EQ(destroyed, 2);
}

TEST(CollectionTest, MovingHandsOverTheItems) {
  int destroyed = 0;
  Collection<Counted> source(2, 2);
  source.Insert(new Counted("x", &destroyed));
  {
    // The move leaves source empty, so the single item is disposed of once, by target at the end
    // of the block.
    Collection<Counted> target = std::move(source);
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(source.Count(), 0);  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(CollectionTest, SetLimit) {
  Collection<Counted> list(10, 10);
  list.Insert(new Counted("a"));
  list.Insert(new Counted("b"));
  // A requested limit below the count is raised to the count, 2 here.
  list.SetLimit(1);  // never below the count
  EXPECT_EQ(list.Limit(), 2);
  list.SetLimit(50);
  EXPECT_EQ(list.Limit(), 50);
  EXPECT_EQ(list.At(1)->name, "b");
  list.FreeAll();
  // Once the list is emptied the limit may drop to 0, and the next insert grows it by the delta of
  // 10.
  list.SetLimit(0);
  EXPECT_EQ(list.Limit(), 0);
  list.Insert(new Counted("c"));  // grows again from nothing
  EXPECT_EQ(list.Limit(), 10);
}

// Keys compare with case folded, so the stored order is alpha, the "\x82cole" name, NET.GENERAL,
// Zulu, regardless of insertion order.
TEST(SortedCollectionTest, NameKeyedSearchIgnoresCase) {
  NameList areas(4, 4);
  for (const char* name : {"NET.GENERAL", "alpha", "Zulu",
                           "\x82"
                           "cole"}) {
    EXPECT_TRUE(areas.Insert(new Counted(name)));
  }
  int index = -1;
  ASSERT_TRUE(areas.Search("net.general", &index));
  EXPECT_EQ(areas.At(index)->name, "NET.GENERAL");
  EXPECT_TRUE(areas.Search("ECOLE", &index));  // é folds to E
  EXPECT_EQ(areas.Find("ZULU")->name, "Zulu");
  EXPECT_EQ(areas.Find("nothing"), nullptr);
  EXPECT_EQ(areas.At(0)->name, "alpha");
  EXPECT_EQ(areas.At(1)->name,
            "\x82"
            "cole");

  // A duplicate (in any case) is neither stored nor disposed of.
  int destroyed = 0;
  Counted* duplicate = new Counted("Net.General", &destroyed);
  // Insert returns false for a key already present and leaves the item to the caller, hence the
  // delete below.
  EXPECT_FALSE(areas.Insert(duplicate));
  EXPECT_EQ(areas.Count(), 4);
  EXPECT_EQ(destroyed, 0);
  // Unlike a plain Collection, IndexOf here matches by key, so a pointer that was never stored
  // still gets index 2, the place of NET.GENERAL.
  EXPECT_EQ(areas.IndexOf(duplicate), 1 + 1);  // found by key
  delete duplicate;

  // Replace an item: search, free the old one, insert at the same place.
  ASSERT_TRUE(areas.Search("zulu", &index));
  areas.AtFree(index);
  // Inserting at the searched index keeps the order because the new key differs from the old one
  // only in case.
  areas.AtInsert(index, new Counted("ZULU"));
  EXPECT_EQ(areas.At(3)->name, "ZULU");
}

TEST(SortedCollectionTest, SearchGivesTheInsertionPosition) {
  NameList list(4, 4);
  int index = -1;
  EXPECT_FALSE(list.Search("anything", &index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  for (const char* name : {"b", "d", "f"}) list.Insert(new Counted(name));
  struct Case {
    const char* key;
    bool found;
    int index;
  };
  // With b, d and f stored, a miss reports where the key would go: c between b and d gives 1, g
  // past the end gives 3, and the empty key sorts first at 0.
  const Case cases[] = {{"a", false, 0}, {"b", true, 0}, {"c", false, 1}, {"D", true, 1},
                        {"e", false, 2}, {"f", true, 2}, {"g", false, 3}, {"", false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Search(c.key, &index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

TEST(StringCollectionTest, StrAtAndAddStr) {
  StringCollection lines(4, 4);
  lines.AddStr("one");
  lines.AddStr("");  // an empty line stays an element of its own
  lines.AddStr("three");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.StrAt(0), "one");
  EXPECT_EQ(lines.StrAt(1), "");
  // StrAt answers an out-of-range index with an empty string instead of ending the run as At does.
  EXPECT_EQ(lines.StrAt(-1), "");
  EXPECT_EQ(lines.StrAt(3), "");
  EXPECT_EQ(lines.IndexOf("three"), 2);
  EXPECT_EQ(lines.IndexOf("two"), -1);
  // Inserting "two" at 1 pushes the empty line to 2, which AtDelete then removes.
  lines.AtInsert(1, "two");
  lines.AtDelete(2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"one", "two", "three"}));
  // The copy holds its own strings, so FreeAll on it leaves the original's three lines in place.
  StringCollection copy = lines;  // templates are expanded on copies
  copy.FreeAll();
  EXPECT_EQ(lines.Count(), 3);
}

// Unlike NameList, comparison here is byte-wise and case-sensitive: the empty string comes first,
// upper case before lower, and the byte 0x82 after every ASCII string.
TEST(StringCollectionTest, SortedStringsAreCaseSensitiveAndUnique) {
  SortedStringCollection written(10, 10);
  EXPECT_TRUE(written.AddStr("b"));
  EXPECT_TRUE(written.AddStr("a"));
  EXPECT_TRUE(written.AddStr("c"));
  EXPECT_FALSE(written.AddStr("b"));
  EXPECT_EQ(written.Count(), 3);
  EXPECT_TRUE(written.Insert("NET.GENERAL"));
  EXPECT_TRUE(written.Insert("net.general"));  // a different entry here
  EXPECT_TRUE(written.Insert(""));
  EXPECT_TRUE(written.Insert("\x82"));
  EXPECT_TRUE(written.Insert("ab"));
  EXPECT_EQ(
      std::vector<std::string>(written.begin(), written.end()),
      (std::vector<std::string>{"", "NET.GENERAL", "a", "ab", "b", "c", "net.general", "\x82"}));
  int index = -1;
  EXPECT_FALSE(written.Search("bb", &index));
  // "bb" falls after "ab" and "b" but before "c", at index 5.
  EXPECT_EQ(index, 5);
  EXPECT_FALSE(written.Search("\xff", &index));
  // "\xff" sorts after every stored string, so the miss position equals Count().
  EXPECT_EQ(index, written.Count());
  EXPECT_EQ(written.IndexOf("net.general"), 6);
}

TEST(NumberCollectionTest, OrderedUniqueNumbers) {
  NumberCollection numbers;
  // The default constructor gives a limit of 100.
  EXPECT_EQ(numbers.Limit(), 100);
  // The repeated 5 is dropped, and the two extremes of int32_t land at the two ends.
  for (int32_t n : {5, -3, 12, 5, 2147483647, -2147483647 - 1}) numbers.Insert(n);
  EXPECT_EQ(std::vector<int32_t>(numbers.begin(), numbers.end()),
            (std::vector<int32_t>{-2147483647 - 1, -3, 5, 12, 2147483647}));
  EXPECT_EQ(numbers.IndexOf(12), 3);
  EXPECT_EQ(numbers.IndexOf(13), -1);
  int index = -1;
  EXPECT_FALSE(numbers.Search(6, &index));
  // 6 would go between 5 and 12, at index 3.
  EXPECT_EQ(index, 3);
  numbers.AtDelete(0);
  EXPECT_EQ(numbers.At(0), -3);
}

// 300000 shuffled values plus extra copies of 7 and 150000 meet the 7 and 50 already stored; one
// copy of each survives, so the result is exactly 1 to 300000.
TEST(NumberCollectionTest, InsertManySortsAndDropsDuplicates) {
  NumberCollection numbers(100, 100);
  numbers.Insert(50);
  numbers.Insert(7);
  std::vector<int32_t> loaded(300000);
  std::iota(loaded.begin(), loaded.end(), 1);
  loaded.push_back(7);
  loaded.push_back(150000);
  std::shuffle(loaded.begin(), loaded.end(), std::mt19937(42));
  numbers.InsertMany(loaded);
  EXPECT_EQ(numbers.Count(), 300000);
  EXPECT_GE(numbers.Limit(), numbers.Count());
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers.At(0), 1);
  EXPECT_EQ(numbers.At(299999), 300000);
  // After InsertMany, single inserts still reject duplicates and keep the order.
  EXPECT_FALSE(numbers.Insert(150000));
  EXPECT_TRUE(numbers.Insert(0));
  EXPECT_EQ(numbers.At(0), 0);
}

}  // namespace
}  // namespace morvex::testing
