#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

namespace morvex::platform {

struct Cp850Converter::State {
  iconv_t handle = reinterpret_cast<iconv_t>(-1);
  bool ok() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

Cp850Converter::Cp850Converter(const std::string& charset) : state_(std::make_unique<State>()) {
  state_->handle = iconv_open((charset + "//TRANSLIT").c_str(), "CP850");
  if (!state_->ok()) state_->handle = iconv_open(charset.c_str(), "CP850");
}

Cp850Converter::~Cp850Converter() {
  if (state_->ok()) iconv_close(state_->handle);
}

std::string Cp850Converter::Convert(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  if (!state_->ok()) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  iconv(state_->handle, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[1024];
  while (in_left > 0) {
    char* put = buffer;
    size_t put_left = sizeof buffer;
    const size_t result = iconv(state_->handle, &in, &in_left, &put, &put_left);
    const int error = errno;
    out.append(buffer, static_cast<size_t>(put - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    if (error == E2BIG) continue;
    // A character the target cannot show (or, never in code page 850, an
    // incomplete one): shown as '?', and the conversion goes on after it.
    out += '?';
    ++in;
    --in_left;
  }
  char* put = buffer;
  size_t put_left = sizeof buffer;
  iconv(state_->handle, nullptr, nullptr, &put, &put_left);
  out.append(buffer, static_cast<size_t>(put - buffer));
  return out;
}

}  // namespace morvex::platform
