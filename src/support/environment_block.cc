/*
 * Keeps the environment of a started program as "NAME=value" texts in a vector. CopyEnvironment
 * adds the inherited entries, Set and Remove then edit entries by exact name, and ByteSize
 * measures the block that entries() yields.
 */
#include "support/environment_block.h"

#include <algorithm>

#include "platform/environment.h"
#include "support/text.h"

namespace morvex {
namespace {

bool IsUnsafe(unsigned char c) { return c < 32 || c == '@' || c == '=' || c == '<' || c == '>'; }

std::string Sanitized(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsUnsafe(static_cast<unsigned char>(c))) c = '*';
  }
  return out;
}

// The entry defines `name` ("NAME=...").
bool Defines(const std::string& entry, std::string_view name) {
  // Checking for '=' at the name's length keeps MSG from matching an entry MSGFROM=....
  return entry.size() > name.size() && entry[name.size()] == '=' &&
         std::string_view(entry).substr(0, name.size()) == name;
}

}  // namespace

void EnvironmentBlock::CopyEnvironment() {
  for (std::string& entry : platform::InheritedEnvironment()) {
    entries_.push_back(std::move(entry));
  }
}

void EnvironmentBlock::Set(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  std::string key = Sanitized(UpperCase(name));
  // The old entry is dropped and the new one appended, so a replaced variable moves to the end.
  std::erase_if(entries_, [&](const std::string& entry) { return Defines(entry, key); });
  entries_.push_back(key + "=" + Sanitized(value));
}

void EnvironmentBlock::Remove(std::string_view name) {
  std::string key = UpperCase(name);
  std::erase_if(entries_, [&](const std::string& entry) { return Defines(entry, key); });
}

size_t EnvironmentBlock::ByteSize() const {
  // Entries "A=1" and "BB=2" give 1 + 4 + 5 = 10.
  size_t size = 1;
  for (const std::string& entry : entries_) size += entry.size() + 1;
  return size;
}

}  // namespace morvex
