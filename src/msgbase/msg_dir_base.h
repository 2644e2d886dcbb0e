// A message area stored as a directory of FTS-0001 message files, one file
// per message named after its number ("1.msg", "2.msg", ...), with a
// LastRead file of per-user pointers (layouts in msg_format.h).
//
// While acquired the base keeps only the sorted list of the message numbers
// present; index i (1-based) is the i-th smallest. The list is read once by
// Open and follows this object's own writes and deletions, not other
// programs' changes, except that a new message never takes a name that exists
// by then.
//
// Sharing: no lock on the directory. A new message file is created
// exclusively, so a file another program wrote meanwhile is never
// overwritten; the LastRead file is held open exclusively for one read or
// write.
#ifndef MORVEX_MSGBASE_MSG_DIR_BASE_H_
#define MORVEX_MSGBASE_MSG_DIR_BASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"
#include "support/collection.h"

namespace morvex {

class SharedFile;

// The number a message file name ("17.msg", "17.MSG") stands for: the name
// without its extension, written as a plain decimal number (no sign, blank or
// leading zero) within 32 bits. False for any other name; the base passes
// such files over.
bool MessageFileNumber(std::string_view name, int32_t* number);

// Opens the LastRead file of `directory` (spelt with a trailing '/')
// exclusively, created empty when missing, or only for reading when
// `read_only`, waiting at most `wait_ms` while another program holds it. On
// failure the file is not open and its error() holds the code (a sharing
// violation when it stayed held).
std::unique_ptr<SharedFile> OpenMsgDirLastRead(const std::string& directory, bool read_only,
                                               int wait_ms);

class MsgDirBase : public MessageBase {
 public:
  // `path` names the directory, found without regard to case. When it is
  // not an existing directory, Valid() is false and LastError() kMsgDirMissing.
  // Read-only (BaseOptions::read_only): the LastRead file is only read, and
  // a missing one means nothing is recorded.
  explicit MsgDirBase(const std::string& path, const BaseOptions& options = {});
  // The same construction, returning its error: on success *base holds the
  // new base, on failure it is null.
  static BaseError Create(const std::string& path, const BaseOptions& options,
                          std::unique_ptr<MessageBase>* base);
  ~MsgDirBase() override;

  int32_t Count() override;
  // nullptr with LastError: kMsgDirBadIndex for an index out of range, the
  // system code when the file cannot be opened or read, kMsgFileTooBig for
  // a file above msg_format::kMaxFileSize, kMsgFileTooShort for a file
  // shorter than its header, kEndOfFile for one that shrank while being
  // read.
  using MessageBase::ReadMessage;
  std::unique_ptr<Message> ReadMessage(int32_t index, std::unique_ptr<Message> recycled) override;
  // Creates "N.msg" for the next free number above every number seen since
  // Open (also deleted ones). A message without an arrival date gets the
  // time of this write as its date_arrived. False with the system code when the file
  // cannot be created or written; a partly written file is removed.
  bool WriteMessage(Message& msg) override;
  // Works on the 16-bit attribute word; bits above it are dropped.
  int64_t ChangeAttributes(int32_t index, uint32_t and_mask, uint32_t or_mask) override;
  bool DeleteMessage(int32_t index) override;
  // The stored number's index; when that message is gone, the index of the
  // largest number below it (0 when there is none). -1 when the LastRead
  // file cannot be opened (held by another program for more than a second,
  // or refused) or read.
  int32_t GetLastRead(int32_t user_no) override;
  // Stores the number of the message at `index` (0 for an index outside the
  // base) as the user's record. False with kMsgNumberTooBig for a number
  // above 65535, which the record cannot hold.
  bool SetLastRead(int32_t user_no, int32_t index) override;
  // The position of the last message numbered 65535 or below.
  int32_t LastRecordablePosition() override;
  // The number of the message file at `index`; 0 for an index outside the
  // base.
  int64_t MessageNumber(int32_t index) override;

  // The directory, as spelt on disk, with a trailing '/'.
  const std::string& directory() const { return directory_; }

 protected:
  bool Open() override;
  bool Close() override;

 private:
  // The file of message number `number`.
  std::string MessagePath(int32_t number) const;
  // Writes a message file and gives it the next free number (*number):
  // through a temporary file renamed to its number, or, where the file
  // system cannot rename without replacing (the first answers
  // kRenameUnsupported), straight into it. kOk or an error code; nothing is
  // left behind on an error.
  static constexpr int kRenameUnsupported = -2;
  template <typename Claim>
  int ClaimNextNumber(Claim claim, int32_t* number);
  int WriteThroughTemporaryFile(const std::string& image, int32_t* number);
  int WriteInPlace(const std::string& image, int32_t* number);
  // True for 1..Count(); sets LastError kMsgDirBadIndex otherwise.
  bool CheckIndex(int32_t index);
  int32_t NumberAt(int32_t index) const { return numbers_->At(index - 1); }

  std::string directory_;
  std::unique_ptr<NumberCollection> numbers_;  // present while open
  // The largest number seen since Open, deleted ones included: new messages
  // are numbered above it.
  int32_t highest_number_ = 0;
  // The directory's names are kept for the creates (see WriteMessage).
  bool names_kept_ = false;
  // The bytes of the last message file read, kept so that reading needs no
  // new memory per message.
  std::string read_buffer_;
};

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MSG_DIR_BASE_H_
