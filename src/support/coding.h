// Fixed-width numbers in byte buffers, coded byte by byte so that the result
// does not depend on the machine's byte order or on structure packing.
//
// The FidoNet formats (Squish, *.MSG, the message files, LoraBBS records, the
// attribute hold file) store numbers little-endian: least significant byte
// first. The SOUP binary message files store their lengths big-endian: most
// significant byte first.
//
// Every function reads or writes exactly 2 or 4 bytes at the pointer; the
// caller makes sure they are there. Each comes for `uint8_t` buffers and for
// `char` buffers (strings holding file images).
#ifndef MORVEX_SUPPORT_CODING_H_
#define MORVEX_SUPPORT_CODING_H_

#include <cstdint>
#include <string>

namespace morvex {

// --- Little-endian ----------------------------------------------------------

inline void EncodeFixed16(uint8_t* dst, uint16_t value) {
  dst[0] = static_cast<uint8_t>(value);
  dst[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed32(uint8_t* dst, uint32_t value) {
  dst[0] = static_cast<uint8_t>(value);
  dst[1] = static_cast<uint8_t>(value >> 8);
  dst[2] = static_cast<uint8_t>(value >> 16);
  dst[3] = static_cast<uint8_t>(value >> 24);
}

inline uint16_t DecodeFixed16(const uint8_t* src) {
  return static_cast<uint16_t>(uint16_t{src[0]} | (uint16_t{src[1]} << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* src) {
  return uint32_t{src[0]} | (uint32_t{src[1]} << 8) | (uint32_t{src[2]} << 16) |
         (uint32_t{src[3]} << 24);
}

inline void EncodeFixed16(char* dst, uint16_t value) {
  EncodeFixed16(reinterpret_cast<uint8_t*>(dst), value);
}
inline void EncodeFixed32(char* dst, uint32_t value) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(dst), value);
}
inline uint16_t DecodeFixed16(const char* src) {
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(src));
}
inline uint32_t DecodeFixed32(const char* src) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(src));
}

// Appends the 2 or 4 bytes of `value` to *dst.
inline void PutFixed16(std::string* dst, uint16_t value) {
  char bytes[2];
  EncodeFixed16(bytes, value);
  dst->append(bytes, sizeof bytes);
}

inline void PutFixed32(std::string* dst, uint32_t value) {
  char bytes[4];
  EncodeFixed32(bytes, value);
  dst->append(bytes, sizeof bytes);
}

// --- Big-endian -------------------------------------------------------------

inline void EncodeBigEndian32(uint8_t* dst, uint32_t value) {
  dst[0] = static_cast<uint8_t>(value >> 24);
  dst[1] = static_cast<uint8_t>(value >> 16);
  dst[2] = static_cast<uint8_t>(value >> 8);
  dst[3] = static_cast<uint8_t>(value);
}

inline uint32_t DecodeBigEndian32(const uint8_t* src) {
  return (uint32_t{src[0]} << 24) | (uint32_t{src[1]} << 16) | (uint32_t{src[2]} << 8) |
         uint32_t{src[3]};
}

inline void EncodeBigEndian32(char* dst, uint32_t value) {
  EncodeBigEndian32(reinterpret_cast<uint8_t*>(dst), value);
}
inline uint32_t DecodeBigEndian32(const char* src) {
  return DecodeBigEndian32(reinterpret_cast<const uint8_t*>(src));
}

}  // namespace morvex

#endif  // MORVEX_SUPPORT_CODING_H_
