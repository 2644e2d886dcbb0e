// The integrity check of a Squish base: it reads the files through the
// format of squish_format.h, as surveyed by squish_survey.h, and never
// writes or repairs anything.
//
// Problems (the base is unsound):
//  - header: highest message number other than the count, frame header
//    size other than 28, end of data inside the header or past the data
//    file, an index file shorter than the count;
//  - index against frames: a counted record reaching no frame, a frame
//    outside the data or past the end of data, a bad signature, a type other
//    than message, lengths running past the frame; two records reaching one
//    frame; identifiers that do not ascend or are not below the next one;
//    frames that overlap;
//  - chains: the header's first and last frame not those of the first and
//    last message; a message chain that loops, leaves the messages out of
//    index order or misses some; a free chain that loops or leads to a frame
//    that is not free; links that lead a writer into a frame that is in use.
// Notes (sound): leftovers of an interrupted write or delete that every
// reader and writer copes with and that Morvex tidies when it next opens the
// base: index records after the count (stale, or a message written but not
// yet counted), the last two records alike (a delete stopped between the
// index and the header), frames the index does not hold on the message chain
// or just past its end, free frames linked on one side only.
#ifndef MORVEX_MSGBASE_SQUISH_CHECK_H_
#define MORVEX_MSGBASE_SQUISH_CHECK_H_

#include <cstdint>
#include <string>

#include "msgbase/base_check.h"
#include "msgbase/squish_survey.h"

namespace morvex {

// Checks the base at `path` (its base name, with or without an extension
// ".SQ?"): opens its data and index files for reading (found in any case
// spelling), takes the base lock shared, waiting at most `lock_timeout_ms`,
// so that no writer that locks works on it meanwhile, and checks it. Files
// that cannot be opened or read and a lock held past the time-out are
// problems.
BaseCheck CheckSquishBase(const std::string& path, int32_t lock_timeout_ms);

// The same check of a base already surveyed.
BaseCheck CheckSquishSurvey(squish::SquishSurvey& survey);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_SQUISH_CHECK_H_
