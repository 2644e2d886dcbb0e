/*
 * Checks how ReadLoraConfig turns a LoraBBS installation into area and file area definitions. The
 * helpers build the binary files byte by byte. BoardRecord and FileAreaRecord lay out fixed-size
 * records at fixed offsets, ConfigDat lays out Config.Dat with its system path and address table,
 * and Install writes all three into the directory lora. Read runs the reader on that directory,
 * and each test checks the exit code, err() and the lists. The system path stored in Config.Dat,
 * not the directory passed in, locates SysMsg.Dat and SysFile.Dat.
 */
#include "areas/lora_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/message_catalog.h"
#include "files/file_list.h"
#include "msgbase/message_address.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

using testing::AreasTest;

// The result of ParseAddress is ignored; the tests pass only well-formed addresses.
FidoAddress Address(const char* text) {
  FidoAddress address;
  ParseAddress(text, &address);
  return address;
}

// Fixtures built from the offsets of the LoraBBS structures.
void PutText(std::string* record, std::size_t offset, const std::string& text) {
  // Overwrites exactly text.size() bytes and writes no terminator, so the record keeps its length.
  // A text shorter than its field is ended by the zero fill, while a longer one spills into the
  // next field.
  record->replace(offset, text.size(), text);
}
// Stores a 16-bit value low byte first: 5 becomes the bytes 0x05 0x00, and 0x1234 becomes 0x34
// 0x12.
void PutWord(std::string* record, std::size_t offset, uint16_t value) {
  (*record)[offset] = static_cast<char>(value & 0xFF);
  (*record)[offset + 1] = static_cast<char>(value >> 8);
}

// alias picks an entry of the Config.Dat address table. The tests expect a board with a nonzero
// pip, hudson or gold to be skipped unless its Squish flag is set.
struct Board {
  std::string name;
  std::string path;
  std::string tag;
  uint8_t flags = 0;  // 1 echomail, 2 netmail, 64 Squish
  std::string origin;
  uint8_t alias = 0;
  uint16_t pip = 0;
  uint8_t hudson = 0;
  uint16_t gold = 0;
};

Board MakeBoard(std::string name, std::string path, std::string tag, uint8_t flags,
                std::string origin = "", uint8_t alias = 0, uint16_t pip = 0, uint8_t hudson = 0,
                uint16_t gold = 0) {
  return Board{std::move(name),
               std::move(path),
               std::move(tag),
               flags,
               std::move(origin),
               alias,
               pip,
               hudson,
               gold};
}

// The record is 512 zero bytes: name at 0, path at 72, origin at 112, flags at 168, tag at 171,
// the pip word at 203, the hudson byte at 205, the alias byte at 216 and the gold word at 483. The
// offsets fix the field widths, e.g. the path spans bytes 72 to 111, 40 bytes.
std::string BoardRecord(const Board& board) {
  std::string record(512, '\0');
  PutText(&record, 0, board.name);
  PutText(&record, 72, board.path);
  PutText(&record, 112, board.origin);
  record[168] = static_cast<char>(board.flags);
  PutText(&record, 171, board.tag);
  PutWord(&record, 203, board.pip);
  record[205] = static_cast<char>(board.hudson);
  record[216] = static_cast<char>(board.alias);
  PutWord(&record, 483, board.gold);
  return record;
}

struct FileRecord {
  std::string name;
  std::string path;
  std::string list;
  std::string tag;
};

// The record is 640 zero bytes: name at 0, path at 112, taking the 40 bytes up to the list field
// at 152, and the tag at 235.
std::string FileAreaRecord(const FileRecord& area) {
  std::string record(640, '\0');
  PutText(&record, 0, area.name);
  PutText(&record, 72, "FILE\\NEWUP\\");  // the upload path, not read
  PutText(&record, 112, area.path);
  PutText(&record, 152, area.list);
  PutText(&record, 235, area.tag);
  return record;
}

// A Config.Dat of LoraBBS 2.41's size with the system path and the given
// entries of the address table at 3077.
std::string ConfigDat(const std::string& system_path,
                      const std::vector<std::pair<int, FidoAddress>>& addresses = {}) {
  // The word 5 sits at offset 0 and the system path starts at offset 2. Each given address goes at
  // 3077 + 14 * index as the words zone, net, node and point; index 3 lands at 3077 + 42 = 3119.
  // Entries not given stay all zero.
  std::string config(9592, '\0');
  PutWord(&config, 0, 5);
  PutText(&config, 2, system_path);
  for (const auto& [index, address] : addresses) {
    const std::size_t at = 3077 + 14 * static_cast<std::size_t>(index);
    PutWord(&config, at, address.zone);
    PutWord(&config, at + 2, address.net);
    PutWord(&config, at + 4, address.node);
    PutWord(&config, at + 6, address.point);
  }
  return config;
}

class LoraConfigTest : public AreasTest {
 protected:
  // Boards without an address entry of their own complete their origin with this main address.
  LoraConfigTest() { g.settings.main_address = Address("2:123/4"); }

  // Writes the three files into the directory "lora" of the current
  // directory, the system path.
  void Install(const std::string& config, const std::vector<Board>& boards,
               const std::vector<FileRecord>& file_areas, const std::string& extra_board = "",
               const std::string& extra_file_area = "") {
    std::string sysmsg;
    for (const Board& board : boards) sysmsg += BoardRecord(board);
    std::string sysfile;
    for (const FileRecord& area : file_areas) sysfile += FileAreaRecord(area);
    dir().Write("lora/Config.Dat", config);
    dir().Write("lora/SysMsg.Dat", sysmsg + extra_board);
    dir().Write("lora/SysFile.Dat", sysfile + extra_file_area);
  }
  // The system path, relative: the fields are only 40 characters wide.
  std::string System() const { return "lora/"; }
  // The directory is passed without a trailing slash; the missing-file report below shows the
  // reader joining it to Config.Dat with a /.
  int Read() {
    return Run([this] { ReadLoraConfig(Path("lora")); });
  }
  // The heading of a record report: the record prefix message with the relative system path and
  // file name, then the record number counted from 1.
  std::string BoardAt(int record) const {
    return MessageText(kMsgFileRecordPrefix, System() + "SysMsg.Dat") + IntToStr(record);
  }
  std::string FileAreaAt(int record) const {
    return MessageText(kMsgFileRecordPrefix, System() + "SysFile.Dat") + IntToStr(record);
  }
};

TEST_F(LoraConfigTest, TheStockInstallation) {
  // The boards and file areas LoraBBS ships with: a netmail board and a
  // personal mail board without echo tag, a Hudson board, two Squish boards;
  // two file areas without tag, two with a blank-padded tag. The address
  // table at 3077 is all zero.
  Install(ConfigDat(System()),
          {MakeBoard("Netmail", "MSG\\NET\\", "", 0x0A),
           MakeBoard("SysOp's Personal Mail", "MSG\\SYSOP\\", "", 0x01),
           MakeBoard("General messages", "", "GENERAL", 0x01, "", 0, 0, 1),
           MakeBoard("Lora Support Conference", "MSG\\LORA", "LORA", 0x41),
           MakeBoard("Lora Beta Release Support Conference", "MSG\\BETALORA", "BETALORA", 0x41)},
          {{"New uploads", "FILE\\UNCHECK\\", "", ""},
           {"General Utilities", "FILE\\UTIL\\", "", ""},
           {"Lora Distribution Network", "FILE\\LORA\\", "", "LORA        "},
           {"Lora/2 Distribution Network", "FILE\\LORA_OS2\\", "", "LORA-OS2    "}});
  g.config_location = "Before";
  EXPECT_EQ(Read(), 0) << err();
  EXPECT_EQ(err(), "");
  EXPECT_EQ(g.config_location, "Before");
  // The netmail and personal boards have no tag and the Hudson board is skipped. Only the two
  // boards with flags 0x41 (echo 0x01 plus Squish 0x40) remain, listed in tag order.
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"BETALORA", "LORA"}));
  const Area* lora = FindArea("LORA");
  EXPECT_EQ(lora->description, "Lora Support Conference");
  EXPECT_EQ(lora->kind, AreaKind::kEcho);
  EXPECT_EQ(lora->format, BaseType::kSquish);
  // A relative path is joined onto g.program_dir as text, its backslashes kept.
  EXPECT_EQ(lora->path, g.program_dir + "MSG\\LORA");  // relative: in ProgramDir
  EXPECT_FALSE(lora->has_address);  // an all-zero entry: the main address
  EXPECT_EQ(FileAreaTags(), (std::vector<std::string>{"LORA", "LORA-OS2"}));
  const FileArea* files = FindFileArea("LORA");
  EXPECT_EQ(files->description, "Lora Distribution Network");
  // With the list field empty, the list is the path plus /Files.BBS. The path gets a trailing /
  // even after its backslash, tags are trimmed of their blank padding, and untagged file areas are
  // dropped.
  EXPECT_EQ(files->list_name, g.program_dir + "FILE\\LORA\\/Files.BBS");
  EXPECT_EQ(files->path, g.program_dir + "FILE\\LORA\\/");
}

TEST_F(LoraConfigTest, BoardsBecomeAreaDefinitions) {
  // Alias 3 takes 1:2/3.4 and alias 0 takes 2:5/6. Alias 76 takes 3:4/5, stored at 3077 + 14 * 76
  // = 4141, while aliases 77 and 255 give no address.
  Install(
      ConfigDat(System(), {{0, Address("2:5/6")}, {3, Address("1:2/3.4")}, {76, Address("3:4/5")}}),
      {MakeBoard("Net \"mail\"", "/msg/net", "NETMAIL", 0x02, "", 3),
       MakeBoard("Echo", "/msg/echo", "ECHO", 0x01, "My \"BBS\"", 0),
       MakeBoard("Local", "/msg/local", " LOCAL ", 0x00, "", 76),
       MakeBoard("Far", "/msg/far", "FAR", 0x41, "", 77),  // beyond the bytes read
       MakeBoard("Last", "/msg/last", "LAST", 0x01, "", 255),
       MakeBoard("Pip", "/msg/pip", "PIP", 0x01, "", 0, 1),
       MakeBoard("Gold", "/msg/gold", "GOLD", 0x01, "", 0, 0, 0, 7),
       MakeBoard("Squish wins", "/msg/sq", "SQ", 0x41, "", 0, 1, 1, 1),
       MakeBoard("No path", "", "NOPATH", 0x01)},
      {});
  EXPECT_EQ(Read(), 0) << err();
  EXPECT_EQ(err(), "");
  // NOPATH is dropped for its empty path, and PIP and GOLD for a nonzero pip or gold number. SQ
  // has all three set and stays with its Squish flag, and the tag " LOCAL " comes out trimmed.
  EXPECT_EQ(AreaTags(),
            (std::vector<std::string>{"ECHO", "FAR", "LAST", "LOCAL", "NETMAIL", "SQ"}));
  const Area* net = FindArea("NETMAIL");
  EXPECT_EQ(net->kind, AreaKind::kNet);
  EXPECT_EQ(net->format, BaseType::kFts1);
  // Double quotes in the name become apostrophes; flags 0x02 give a net area in kFts1 format.
  EXPECT_EQ(net->description, "Net 'mail'");
  EXPECT_TRUE(net->has_address);
  EXPECT_EQ(net->address, Address("1:2/3.4"));
  const Area* echo = FindArea("ECHO");
  EXPECT_EQ(echo->address, Address("2:5/6"));
  // The origin is the board's origin text, quotes turned into apostrophes, followed by the board's
  // address in parentheses.
  EXPECT_EQ(echo->origin, "My 'BBS' (2:5/6)");
  EXPECT_EQ(FindArea("LOCAL")->kind, AreaKind::kLocal);
  EXPECT_EQ(FindArea("LOCAL")->address, Address("3:4/5"));
  EXPECT_FALSE(FindArea("FAR")->has_address);
  EXPECT_FALSE(FindArea("LAST")->has_address);
  EXPECT_EQ(FindArea("SQ")->format, BaseType::kSquish);
}

TEST_F(LoraConfigTest, AHudsonBoardIsSkippedAndADuplicateReported) {
  DefineArea("AREA LORA \"Mine\" FE /msg/mine");
  Install(ConfigDat(System()),
          {MakeBoard("General", "", "GENERAL", 0x01, "", 0, 0, 1),
           MakeBoard("Lora", "/msg/lora", "lora", 0x41),
           MakeBoard("Files", "/msg/files", "FILES", 0x41)},
          {{"Utilities", "/srv/util", "", "UTIL"}, {"Again", "/srv/again", "", "util"}});
  EXPECT_EQ(Read(), 0);
  // The lora board is record 2 of SysMsg.Dat and clashes, case aside, with the LORA defined first.
  // The second file area repeats UTIL in lower case and gets its own message. Neither report ends
  // the run.
  EXPECT_EQ(err(), Report(BoardAt(2), MessageText(kMsgAreaDefinedTwice, "lora")) +
                       Report(FileAreaAt(2), MessageText(kMsgFileAreaEntryIgnored, "util")));
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"FILES", "LORA"}));
  EXPECT_EQ(FindArea("LORA")->path, "/msg/mine");
  // The first file area stays, its path given a trailing slash.
  EXPECT_EQ(FindFileArea("UTIL")->path, "/srv/util/");
}

TEST_F(LoraConfigTest, FileAreas) {
  dir().Write("util/FILES.BBS", "A.ZIP An archive\n");
  Install(ConfigDat(System()), {},
          {{"Utilities", "util", "", "UTIL"},
           {"Games \"and\" more", "/srv/games/", "/srv/lists/games.lst", " GAMES "},
           {"Blank tag", "/srv/blank", "", "            "},
           {"No path", "", "", "NOPATH"}});
  EXPECT_EQ(Read(), 0) << err();
  EXPECT_EQ(err(), "");
  EXPECT_EQ(FileAreaTags(), (std::vector<std::string>{"GAMES", "UTIL"}));
  const FileArea* util = FindFileArea("UTIL");
  // The relative path util becomes g.program_dir + util/, and with the list field empty the list
  // is Files.BBS there.
  EXPECT_EQ(util->list_name, g.program_dir + "util/Files.BBS");
  EXPECT_EQ(util->path, g.program_dir + "util/");
  EXPECT_EQ(util->description, "Utilities");
  ASSERT_NE(util->list, nullptr);
  EXPECT_EQ(util->list->Count(), 1);  // Files.BBS found as FILES.BBS
  const FileArea* games = FindFileArea("GAMES");
  // A list field that is given is used as it stands. A path already ending in / gets no second
  // one, and the blank-tag and no-path areas are dropped.
  EXPECT_EQ(games->list_name, "/srv/lists/games.lst");
  EXPECT_EQ(games->path, "/srv/games/");
  EXPECT_EQ(games->description, "Games 'and' more");
}

TEST_F(LoraConfigTest, DamagedFiles) {
  // Unterminated texts end with their fields; a last record cut short is
  // ignored; so is a Config.Dat too short for the address table.
  Board full;
  full.name = std::string(72, 'N');    // runs into the path field
  full.path = std::string(40, 'p');    // runs into the origin field
  full.origin = std::string(56, 'o');  // runs into the flags
  full.tag = std::string(32, 'T');     // runs into the Pip number
  full.flags = 0x41;
  full.alias = 1;
  std::string cut = BoardRecord(MakeBoard("Cut", "/msg/cut", "CUT", 0x01)).substr(0, 300);
  std::string cut_file = FileAreaRecord({"Cut", "/srv/cut", "", "CUT"}).substr(0, 639);
  // Config.Dat is cut to 3090 bytes, so table entry 1, at 3077 + 14 = 3091, starts past its end.
  Install(
      ConfigDat(System(), {{1, Address("2:5/6")}}).substr(0, 3090), {full},
      {{std::string(70, 'n'), std::string(40, 'd'), std::string(50, 'l'), std::string(13, 't')}},
      cut, cut_file);
  EXPECT_EQ(Read(), 0) << err();
  EXPECT_EQ(err(), "");
  ASSERT_EQ(AreaTags(), std::vector<std::string>{std::string(32, 'T')});
  const Area* area = g.area_list->At(0);
  EXPECT_EQ(area->path, g.program_dir + std::string(40, 'p'));
  // The 72-character name is read as 70 characters, while the path, origin and tag, each filling
  // its whole field, are read whole.
  EXPECT_EQ(area->description, std::string(70, 'N'));
  EXPECT_EQ(area->origin, std::string(56, 'o') + " (2:123/4)");
  EXPECT_FALSE(area->has_address);  // its entry lies beyond the 3090 bytes
  ASSERT_EQ(FileAreaTags(), std::vector<std::string>{std::string(13, 't')});
  // The file area's 50-character list and 13-character tag are also read whole.
  EXPECT_EQ(g.file_area_list->At(0)->list_name, g.program_dir + std::string(50, 'l'));

  // A Config.Dat of one byte: no system path, so the other files are looked
  // for in the current directory.
  FreshLists();
  dir().Write("lora/Config.Dat", "\x05");
  dir().Write("SysMsg.Dat", BoardRecord(MakeBoard("Here", "/msg/here", "HERE", 0x01)));
  // An empty SysFile.Dat is accepted as holding no records.
  dir().Write("SysFile.Dat", "");
  EXPECT_EQ(Read(), 0) << err();
  EXPECT_EQ(AreaTags(), std::vector<std::string>{"HERE"});
}

TEST_F(LoraConfigTest, NamesAreFoundInAnyCase) {
  dir().Write("LORA/config.dat", ConfigDat("lora/"));
  dir().Write("LORA/SYSMSG.DAT", BoardRecord(MakeBoard("Echo", "/msg/echo", "ECHO", 0x01)));
  dir().Write("LORA/sysfile.dat", FileAreaRecord({"Files", "/srv/files", "", "FILES"}));
  // The directory and each file name differ in case from what the reader asks for, yet all three
  // are found; this call passes a trailing slash.
  EXPECT_EQ(Run([this] { ReadLoraConfig(Path("lora/")); }), 0) << err();
  EXPECT_EQ(AreaTags(), std::vector<std::string>{"ECHO"});
  EXPECT_EQ(FileAreaTags(), std::vector<std::string>{"FILES"});
}

TEST_F(LoraConfigTest, MissingFilesAreFatal) {
  const std::string not_found = FormatFileError(platform::kErrorNotFound);
  // The files are opened in the order Config.Dat, SysMsg.Dat, SysFile.Dat, and the first missing
  // one ends the run with exit code 1. Config.Dat is named by its full path, the other two by the
  // system path read from Config.Dat.
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgLoraConfiguration),
                               MessageText(kMsgCannotOpenFile,
                                           Params({not_found, Path("lora/Config.Dat")}))));
  dir().Write("lora/Config.Dat", ConfigDat(System()));
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgLoraMessageBoards),
                               MessageText(kMsgCannotOpenFile,
                                           Params({not_found, System() + "SysMsg.Dat"}))));
  // An empty SysMsg.Dat opens without a report, so the run now stops at SysFile.Dat.
  dir().Write("lora/SysMsg.Dat", "");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgLoraFileAreas),
                               MessageText(kMsgCannotOpenFile,
                                           Params({not_found, System() + "SysFile.Dat"}))));
}

}  // namespace
}  // namespace morvex
