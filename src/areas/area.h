// A message area: a name (the echo tag) joined to a message base on disk, the
// kind of traffic it carries and what new messages written into it receive
// (origin line, origin address, default attributes).
//
// Definition lines, as the configuration reader hands them over (the keyword
// in upper case, one blank, the rest of the line):
//
//   AREA    tag "description" TT path [attributes]
//   AREADEF tag "description" group kind format path address (attributes) ["origin"]
//
//  - TT: two characters, in any case: M (Squish) or F (*.MSG), then E (echo),
//    N (netmail) or L (local). A news area needs AREADEF.
//  - kind: NET, ECHO, LOCAL or NEWS; format: SQUISH or FTS1 (any case); the
//    group is read and ignored; address "." means the main address.
//  - attributes: three-letter codes (PVT, CRA, HLD, ...; see ReadAttributeCodes).
//  - path: a relative path lies in ProgramDir (InProgramDir), whatever the
//    current directory; the same holds for the areas read from AREAS.BBS, a
//    Squish configuration and LoraBBS, which come here as such lines.
//
// Errors, kept in error_code as the message number while valid is false (the
// caller reports them fatally, see DefinitionErrorText):
// kMsgAreaDescriptionNotQuoted no double quote after the tag;
// kMsgAreaTypeNotTwoLetters an AREA type token not two characters long;
// kMsgUnknownBaseFormat an unknown format; kMsgUnknownAreaKind an unknown kind;
// kMsgAttributesNotInParentheses no "(" before the AREADEF attributes.
//
// The origin: the AREADEF origin text, or for a Squish area without one the
// first line of its origin file (the base path + ".sqo", found in any case).
// It is trimmed, a leading "Origin:" is removed and the rest trimmed again;
// unless it ends in ")" the area's address, or the main address as it is
// when the line is read, is appended in parentheses.
#ifndef MORVEX_AREAS_AREA_H_
#define MORVEX_AREAS_AREA_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "support/fido_address.h"

namespace morvex {

// The format of an area's message base.
enum class BaseType : int32_t {
  kFts1 = 0,    // a directory of *.MSG files (MsgDirBase)
  kSquish = 1,  // a Squish base (SquishBase)
};

// The traffic an area carries.
enum class AreaKind : int32_t {
  kLocal = 0,
  kEcho = 1,
  kNet = 2,
  kNews = 3,
};

// The words an AREADEF line gives a kind ("NET", "ECHO", "LOCAL", "NEWS")
// and a format ("SQUISH", "FTS1"), upper case.
std::string_view AreaKindWord(AreaKind kind);
std::string_view BaseTypeWord(BaseType format);

class Area {
 public:
  Area() = default;
  // Destroys the base if it is still open (releasing and closing it).
  virtual ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  // Fills the fields from an AREA or AREADEF line (the keyword first). Always
  // completes: on an error valid stays false, error_code holds the message
  // number and the fields keep what was read so far. With DEBUG a valid
  // definition is logged (messages 73 to 86). Returns valid.
  bool ParseDefinition(std::string_view line);

  // Counted opening of the base: the first call creates a SquishBase or a
  // MsgDirBase on path with the run's lock time-out and program id, only to
  // read when `read_only`, and acquires it; later calls only count (the first
  // call chose the access). A base that cannot be created is fatal (message
  // 15 with 26); one that cannot be acquired is reported (message 27 with 26),
  // disposed of, and the result is false. Every call that returned true needs
  // one CloseBase.
  bool OpenBase(bool read_only = false);
  // The same opening without any report, for callers that go on after a
  // failure: success when the base is open (counted like OpenBase), else the
  // error, with *created false when the base could not be created (the error
  // its Create returned) and true when it could not be acquired (its
  // LastError). OpenFailureText words the failure as OpenBase does.
  BaseError TryOpenBase(bool read_only, bool* created);
  // The heading and text OpenBase reports for a failure of TryOpenBase.
  void OpenFailureText(const BaseError& error, bool created, std::string* heading,
                       std::string* text) const;
  // Undoes one OpenBase; the last one destroys the base (releasing it). Does
  // nothing while the area is closed.
  void CloseBase();

  // Gives a message the area's identity: the origin address (the area's or
  // the main address) and the default attributes (added).
  void StampMessage(Message& message) const;
  // A new empty message, stamped.
  std::unique_ptr<Message> NewMessage() const;
  // The reply skeleton of `message` (MakeReply), stamped; an echo area's
  // reply has no destination address (0:0/0.0).
  std::unique_ptr<Message> NewReply(const Message& message) const;
  // Completes a message just before it is written into the area: the origin
  // line when no body line holds " * ", ProgramId as sender when there is
  // none, the From:, Date: and Message-ID: kludges of a news area when
  // missing, no AREA: kludge in a netmail area.
  void FinishMessage(Message& message) const;

  // The user number whose last-read position marks the messages the filters
  // have examined: SQUISHUSERNO in a Squish base, FIDOUSERNO in a *.MSG one.
  int32_t ScanUserNumber() const;

  // The fields, in the order of the definition.
  std::string tag;          // key of AreaList; empty when absent
  bool valid = false;       // the definition was understood
  uint16_t error_code = 0;  // definition error (its message number) while not valid
  BaseType format = BaseType::kFts1;
  AreaKind kind = AreaKind::kEcho;
  std::unique_ptr<MessageBase> base;  // the open base; null while closed
  std::string path;                   // Squish: base name without extension; *.MSG: directory
  std::string description;
  std::string origin;               // complete origin text; empty when none
  uint32_t default_attributes = 0;  // MessageAttribute bits
  bool has_address = false;
  FidoAddress address;     // all zero unless has_address
  int32_t open_count = 0;  // outstanding OpenBase calls
  // A filter's write into the base failed in this run (a full disk, a file
  // size limit): it was reported once, and no filter writes into the area
  // again until the run ends (filters/message_action.h).
  bool filter_writes_stopped = false;

 private:
  bool Fail(uint16_t code);
  bool ParseAreaLine(std::string_view rest);
  bool ParseAreaDefLine(std::string_view rest);
  void CompleteOrigin();
  void LogDefinition() const;
  // The address new messages come from: the area's own or the main address.
  const FidoAddress& OriginAddress() const;
};

// The text of a definition error (an error_code: the message number), without
// parameters.
std::string DefinitionErrorText(uint16_t code);

// The attribute codes of `text` ORed into *attr (ParseAttributes), each word
// it does not know reported (message 1) under ConfigLocation and skipped:
// the attributes of area definitions and of filter blocks.
void ReadAttributeCodes(std::string_view text, uint32_t* attr);

}  // namespace morvex

#endif  // MORVEX_AREAS_AREA_H_
