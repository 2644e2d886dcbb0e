/*
 * Maps attribute bits to their configuration codes and report words through one table.
 * ParseAttributes looks each word separated by blanks or tabs up among the codes. AttributeText
 * walks the table in order and appends the word of each set bit. An entry with a null code cannot
 * be set from text, and one with a null word is never shown.
 */
#include "msgbase/message_attributes.h"

#include "support/text.h"

namespace morvex {
namespace {

struct AttributeName {
  uint32_t bit;
  const char* code;       // ParseAttributes code, or nullptr
  const char* long_text;  // AttributeText text, or nullptr
};

// The table order is the order of AttributeText's output. kAttrReserved has neither code nor word,
// so it can neither be parsed nor shown.
constexpr AttributeName kAttributeNames[] = {
    {kAttrPrivate, "PVT", "Priv "},
    {kAttrCrash, "CRA", "Crash "},
    {kAttrRead, nullptr, "Read "},
    {kAttrSent, "SNT", "Sent "},
    {kAttrFileAttached, "ATT", "FAtt "},
    {kAttrInTransit, nullptr, "Fwd "},
    {kAttrOrphan, nullptr, "Orphan "},
    {kAttrKillSent, nullptr, "Kill "},
    {kAttrLocal, "LOC", "Loc "},
    {kAttrHold, "HLD", "Hold "},
    {kAttrReserved, nullptr, nullptr},
    {kAttrFileRequest, "FRQ", "FReq "},
    {kAttrReturnReceiptRequest, "CFM", "RRQ "},
    {kAttrIsReturnReceipt, nullptr, "Cpt "},
    {kAttrAuditRequest, "ARQ", "ARq "},
    {kAttrUpdateRequest, "URQ", "URq "},
    {kAttrScanned, nullptr, "Scanned "},
};

}  // namespace

std::vector<std::string> ParseAttributes(std::string_view text, uint32_t* attr) {
  std::vector<std::string> unknown;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    // This is reached only when trailing blanks run to the end of the text and no word is left.
    if (end == at) break;
    const std::string word = UpperCase(text.substr(at, end - at));
    at = end;
    if (word == "R/O") continue;
    bool known = false;
    for (const AttributeName& name : kAttributeNames) {
      if (name.code != nullptr && word == name.code) {
        *attr |= name.bit;
        known = true;
        break;
      }
    }
    if (!known) unknown.push_back(word);
  }
  return unknown;
}

std::string AttributeText(uint32_t attr) {
  std::string text;
  for (const AttributeName& name : kAttributeNames) {
    if ((attr & name.bit) != 0 && name.long_text != nullptr) text += name.long_text;
  }
  return text;
}

}  // namespace morvex
