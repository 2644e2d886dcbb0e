// One fuzz input run against a Squish base: shared by the fuzz target
// fuzz/fuzz_squish.cc and the regression test that replays the inputs that
// once found faults.
//
// Input layout: byte 0 holds flags, the rest depends on bit 0:
//  - bit 0 clear ("patch" mode): the rest is a list of 7-byte patches to a
//    good base of four messages with one free frame: selector, offset (u16),
//    value (u32). Selector bit 0 picks the index file (else the data file),
//    bit 1 writes the four bytes (else the low byte only), bit 2 cuts the
//    file at the offset instead.
//  - bit 0 set ("raw" mode): bytes 1-2 give the length of the data file, the
//    data file follows, the rest is the index file.
// Then the base is acquired, every message read, last-read positions looked
// up, and, by flags bits 1-4, a message written, one deleted, attributes
// changed and a last-read position stored; then the base is acquired again
// and read once more. Returns false when an invariant broke: a successful
// write must read back and leave every readable message as it was.
#ifndef MORVEX_TESTS_MSGBASE_SQUISH_FUZZ_HARNESS_H_
#define MORVEX_TESTS_MSGBASE_SQUISH_FUZZ_HARNESS_H_

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/globals.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"

namespace morvex::testing {

namespace squish_fuzz {

// The options the harness opens bases with: no waiting for a lock, and
// Morvex's own program id, so that the good base keeps the bytes the saved
// inputs' patches were made against.
inline const BaseOptions kFuzzBaseOptions{.lock_timeout_ms = 0, .program_id = kProgramId};

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Message FuzzMessage(const std::string& subject, int lines) {
  Message msg;
  msg.from = "Fuzz Sender";
  msg.to = "Fuzz Reader";
  msg.subject = subject;
  msg.date_written = {.day = 1, .month = 2, .year = 2003, .hour = 4, .minute = 5, .second = 6};
  for (int i = 0; i < lines; ++i) msg.lines.push_back("Some text of the message.\r");
  return msg;
}

// The good base the patches apply to: four messages, the second deleted
// (a free frame), last-read records for users 0 and 1.
struct GoodBase {
  std::string data, index, last_read;
};

inline const GoodBase& TheGoodBase(const std::string& dir) {
  static const GoodBase good = [&] {
    std::string path = dir + "/good";
    GoodBase result;
    {
      SquishBase base(path, kFuzzBaseOptions);
      if (!base.Acquire()) std::abort();
      for (int i = 1; i <= 5; ++i) {
        Message msg = FuzzMessage("message " + std::to_string(i), i * 3);
        msg.kludges.push_back("MSGID: 1:2/3 0000000" + std::to_string(i));
        if (!base.WriteMessage(msg)) std::abort();
      }
      base.DeleteMessage(2);
      base.SetLastRead(0, 2);
      base.SetLastRead(1, 4);
      base.Release();
    }
    result.data = ReadWhole(path + ".sqd");
    result.index = ReadWhole(path + ".sqi");
    result.last_read = ReadWhole(path + ".sql");
    return result;
  }();
  return good;
}

inline void ApplyPatches(const uint8_t* p, size_t n, std::string* data, std::string* index) {
  for (; n >= 7; p += 7, n -= 7) {
    std::string& file = (p[0] & 1) ? *index : *data;
    size_t offset = static_cast<size_t>(p[1] | (p[2] << 8));
    if (p[0] & 4) {
      if (offset < file.size()) file.resize(offset);
      continue;
    }
    size_t width = (p[0] & 2) ? 4 : 1;
    if (offset + width > file.size()) continue;
    for (size_t i = 0; i < width; ++i) file[offset + i] = static_cast<char>(p[3 + i]);
  }
}

inline void ReadAll(SquishBase& base) {
  int32_t count = base.Count();
  for (int32_t i = 1; i <= count; ++i) base.ReadMessage(i);
  for (int32_t user = 0; user < 3; ++user) base.GetLastRead(user);
}

}  // namespace squish_fuzz

inline bool RunSquishFuzzInput(const uint8_t* input, size_t size, const std::string& dir) {
  using namespace squish_fuzz;
  if (size < 1) return true;
  const uint8_t flags = input[0];
  std::string data, index, last_read;
  if (flags & 1) {
    if (size < 3) return true;
    size_t data_size = std::min<size_t>(size - 3, input[1] | (input[2] << 8));
    data.assign(reinterpret_cast<const char*>(input + 3), data_size);
    index.assign(reinterpret_cast<const char*>(input + 3 + data_size), size - 3 - data_size);
  } else {
    const GoodBase& good = TheGoodBase(dir);
    data = good.data;
    index = good.index;
    last_read = good.last_read;
    ApplyPatches(input + 1, size - 1, &data, &index);
  }
  std::string path = dir + "/area";
  WriteWhole(path + ".sqd", data);
  WriteWhole(path + ".sqi", index);
  WriteWhole(path + ".sql", last_read);

  {
    SquishBase base(path, kFuzzBaseOptions);
    if (!base.Acquire()) return true;
    ReadAll(base);
    if (flags & 2) {
      // A successful write reads back and leaves every message that could be
      // read before as it was (unless the message limit deleted some).
      const int32_t count = base.Count();
      std::vector<std::unique_ptr<Message>> before;
      for (int32_t i = 1; i <= count; ++i) before.push_back(base.ReadMessage(i));
      Message msg = FuzzMessage("written", 1 + (flags >> 5) * 20);
      if (base.WriteMessage(msg)) {
        auto back = base.ReadMessage(base.Count());
        if (back == nullptr || back->subject != "written" || back->lines != msg.lines) {
          return false;
        }
        if (base.Count() == count + 1) {
          // Read into the message read last, as a scan does.
          std::unique_ptr<Message> now;
          for (int32_t i = 1; i <= count; ++i) {
            if (before[i - 1] == nullptr) continue;
            now = base.ReadMessage(i, std::move(now));
            if (now == nullptr || now->subject != before[i - 1]->subject ||
                now->lines != before[i - 1]->lines || now->kludges != before[i - 1]->kludges) {
              return false;
            }
          }
        }
      }
    }
    if (flags & 4) base.DeleteMessage(1 + (flags >> 6));
    if (flags & 8) base.ChangeAttributes(1 + (flags >> 5), ~0u, kAttrSent | kAttrRead);
    if (flags & 16) base.SetLastRead(flags >> 6, base.Count());
    base.Release();
  }
  SquishBase again(path);
  if (!again.Acquire()) return true;
  ReadAll(again);
  again.Release();
  return true;
}

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_MSGBASE_SQUISH_FUZZ_HARNESS_H_
