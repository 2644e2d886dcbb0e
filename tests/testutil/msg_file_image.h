// *.MSG message files as the other software on a FidoNet system writes and
// reads them, built and taken apart byte by byte without Morvex's own
// encoder: the FTS-0001 header, with the two date stamps (written, then
// arrived; each a DOS date word and a DOS time word) at bytes 176 to 183.
#ifndef MORVEX_TESTS_TESTUTIL_MSG_FILE_IMAGE_H_
#define MORVEX_TESTS_TESTUTIL_MSG_FILE_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "msgbase/message_date.h"

namespace morvex::testing {

struct MsgFileFields {
  std::string from = "Joe User";
  std::string to = "Sysop";
  std::string subject;
  std::string date = "05 Mar 96  09:07:00";
  uint16_t orig_net = 0;
  uint16_t orig_node = 0;
  uint16_t dest_net = 0;
  uint16_t dest_node = 0;
  uint16_t attr = 0;
  MessageDate written = {};  // year 0: both words 0
  MessageDate arrived = {};
  // Everything after the header: kludge lines with ^A, body lines, CRs.
  std::string text = {};
};

// The bytes of the file: header, text, one NUL.
std::string MsgFileImage(const MsgFileFields& fields);

// The 16-bit little-endian word at `offset` of a file image.
uint16_t WordAt(const std::string& image, size_t offset);
// The date stamp at `offset` (176 written, 180 arrived), unpacked as other
// software reads it; no check that the date is valid.
MessageDate StampAt(const std::string& image, size_t offset);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_MSG_FILE_IMAGE_H_
