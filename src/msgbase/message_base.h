// The message base interface: every stage reads and writes messages through
// it, whatever the format on disk (a Squish base or a *.MSG directory).
//
// Messages are addressed by their 1-based position in the base (1 to
// Count()); positions close up when a message is deleted. Operations never
// stop the program: they return -1, nullptr or false and leave the reason in
// LastError() (see base_error.h).
//
// Life: constructed (Valid() tells whether the files or directory were found
// or created, LastError() why not; the classes' Create returns that error; no
// lock is held) -> Acquire() (the first one calls Open(); a
// Squish base then holds its lock until the matching Release()) -> the
// operations -> Release() (the last one calls Close(); a Squish base writes
// its header back) -> destroyed.
//
// A base made with BaseOptions::read_only opens its files read-only, creates
// nothing and writes nothing, not even on Release(): every operation that
// would change the base fails with BaseError::kReadOnly. Viewers and checks use
// it on bases other programs are writing.
//
// Every derived class must call ReleaseAll() in its own destructor: the base
// destructor cannot reach the derived Close().
#ifndef MORVEX_MSGBASE_MESSAGE_BASE_H_
#define MORVEX_MSGBASE_MESSAGE_BASE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "msgbase/base_error.h"
#include "msgbase/message.h"

namespace morvex {

// What a base takes from the run's settings, handed in when it is made.
struct BaseOptions {
  // How long Acquire waits for the lock of a Squish base, in milliseconds
  // (LOCKTIMEOUT, whose default this is); 0 tries once.
  int32_t lock_timeout_ms = 10000;
  // The PID kludge WriteMessage gives a message that has none (the
  // program's id); empty: none.
  std::string program_id;
  // Where a base tells what it found wrong and set right on its own (a
  // Squish base repaired when it is opened): one whole text that names the
  // base. Empty: nobody is told.
  std::function<void(const std::string& text)> report = nullptr;
  // Only to read: the files are opened read-only and must exist, nothing is
  // created or written, and every change fails with BaseError::kReadOnly.
  bool read_only = false;
};

class MessageBase {
 public:
  explicit MessageBase(const BaseOptions& options);
  virtual ~MessageBase();
  MessageBase(const MessageBase&) = delete;
  MessageBase& operator=(const MessageBase&) = delete;

  // Number of messages; -1 when not open.
  virtual int32_t Count() = 0;
  // A new message read from position `index`, address kludges applied;
  // nullptr on any failure.
  std::unique_ptr<Message> ReadMessage(int32_t index) { return ReadMessage(index, nullptr); }
  // The same read into `recycled`, a message read before and no longer
  // needed (or nullptr), whose memory then serves again: a scan that reads
  // message after message needs no new memory for each.
  virtual std::unique_ptr<Message> ReadMessage(int32_t index,
                                               std::unique_ptr<Message> recycled) = 0;
  // Appends `msg` as the new last message. Calls msg.PrepareKludges() first
  // (with the options' program id), so the caller's object gains the
  // kludges it lacked. A Squish base with a message limit may delete its
  // oldest messages first, shifting positions, unless
  // KeepMessagesOnNextWrite() was called.
  virtual bool WriteMessage(Message& msg) = 0;
  // Stores (A & and_mask) | or_mask when that differs from the attributes A
  // and returns A; -1 on a failure before A was read.
  virtual int64_t ChangeAttributes(int32_t index, uint32_t and_mask, uint32_t or_mask) = 0;
  // Removes the message; later messages move down one position.
  virtual bool DeleteMessage(int32_t index) = 0;
  // Position of the last message user `user_no` has read; 0 when nothing is
  // recorded or it cannot be placed; -1, with LastError, when the record
  // cannot be read (the base not open, the file held by another program or
  // unreadable).
  virtual int32_t GetLastRead(int32_t user_no) = 0;
  virtual bool SetLastRead(int32_t user_no, int32_t index) = 0;
  // The highest position whose message SetLastRead can record: Count() in a
  // base without such a limit (the default); -1 when not open.
  virtual int32_t LastRecordablePosition() { return Count(); }

  // The number a sysop knows the message at `index` by, for reports: its
  // position (the default), or what the format numbers it with.
  virtual int64_t MessageNumber(int32_t index) { return index; }

  // The next WriteMessage, and only that one, deletes no message to keep the
  // base within its message limit: the positions of the messages present
  // stay as they are (a scan walking them writes replies into the same
  // base). The write after it applies the limit again.
  void KeepMessagesOnNextWrite() { keep_messages_once_ = true; }

  // Counted opening: the first Acquire calls Open, the last Release Close.
  bool Acquire();
  void Release();
  void ReleaseAll();

  BaseError LastError() const { return last_error_; }
  bool Valid() const { return valid_; }
  int32_t OpenCount() const { return open_count_; }
  bool ReadOnly() const { return options_.read_only; }

 protected:
  // The Create of a derived class: a new `Derived` on `path` into *base, or
  // the error of its construction with *base null.
  template <typename Derived>
  static BaseError CreateBase(const std::string& path, const BaseOptions& options,
                              std::unique_ptr<MessageBase>* base) {
    auto created = std::make_unique<Derived>(path, options);
    base->reset();
    if (!created->Valid()) return created->LastError();
    *base = std::move(created);
    return BaseError();
  }

  virtual bool Open() = 0;
  virtual bool Close() = 0;

  // True when acquired and valid; sets LastError to success, or to kNotOpen.
  bool CheckOpen();
  // CheckOpen for an operation that changes the base: also false, with
  // LastError kReadOnly, when the base was opened read-only.
  bool CheckWritable();
  // Whether this write may delete messages for the message limit; clears
  // the request of KeepMessagesOnNextWrite. Every WriteMessage calls it
  // first, whether it goes on to write or not.
  bool TakeMessageLimitTurn() {
    const bool apply = !keep_messages_once_;
    keep_messages_once_ = false;
    return apply;
  }

  const BaseOptions options_;
  BaseError last_error_;
  bool valid_ = false;
  int32_t open_count_ = 0;

 private:
  bool keep_messages_once_ = false;
};

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_BASE_H_
