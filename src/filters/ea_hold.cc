/*
 * Moves the user extended attributes of a file into a hold file and back, and turns a list of
 * attributes into the hold-file bytes and back. EncodeEaHold writes the layout from
 * ea_hold_format.h, and DecodeEaHold reads it through HoldReader, which only ever advances over
 * bytes it has checked. SplitAttributes reads the attributes, writes and syncs the encoded hold
 * file, and only then removes the attributes from the file. JoinAttributes first decodes the whole
 * hold file and only then sets anything on the target file.
 */
#include "filters/ea_hold.h"

#include <cstdint>
#include <limits>
#include <set>

#include "filters/ea_hold_format.h"
#include "platform/extended_attributes.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "support/coding.h"

namespace morvex {
namespace {

namespace fmt = ea_hold_format;

// A hold file is read whole, whatever its size.
constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();

// The hold file's numbers, as HoldReader and EncodeEaHold take them.
static_assert(fmt::kCountSize == 4 && fmt::kNameLengthSize == 2 && fmt::kValueLengthSize == 4);

// Takes little-endian numbers and byte runs off the front of a hold file,
// refusing to read past its end.
class HoldReader {
 public:
  // The reader keeps a view of `bytes`, so the caller's buffer must outlive it.
  explicit HoldReader(std::string_view bytes) : rest_(bytes) {}

  bool Fixed16(uint32_t* value) {
    // Each read checks the remaining size before touching *value, so a failed read leaves the
    // output and the position unchanged.
    if (rest_.size() < 2) return false;
    *value = DecodeFixed16(rest_.data());
    rest_.remove_prefix(2);
    return true;
  }

  bool Fixed32(uint32_t* value) {
    if (rest_.size() < 4) return false;
    *value = DecodeFixed32(rest_.data());
    rest_.remove_prefix(4);
    return true;
  }

  bool Bytes(size_t size, std::string_view* bytes) {
    if (rest_.size() < size) return false;
    *bytes = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }

  // DecodeEaHold uses this both to bound the attribute count and to refuse trailing bytes.
  size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

// Creates or replaces `path` with `bytes`, synced to the disk and closed.
int WriteWholeFile(const std::string& path, const std::string& bytes) {
  platform::File file;
  int error = file.CreateTruncate(path);
  if (error == platform::kOk) error = file.Write(bytes.data(), bytes.size());
  if (error == platform::kOk) error = file.Sync();
  // Close runs even after a failed create, write or sync; the first earlier error wins, and a
  // close error is reported only when everything before it succeeded.
  int close_error = file.Close();
  return error != platform::kOk ? error : close_error;
}

std::string Problem(std::string_view what, const std::string& name, int error) {
  return std::string(what) + " " + name + ": " + platform::FormatSystemError(error);
}

// Reads every user attribute of `file` into *attributes.
bool ReadAttributes(const std::string& file, std::vector<HeldAttribute>* attributes,
                    std::string* error) {
  std::vector<std::string> names;
  int code = platform::ListUserAttributes(file, &names);
  if (code != platform::kOk) {
    *error = Problem("cannot list the attributes of", file, code);
    return false;
  }
  for (const std::string& name : names) {
    HeldAttribute attribute{name, std::string()};
    code = platform::GetAttribute(file, name, &attribute.value);
    // An attribute that was listed but is gone by the time it is read is skipped, not treated as
    // an error.
    if (code == platform::kErrorNoSuchAttribute) continue;  // removed meanwhile
    if (code != platform::kOk) {
      *error = Problem("cannot read the attribute " + name + " of", file, code);
      return false;
    }
    attributes->push_back(std::move(attribute));
  }
  return true;
}

}  // namespace

std::string EncodeEaHold(const std::vector<HeldAttribute>& attributes) {
  std::string out(fmt::kMagic);
  // For example, one attribute "user.x" with the value "ab" adds 2 + 6 + 4 + 2 = 14 bytes after
  // the count.
  PutFixed32(&out, static_cast<uint32_t>(attributes.size()));
  for (const HeldAttribute& attribute : attributes) {
    PutFixed16(&out, static_cast<uint16_t>(attribute.name.size()));
    out += attribute.name;
    PutFixed32(&out, static_cast<uint32_t>(attribute.value.size()));
    out += attribute.value;
  }
  return out;
}

bool DecodeEaHold(std::string_view bytes, std::vector<HeldAttribute>* attributes,
                  std::string* error) {
  // Cleared first so that only this file's attributes come back, and cleared again by refuse so
  // that a failure never returns part of a list.
  attributes->clear();
  auto refuse = [&](const std::string& why) {
    attributes->clear();
    *error = why;
    return false;
  };
  HoldReader reader(bytes);
  std::string_view magic;
  if (!reader.Bytes(fmt::kMagicSize, &magic) || magic != fmt::kMagic) {
    return refuse("not an attribute hold file (bad magic)");
  }
  uint32_t count = 0;
  if (!reader.Fixed32(&count)) return refuse("truncated header");
  // Every record takes at least kMinRecordSize (12) bytes, so with 30 bytes left a count above 2
  // cannot fit; this rejects a huge count before any looping or allocation.
  if (count > reader.left() / fmt::kMinRecordSize) {
    return refuse("attribute count " + std::to_string(count) + " past the end of the file");
  }
  // The views point into `bytes`, which lives for the whole call.
  std::set<std::string_view> seen;
  for (uint32_t i = 0; i < count; ++i) {
    std::string where = "attribute " + std::to_string(i + 1) + ": ";
    uint32_t name_length = 0;
    uint32_t value_length = 0;
    std::string_view name;
    std::string_view value;
    if (!reader.Fixed16(&name_length) || !reader.Bytes(name_length, &name)) {
      return refuse(where + "name past the end of the file");
    }
    if (!platform::IsUserAttributeName(name)) return refuse(where + "not a user attribute name");
    if (!seen.insert(name).second) return refuse(where + "name held twice");
    if (!reader.Fixed32(&value_length)) {
      return refuse(where + "value length past the end of the file");
    }
    // The limit is checked before Bytes, so an oversized length is reported as too long rather
    // than as running past the end.
    if (value_length > fmt::kMaxValueLength) return refuse(where + "value too long");
    if (!reader.Bytes(value_length, &value))
      return refuse(where + "value past the end of the file");
    attributes->push_back(HeldAttribute{std::string(name), std::string(value)});
  }
  if (reader.left() != 0) return refuse("bytes after the last attribute");
  return true;
}

bool SplitAttributes(const std::string& file, const std::string& hold, std::string* error) {
  std::vector<HeldAttribute> attributes;
  if (!ReadAttributes(file, &attributes, error)) return false;
  // The attributes stay on the file until the hold file is fully written, so a failed write loses
  // nothing.
  int code = WriteWholeFile(hold, EncodeEaHold(attributes));
  if (code != platform::kOk) {
    *error = Problem("cannot write the hold file", hold, code);
    return false;
  }
  for (size_t i = 0; i < attributes.size(); ++i) {
    code = platform::RemoveAttribute(file, attributes[i].name);
    // An attribute that has already vanished counts as removed.
    if (code == platform::kOk || code == platform::kErrorNoSuchAttribute) continue;
    *error = Problem("cannot remove the attribute " + attributes[i].name + " of", file, code);
    // Only the attributes removed before the failing one are set back; each restore failure is
    // appended after the first error and names the hold file that still has the value.
    for (size_t j = 0; j < i; ++j) {
      int restore = platform::SetAttribute(file, attributes[j].name, attributes[j].value);
      if (restore != platform::kOk) {
        *error += "; could not set " + attributes[j].name + " again (it is in " + hold + ")";
      }
    }
    return false;
  }
  return true;
}

bool JoinAttributes(const std::string& file, const std::string& hold, std::string* error) {
  std::string bytes;
  uint64_t size_on_disk = 0;
  int code = platform::ReadWholeFile(hold, kNoSizeLimit, &bytes, &size_on_disk);
  if (code != platform::kOk) {
    *error = Problem("cannot read the hold file", hold, code);
    return false;
  }
  std::vector<HeldAttribute> attributes;
  std::string why;
  if (!DecodeEaHold(bytes, &attributes, &why)) {
    *error = "the hold file " + hold + " is damaged: " + why;
    return false;
  }
  // This check comes after decoding, so a damaged hold file is reported as damaged even when the
  // target file is missing.
  if (!platform::PathExists(file)) {
    *error = Problem("cannot set attributes on", file, platform::kErrorNotFound);
    return false;
  }
  bool all_set = true;
  for (const HeldAttribute& attribute : attributes) {
    code = platform::SetAttribute(file, attribute.name, attribute.value);
    if (code == platform::kOk) continue;
    // Setting continues after a failure: the first failure gives the full message and later ones
    // only append their names.
    if (all_set) {
      *error = Problem("cannot set the attribute " + attribute.name + " on", file, code);
    } else {
      *error += "; nor " + attribute.name;
    }
    all_set = false;
  }
  return all_set;
}

}  // namespace morvex
