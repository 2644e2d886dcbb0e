// Searching a file list for the entries that a file request asks for.
#ifndef MORVEX_FILES_FILE_SEARCH_H_
#define MORVEX_FILES_FILE_SEARCH_H_

#include "files/file_list.h"
#include "files/search_request.h"
#include "support/collection.h"

namespace morvex {

// Whether the entry satisfies the request, the terms taken in order from a
// result of false: OR, AND or XOR the result with the term's value. The
// patterns are taken as upper case, as ParseSearchRequest makes them. A name
// pattern term is WildcardMatch of its pattern and the entry's name; a
// description term is true when its pattern occurs in one of the entry's
// description lines folded to upper case (an empty pattern never matches).
bool EntryMatches(const FileEntry& entry, const SearchRequest& request);

// References to the matching entries of the list, in list (name) order. The
// collection refers only: the entries stay the list's.
Collection<const FileEntry> SelectMatches(const FileList& list, const SearchRequest& request);

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_SEARCH_H_
