/*
 * Checks that a parsed search request picks the right entries from a small file list, and that the
 * picked collection only borrows the list's entries. The fixture builds a four-entry list. Matches
 * parses the request text, runs SelectMatches and then rechecks every picked entry with
 * EntryMatches, so the two functions must agree entry by entry.
 */
#include "files/file_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_list.h"
#include "files/search_request.h"

namespace morvex::testing {
namespace {

class FileSearchTest : public ::testing::Test {
 protected:
  // The expected names come out sorted by folded name, not in insertion order: FOO.ZIP goes in
  // first, yet "/modem" yields "bar.arj FOO.ZIP". The entry readme has no description lines, which
  // gives the description terms an empty case.
  FileSearchTest() : list("files.bbs", "/srv/files/") {
    Add("FOO.ZIP", {"A fast modem program", "for DOS"});
    Add("bar.arj", {"Utilities for Modems"});
    Add("ZIPS10.ZIP", {"Archive tools"});
    Add("readme", {});
  }

  void Add(const std::string& name, const std::vector<std::string>& description) {
    auto* entry = new FileEntry;
    entry->name = name;
    for (const std::string& line : description) entry->description.AddStr(line);
    // ASSERT_TRUE returns only from Add, not from the test, so a refused insert is reported while
    // the constructor still goes on with the next entry.
    ASSERT_TRUE(list.Insert(entry));
  }

  // The names of the matching entries, joined by blanks.
  std::string Matches(const std::string& text) {
    std::optional<SearchRequest> request = ParseSearchRequest(text);
    // A request the parser rejects shows up as the word "refused", so rejected texts such as
    // "*.ZIP" can sit in the same table as match results.
    if (!request) return "refused";
    Collection<const FileEntry> matches = SelectMatches(list, *request);
    // The entries belong to list; EntriesStayTheLists checks that they are still there after the
    // collection is gone.
    EXPECT_FALSE(matches.OwnsItems());
    std::string names;
    for (const FileEntry* entry : matches) {
      EXPECT_EQ(EntryMatches(*entry, *request), true);
      names += (names.empty() ? "" : " ") + entry->name;
    }
    return names;
  }

  FileList list;
};

// Terms combine strictly from left to right, with no precedence. For "foo.zip AND bar.arj OR
// zips10.zip", the AND of two different names is empty, and the OR then adds ZIPS10.ZIP alone.
TEST_F(FileSearchTest, TermsCombineFromLeftToRight) {
  struct Case {
    const char* request;
    const char* names;
  };
  const Case cases[] = {
      {"ZIPS", "ZIPS10.ZIP"},
      {"foo.zip", "FOO.ZIP"},
      {"*.ZIP", "refused"},
      {"A*.ZIP", ""},
      {"F*.ZIP", "FOO.ZIP"},
      {"*.zip readme", "FOO.ZIP readme ZIPS10.ZIP"},
      {"/modem", "bar.arj FOO.ZIP"},  // in list order, case folded
      {"\"fast modem\"", "FOO.ZIP"},
      {"/\"for DOS\"", "FOO.ZIP"},  // any description line
      // Description terms never look at names.
      {"/ZIPS10", ""},
      {"/\"readme\"", ""},
      {"/modem AND *.ZIP", "FOO.ZIP"},
      {"/modem XOR *.ARJ", "FOO.ZIP"},
      {"/modem XOR *.ZIP", "bar.arj ZIPS10.ZIP"},
      // A first term with AND can never match.
      {"AND foo.zip", ""},
      {"AND foo.zip OR readme", "readme"},
      {"foo.zip OR bar.arj AND /modem", "bar.arj FOO.ZIP"},
      {"foo.zip AND bar.arj OR zips10.zip", "ZIPS10.ZIP"},
      // An empty description pattern never matches.
      {"\"\" ZIPS", "ZIPS10.ZIP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(c.request), c.names) << c.request;
  }
}

TEST_F(FileSearchTest, EntriesStayTheLists) {
  {
    // This relies on the request being accepted; the table above gives three names for the same
    // text.
    Collection<const FileEntry> matches = SelectMatches(list, *ParseSearchRequest("*.ZIP readme"));
    EXPECT_EQ(matches.Count(), 3);
  }
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find("readme")->name, "readme");
}

}  // namespace
}  // namespace morvex::testing
