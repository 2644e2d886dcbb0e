// A message area stored as a Squish message base: the data file (".sqd"),
// the index file (".sqi") and the last-read file (".sql"), laid out as
// squish_format.h describes and shared with tossers, editors and BBS software
// running at the same time.
//
// Sharing: the three files are opened without denying anything to others.
// Acquire() takes the one-byte lock at offset 0 of the data file that all
// Squish software uses for mutual exclusion, waiting at most the options'
// lock_timeout_ms, and holds it until the last Release().
//
// A process that dies: every operation writes the base header as its last
// step, and each earlier step leaves files that a reader going by the
// header on disk finds sound (what is not yet counted lies where no counted
// record and no link leads):
//  - a write appends the whole frame past the end of data (or, in a free
//    frame, first unlinks it from the free chain, header included), then
//    writes its index record after the counted ones, links the last message
//    on to it, and writes the header that counts it;
//  - a delete closes up the index (the last record then stands twice),
//    writes the header that no longer counts the message, cuts the index
//    file, links the neighbours past the frame, makes it free at the tail
//    of the free chain, and writes the header that names the new tail;
//  - an attribute change rewrites the message header, then the index hash.
// Open() finds a header that disagrees with the index and frames (what an
// interrupted operation or another writer leaves) from a few records and
// frames, and then repairs the base from its index and frame chain
// (squish_repair.h), reports it once through the options and goes on.
//
// Damage: Open refuses a base whose header cannot be read or whose frame
// header size is not 28, and then writes nothing to it. An operation that
// meets a damaged frame, index record or chain fails with a code (2004-2008
// or a file error) before it writes anything, and a write that fails
// part-way puts back the frame headers and the base header as they were. No
// read allocates more than the data file holds; no chain walk is longer
// than the number of frames the data file can hold.
#ifndef MORVEX_MSGBASE_SQUISH_BASE_H_
#define MORVEX_MSGBASE_SQUISH_BASE_H_

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "msgbase/squish_format.h"
#include "support/shared_file.h"

namespace morvex {

class SquishBase : public MessageBase {
 public:
  // `path` is the base name of the three files, with or without an extension
  // ".SQ?" in any case (AREA, AREA.SQD and area.sqi all name the base AREA).
  // Existing files are found in any case spelling; missing ones are created
  // empty as BasePath() + ".sqd", ".sqi", ".sql". On failure Valid() is false
  // and LastError() holds the file error (kErrorNotFound for an empty path).
  //
  // Read-only (BaseOptions::read_only): the data and index files must exist
  // (kErrorNotFound otherwise) and are opened only for reading; a missing
  // last-read file means nothing is recorded. Acquire() then takes the lock
  // as a shared read lock, which still keeps out every writer that locks; an
  // empty data file reads as a base without messages.
  explicit SquishBase(const std::string& path, const BaseOptions& options = {});
  // The same construction, returning its error: on success *base holds the
  // new base, on failure it is null.
  static BaseError Create(const std::string& path, const BaseOptions& options,
                          std::unique_ptr<MessageBase>* base);
  ~SquishBase() override;

  int32_t Count() override;
  // Fails with kSquishBadIndex (out of range), kSquishMessageBeingWritten
  // (index record with frame offset 0), 2004/2005 (signature, type),
  // kSquishFrameOutOfBounds (offset or lengths outside the data), or a file
  // error. The control area and the text are each read whole and cut at their
  // first NUL.
  using MessageBase::ReadMessage;
  std::unique_ptr<Message> ReadMessage(int32_t index, std::unique_ptr<Message> recycled) override;
  // Deletes the oldest messages (after the SkipCount first ones) while the
  // base holds MaxMessages or more (not when KeepMessagesOnNextWrite asked
  // for this write to keep them), then appends `msg` in the first free frame
  // that is big enough (which keeps its length) or at the end of the data.
  bool WriteMessage(Message& msg) override;
  // Also sets or clears the read bit of the index record's hash when the
  // attribute kAttrRead changes.
  int64_t ChangeAttributes(int32_t index, uint32_t and_mask, uint32_t or_mask) override;
  // The frame joins the tail of the free chain; the index file is cut after
  // the last remaining record. Fails without a code when `index` is out of
  // range. A failure once the header no longer counts the message leaves it
  // deleted (false all the same): at worst its frame's room is lost.
  bool DeleteMessage(int32_t index) override;
  // Binary search of the index file for the last message whose identifier is
  // at most the stored one.
  int32_t GetLastRead(int32_t user_no) override;
  // Stores the identifier of message `index` (0 when `index` is out of
  // range, with kSquishBadIndex); writes nothing when the index record
  // cannot be read.
  bool SetLastRead(int32_t user_no, int32_t index) override;

  // The base name of the three files, without extension.
  const std::string& BasePath() const { return base_path_; }
  // The base header as held in memory while acquired.
  const squish::BaseHeader& Header() const { return header_; }

 protected:
  bool Open() override;
  bool Close() override;

 private:
  // A message as its frame holds it, before the frame is placed: `bytes`
  // leaves kFrameHeaderSize bytes for the frame header, then holds the
  // message header, the control area and the text.
  struct MessageFrame {
    uint32_t message_length = 0;
    uint32_t control_length = 0;
    std::vector<uint8_t> bytes;
  };

  // Frame headers an operation is about to rewrite: each as read and as it
  // is to be written. A deque, so pointers to entries stay valid.
  struct FrameEdit {
    uint32_t offset;
    squish::FrameHeader before;
    squish::FrameHeader after;
  };
  using FrameEdits = std::deque<FrameEdit>;

  // Positioned transfers; on failure last_error_ gets the file's error.
  bool ReadAt(SharedFile& file, uint64_t offset, void* buffer, size_t n);
  bool WriteAt(SharedFile& file, uint64_t offset, const void* buffer, size_t n);
  // Sets the size of `file` (cut or grown with zeros).
  bool CutFile(SharedFile& file, uint64_t size);

  // Whether the header just read agrees with the files at the places an
  // interrupted operation or another writer leaves them out of step: the
  // sizes, the records at both ends of the count and the one after it, and
  // the frames at both ends of the two chains. Reads a few records and
  // frame headers, whatever the base's size.
  bool HeaderAgreesWithFiles(uint64_t data_size, uint64_t index_size);
  bool FreeChainEndsAgree();
  // Sets the base right from its index and frames (squish_repair.h) and
  // reports it through the options once. False with last_error_ when the
  // files cannot be read or written.
  bool Repair();
  // Writes header_ when it differs from the header on disk.
  bool CommitHeader();
  // After a failed operation: header_ becomes `saved` and, when the
  // operation had written its header already, the disk gets it back.
  void PutHeaderBack(const squish::BaseHeader& saved);

  // `n` bytes of the data file at `offset`: from the window read ahead when
  // it holds them, else read into it (at least `n` bytes, `ahead` when the
  // data goes on that far). nullptr on failure. Valid until the next call.
  const uint8_t* DataBytes(uint64_t offset, size_t n, size_t ahead);
  void DropDataWindow();

  // kSquishBadIndex unless 1 <= index <= MessageCount.
  bool CheckIndex(int32_t index);
  // Record `position` (0-based). Records of messages read one after the
  // other come from a small window read ahead; every index write drops it.
  bool ReadIndexRecord(uint32_t position, squish::IndexRecord* record);
  bool WriteIndexRecord(uint32_t position, const squish::IndexRecord& record);
  void DropIndexWindow();
  // Record `position` when the window holds it; no file access.
  bool PeekIndexWindow(uint32_t position, squish::IndexRecord* record) const;
  // The index record of message `index`, refusing frame offset 0.
  bool ReadMessageRecord(int32_t index, squish::IndexRecord* record);

  // Whether a frame header at `offset` with `frame`'s frame length lies
  // inside the data; kSquishFrameOutOfBounds when not.
  bool CheckFrameBounds(uint32_t offset, const squish::FrameHeader& frame);
  // Whether the message header, control area and text of a message frame
  // fit its frame; *used gets the bytes they take.
  bool CheckMessageLengths(const squish::FrameHeader& frame, uint64_t* used);
  // Signature and type of a decoded frame header (2004, 2005).
  bool CheckFrame(const squish::FrameHeader& frame, uint16_t expected_type);
  // Reads and checks the frame header at `offset`.
  bool ReadFrame(uint32_t offset, uint16_t expected_type, squish::FrameHeader* frame);
  bool WriteFrame(uint32_t offset, const squish::FrameHeader& frame);
  // The frame at `offset` as it is to be written, read into `edits` on first
  // use; nullptr when it cannot be read or has another type.
  squish::FrameHeader* EditFrame(FrameEdits& edits, uint32_t offset, uint16_t expected_type);
  // Writes every changed frame of `edits`, noting each in `undo` before its
  // write (the caller puts them back when the operation fails, also the one
  // whose write failed part-way).
  bool CommitFrames(const FrameEdits& edits, FrameEdits* undo);
  // Writes back the `before` headers of `undo`, last first (best effort).
  void UndoFrames(const FrameEdits& undo);
  // The most frames the data can hold: bounds every chain walk.
  uint32_t MaxFrames() const;

  // Moves the counted index records after `position` down by one (the last
  // one stays where it was too).
  bool CloseUpIndex(uint32_t position);
  // Deletes the first message after SkipCount while the limit is reached.
  void ApplyMessageLimit();
  // Encodes `msg` (its kludges and lines as they are) with unique
  // identifier `uid`; false when the frame would not fit the format's
  // 32-bit offsets.
  static bool EncodeMessageFrame(const Message& msg, uint32_t uid, MessageFrame* encoded);
  // Places `encoded` (identifier NextUid, index hash `hash`) as the new last
  // message: the frame taken from the free chain or appended, its frame
  // header filled in and written with the rest, the chain and the index
  // updated. On failure the frames and the header are as they were.
  bool PlaceMessageFrame(MessageFrame& encoded, uint32_t hash);
  // First fit along the free chain: a free frame of at least `needed` bytes
  // whose neighbours can be relinked, its unlinking recorded in `edits`,
  // *before the free frame the walk came from (0: none). 0 when none.
  uint32_t TakeFreeFrame(uint32_t needed, FrameEdits& edits, squish::FrameHeader* taken,
                         uint32_t* before);

  std::string base_path_;
  std::unique_ptr<SharedFile> data_file_;
  std::unique_ptr<SharedFile> index_file_;
  std::unique_ptr<SharedFile> last_read_file_;

  squish::BaseHeader header_;
  // The header bytes as last read or written: Close writes only a changed one.
  std::array<uint8_t, squish::kBaseHeaderSize> header_on_disk_{};
  // Whether the operation under way has written the header.
  bool header_written_ = false;
  // The window over the data file that message frames are read into, reused
  // so that reading needs no new memory per message: buffer_ holds
  // data_window_fill_ bytes of the file from data_window_offset_. Valid only
  // while the lock is held and until the next write of ours to the data
  // file (WriteAt drops it), so it always equals the file.
  std::vector<uint8_t> buffer_;
  uint64_t data_window_offset_ = 0;
  size_t data_window_fill_ = 0;
  // Bytes of the last message frame read: the size of the next first read.
  size_t last_frame_read_ = 0;
  // Index records read ahead (at most a few KB, whatever the base's size),
  // valid only while the lock is held and until the next index write.
  std::vector<uint8_t> index_window_;
  uint32_t index_window_first_ = 0;
  uint32_t last_index_read_ = 0xFFFFFFFF;
};

}  // namespace morvex

#endif  // MORVEX_MSGBASE_SQUISH_BASE_H_
