// File requests come from remote users: any subject line must parse, match
// and render without a crash, a hang or super-linear work. The wildcard
// matcher is checked against a plain dynamic-programming matcher.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/globals.h"
#include "files/file_list.h"
#include "files/file_search.h"
#include "files/search_request.h"
#include "files/wildcard_match.h"
#include "support/text.h"

namespace {

using namespace morvex;

// '*' matches any run, every other character itself; O(|p| * |n|).
bool ReferenceMatch(std::string_view p, std::string_view n) {
  // row[j] is true when the pattern characters read so far match the first j characters of n; next
  // becomes the row after one more pattern character.
  std::vector<bool> row(n.size() + 1, false), next(n.size() + 1);
  row[0] = true;
  for (char c : p) {
    if (c == '*') {
      bool any = false;
      // A '*' matches the first j characters when any prefix up to j matched before, so a running
      // OR fills the row: {T,F,F} becomes {T,T,T}.
      for (std::size_t j = 0; j <= n.size(); ++j) next[j] = any = any || row[j];
    } else {
      // No prefix of n matches an empty remainder of a pattern that ends in a literal, so an empty
      // prefix can never match here.
      next[0] = false;
      for (std::size_t j = 1; j <= n.size(); ++j) next[j] = row[j - 1] && n[j - 1] == c;
    }
    row.swap(next);
  }
  // True only when the whole pattern matched the whole name.
  return row[n.size()];
}

FileList* SmallList() {
  auto* list = new FileList("files.bbs", "/srv/files/");
  const char* const names[] = {"FOO.ZIP",   "bar.arj",       "ZIPS10.ZIP", "readme",
                               "A?B*C.TXT", "\x82t\x82.doc", "AXXBYYC",    ""};
  for (const char* name : names) {
    auto* entry = new FileEntry;
    entry->name = name;
    entry->description.AddStr("A fast modem program");
    entry->description.AddStr("");
    entry->description.AddStr(std::string("for \"DOS\" * / AND ") + name);
    // When Insert refuses an entry, it stays owned here and is deleted.
    if (!list->Insert(entry)) delete entry;
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g.program_dir = std::string(MORVEX_BUILD_DIR) + "/";
  g.settings.language = kEnglish;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and shared by every input.
  static FileList* list = SmallList();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<SearchRequest> request = ParseSearchRequest(text);
  if (!request) return 0;
  for (const SearchTerm& term : request->terms) {
    // A parsed pattern must already be upper case and within its length bound.
    if (term.pattern.size() > kSearchPatternMax || UpperCase(term.pattern) != term.pattern) abort();
    if (term.kind != SearchKind::kNamePattern) continue;
    for (int i = 0; i < list->Count(); ++i) {
      // The name is folded the same way, so both matchers compare upper case with upper case.
      const std::string name = UpperCase(list->At(i)->name);
      if (WildcardMatchFolded(term.pattern, name) != ReferenceMatch(term.pattern, name)) abort();
    }
  }
  Collection<const FileEntry> matches = SelectMatches(*list, *request);
  if (matches.Count() > list->Count()) abort();
  if (DescribeRequest(*request).size() > 255) abort();
  return 0;
}
