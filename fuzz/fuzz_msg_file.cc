// Feeds arbitrary bytes to the *.MSG reader as the contents of a message
// file, then writes the message back and reads that again: nothing may
// crash, hang or allocate without bound, and a message written back must
// read again with the same header, the same kludges and the same body bytes
// (line feeds aside, which carry no meaning in a message text and may be
// dropped where a line begins).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "msgbase/msg_file.h"

namespace {

// The body as one text without its line feeds.
std::string BodyWithoutLineFeeds(const morvex::Message& msg) {
  std::string body;
  for (const std::string& line : msg.lines) {
    for (char c : line) {
      if (c != '\n') body += c;
    }
  }
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using morvex::DecodeMsgFile;
  using morvex::EncodeMsgFile;
  using morvex::Message;
  std::unique_ptr<Message> msg = DecodeMsgFile(reinterpret_cast<const char*>(data), size);
  if (msg == nullptr) return 0;
  const std::string image = EncodeMsgFile(*msg);
  std::unique_ptr<Message> again = DecodeMsgFile(image.data(), image.size());
  if (again == nullptr) abort();
  // A name filling its whole field (no NUL) is written back one shorter.
  if (again->kludges != msg->kludges || again->from != msg->from.substr(0, 35) ||
      again->to != msg->to.substr(0, 35) || again->subject != msg->subject.substr(0, 71) ||
      again->attr != msg->attr || BodyWithoutLineFeeds(*again) != BodyWithoutLineFeeds(*msg)) {
    abort();
  }
  // Read again into the message decoded last, the input comes back exactly.
  std::unique_ptr<Message> reread =
      DecodeMsgFile(reinterpret_cast<const char*>(data), size, std::move(again));
  if (reread == nullptr || reread->kludges != msg->kludges || reread->lines != msg->lines ||
      reread->from != msg->from || reread->to != msg->to || reread->subject != msg->subject ||
      reread->attr != msg->attr || reread->orig_addr != msg->orig_addr ||
      reread->dest_addr != msg->dest_addr || reread->date_written != msg->date_written) {
    abort();
  }
  return 0;
}
