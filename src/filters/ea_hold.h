// Moving the user extended attributes of a file into a hold file and back:
// the work of the eautil program, which the uuencoder runs so that a file's
// attributes can travel as a second uuencoded file (see uuencode.h). The
// hold file layout is described in ea_hold_format.h.
#ifndef MORVEX_FILTERS_EA_HOLD_H_
#define MORVEX_FILTERS_EA_HOLD_H_

#include <string>
#include <string_view>
#include <vector>

namespace morvex {

struct HeldAttribute {
  std::string name;  // with its "user." prefix
  std::string value;

  bool operator==(const HeldAttribute&) const = default;
};

// The bytes of a hold file holding `attributes`, in their order. The names
// must be user attribute names and the values at most 64 KiB long.
std::string EncodeEaHold(const std::vector<HeldAttribute>& attributes);

// Reads the bytes of a hold file into *attributes. False, with *error set to
// a short English description and *attributes empty, when the bytes are not
// one complete, valid hold file.
bool DecodeEaHold(std::string_view bytes, std::vector<HeldAttribute>* attributes,
                  std::string* error);

// Moves every user attribute of `file` into the hold file `hold`, created or
// replaced. The attributes are removed from `file` only after the hold file
// has been written, synced and closed without error; when a removal fails,
// those already removed are set again. So on success `file` has no user
// attribute left and `hold` holds them all; on failure (false, *error set)
// `file` keeps its attributes. A file system without user attributes gives
// a hold file without any.
bool SplitAttributes(const std::string& file, const std::string& hold, std::string* error);

// Sets every attribute held in `hold` on `file`, replacing attributes of the
// same name. The hold file is read and checked whole first: when it is not
// valid nothing is changed. False, with *error set, when the hold file
// cannot be read or is not valid, or when some attribute could not be set
// (the others are still set).
bool JoinAttributes(const std::string& file, const std::string& hold, std::string* error);

}  // namespace morvex

#endif  // MORVEX_FILTERS_EA_HOLD_H_
