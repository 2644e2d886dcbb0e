/*
 * Wraps an iconv conversion descriptor in CharsetConverter, whose State keeps the iconv type out
 * of the header. The constructor opens the descriptor once, and the destructor closes it only when
 * opening worked. Convert and ConvertLossy both lead into Run, which resets the shift state,
 * converts through a fixed stack buffer and flushes the final shift sequence. Cp850Converter tries
 * a transliterating target first and falls back to the plain character set name when that does not
 * open.
 */
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

namespace morvex::platform {

namespace {

// iconv_open returns (iconv_t)-1 on failure; ok() compares the handle against this value.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

struct CharsetConverter::State {
  iconv_t handle = kNoHandle;
};

CharsetConverter::CharsetConverter(const std::string& from, const std::string& to)
    : state_(std::make_unique<State>()) {
  // iconv_open takes the target first and the source second, the reverse of this constructor's
  // parameters.
  state_->handle = iconv_open(to.c_str(), from.c_str());
}

CharsetConverter::~CharsetConverter() {
  if (ok()) iconv_close(state_->handle);
}

bool CharsetConverter::ok() const { return state_->handle != kNoHandle; }

bool CharsetConverter::Convert(std::string_view text, std::string* out) const {
  out->clear();
  return ok() && Run(text, '\0', out);
}

std::string CharsetConverter::ConvertLossy(std::string_view text, char replacement) const {
  std::string out;
  if (!ok()) {
    out.reserve(text.size());
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : replacement;
    return out;
  }
  Run(text, replacement, &out);
  return out;
}

bool CharsetConverter::Run(std::string_view text, char replacement, std::string* out) const {
  // Reserves one and a half times the input on top of what *out holds, e.g. 1000 bytes give 1500.
  // The output may still grow past this; the reserve only saves early reallocations.
  out->reserve(out->size() + text.size() + text.size() / 2);
  iconv(state_->handle, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[1024];
  while (in_left > 0) {
    char* put = buffer;
    size_t put_left = sizeof buffer;
    const size_t result = iconv(state_->handle, &in, &in_left, &put, &put_left);
    // errno is saved at once, because the append below may change it.
    const int error = errno;
    out->append(buffer, static_cast<size_t>(put - buffer));
    // Success, or E2BIG meaning the 1024-byte buffer filled: the buffer has just been emptied into
    // *out, so the loop calls iconv again from where it stopped.
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    // A byte that is not valid in the source, a character the target cannot
    // hold, or a character the text ends inside.
    if (replacement == '\0') return false;
    *out += replacement;
    // Exactly one input byte is skipped after a failure, so a multibyte character that cannot be
    // converted may yield several replacements.
    ++in;
    --in_left;
  }
  char* put = buffer;
  size_t put_left = sizeof buffer;
  // A call with null input writes any closing shift sequence that a stateful target needs.
  const size_t result = iconv(state_->handle, nullptr, nullptr, &put, &put_left);
  out->append(buffer, static_cast<size_t>(put - buffer));
  return result != static_cast<size_t>(-1);
}

Cp850Converter::Cp850Converter(const std::string& charset)
    : converter_(std::make_unique<CharsetConverter>("CP850", charset + "//TRANSLIT")) {
  // When the name with //TRANSLIT does not open, the plain name is tried. If that fails too,
  // ConvertLossy keeps only ASCII.
  if (!converter_->ok()) converter_ = std::make_unique<CharsetConverter>("CP850", charset);
}

Cp850Converter::~Cp850Converter() = default;

std::string Cp850Converter::Convert(std::string_view text) const {
  return converter_->ConvertLossy(text);
}

}  // namespace morvex::platform
