// The attribute bits of a message and their names: the three-letter codes
// of the configuration and the words reports and templates show.
#ifndef MORVEX_MSGBASE_MESSAGE_ATTRIBUTES_H_
#define MORVEX_MSGBASE_MESSAGE_ATTRIBUTES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// Attribute bits of Message::attr. Bits 0 to 15 are the FTS-0001 attribute
// word (all a *.MSG file stores); a Squish base stores all 32 bits.
enum MessageAttribute : uint32_t {
  kAttrPrivate = 0x0001,
  kAttrCrash = 0x0002,
  kAttrRead = 0x0004,
  kAttrSent = 0x0008,
  kAttrFileAttached = 0x0010,
  kAttrInTransit = 0x0020,
  kAttrOrphan = 0x0040,
  kAttrKillSent = 0x0080,
  kAttrLocal = 0x0100,
  kAttrHold = 0x0200,
  kAttrReserved = 0x0400,
  kAttrFileRequest = 0x0800,
  kAttrReturnReceiptRequest = 0x1000,
  kAttrIsReturnReceipt = 0x2000,
  kAttrAuditRequest = 0x4000,
  kAttrUpdateRequest = 0x8000,
  kAttrScanned = 0x10000,
};

// ORs into *attr the bits named by the three-letter codes of `text`
// (PVT CRA SNT ATT LOC HLD FRQ CFM ARQ URQ, any case; R/O ignored). Returns
// the words it does not know, upper-cased, in their order, for the caller to
// report; they change nothing.
std::vector<std::string> ParseAttributes(std::string_view text, uint32_t* attr);
// "Priv Crash ..." texts of the bits set, each with its trailing blank.
std::string AttributeText(uint32_t attr);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_ATTRIBUTES_H_
