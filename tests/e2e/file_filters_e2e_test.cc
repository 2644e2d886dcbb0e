// The real morvex binary announcing and listing files: new files found
// against the known-files list "Morvex.KF" from one run to the next,
// announcements split at MAXANNPERMSG, list files, SELECT ALL, UPPERCASEFNAMES,
// the INITPTR run, and the known-files list kept safe when it cannot be
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_ids.h"
#include "config/version.h"
#include "e2e/file_services_e2e_util.h"
#include "platform/dos_time.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

constexpr const char kDate[] = "15/06/21";  // kWritten in the default pattern jj/mm/aa
const std::time_t kRewritten = LocalTime(2022, 1, 2, 8, 30, 0);

std::string Bytes(const std::string& date, int size) {
  return date + " - " + EnglishCp850(kMsgSizeBytes, {std::to_string(size)});
}

class FileFiltersE2eTest : public FileServicesE2eTest {
 protected:
  FileFiltersE2eTest() { std::filesystem::create_directories(dir_ / "filenews"); }

  // The configuration: the announcement area FILENEWS, the file areas, then
  // `rest`.
  RunResult Run(const std::string& rest, const std::vector<std::string>& args = {}) {
    dir_.Write("morvex.Cfg", "ENGLISH\nAREA FILENEWS \"File news\" FL " + dir_.path() +
                                 "filenews\n" + areas_ + rest);
    return RunProgramForTest(morvex_, args, options_);
  }

  std::vector<std::unique_ptr<Message>> Announcements() const {
    return ReadMsgArea(dir_ / "filenews");
  }

  std::string Log() const { return dir_.Read("morvex.Log"); }
  std::string KnownFiles() const { return dir_.Read("Morvex.KF"); }

  // The line of a file in Morvex.KF.
  static std::string Known(const std::string& name, uint32_t size, std::time_t written) {
    return std::to_string(static_cast<int32_t>(platform::DosTimeOfUnixTime(written))) + ":" +
           std::to_string(size) + ":" + name + "\n";
  }
};

constexpr const char kAnnounceNew[] =
    "BEGINFILEFILTER News\n"
    "SCAN *\n"
    "SELECT NEW\n"
    "ACTION ANNOUNCE FILENEWS\n"
    "SUBJECT \"New files\"\n"
    "HEADER\n"
    "New on the BBS:\n"
    "ENDTXT\n"
    "FOOTER\n"
    "-- {VersionNumber}\n"
    "ENDTXT\n"
    "ENDFILTER\n";

TEST_F(FileFiltersE2eTest, FirstRunAnnouncesEveryFileTheNextOnlyWhatChanged) {
  FileArea("UPLOADS", "New uploads");
  FileArea("GAMES", "Games");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 20000, "The B program, with a description long enough to wrap");
  AddFile("GAMES", "C.ZIP", 5, "A game");
  AddFile("GAMES", "MISSING.ZIP", -1, "Listed, not there");

  // No Morvex.KF yet: every file present is new; areas in name order.
  RunResult r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->from, kProgramId);
  EXPECT_EQ(messages[0]->to, EnglishCp850(kMsgAddresseeAll));
  EXPECT_EQ(messages[0]->subject, "New files");
  EXPECT_EQ(BodyOf(*messages[0]),
            (std::vector<std::string>{
                "New on the BBS:",
                "> Games (GAMES)",
                "",
                EntryLine("C.ZIP", Bytes(kDate, 5), "A game"),
                "",
                "> New uploads (UPLOADS)",
                "",
                EntryLine("A.ZIP", Bytes(kDate, 1000), "The A program"),
                "",
                EntryLine("B.ZIP", kDate + std::string(" - ") + EnglishCp850(kMsgSizeKb, {"19"}),
                          "The B program, with a description long "),
                std::string(33, ' ') + "enough to wrap",
                "",
                "-- " + MorvexVersion(),
            }));
  EXPECT_EQ(KnownFiles(), Known("A.ZIP", 1000, kWritten) + Known("B.ZIP", 20000, kWritten) +
                              Known("C.ZIP", 5, kWritten) + "0:0:MISSING.ZIP\n");
  EXPECT_TRUE(Contains(Log(), English(kMsgFilesListedNew, {"4", "3"}))) << Log();
  EXPECT_FALSE(Contains(Log(), "TotCnt"));
  for (const std::string& name : NamesIn(dir_.path())) EXPECT_FALSE(name.ends_with(".Tmp")) << name;

  // Nothing changed: no announcement, the list the same.
  const std::string known = KnownFiles();
  r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Announcements().size(), 1u);
  EXPECT_EQ(KnownFiles(), known);
  EXPECT_TRUE(Contains(Log(), English(kMsgFilesListedNew, {"4", "0"}))) << Log();

  // A new size, a new date, and the missing file arrives: those three.
  MakeFile(PathOf("UPLOADS", "B.ZIP"), 20001, kWritten);
  MakeFile(PathOf("GAMES", "C.ZIP"), 5, kRewritten);
  MakeFile(PathOf("GAMES", "MISSING.ZIP"), 7, kWritten);
  r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  messages = Announcements();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1]->subject, "New files");
  EXPECT_EQ(BodyOf(*messages[1]),
            (std::vector<std::string>{
                "New on the BBS:",
                "> Games (GAMES)",
                "",
                EntryLine("C.ZIP", Bytes("02/01/22", 5), "A game"),
                "",
                EntryLine("MISSING.ZIP", Bytes(kDate, 7), "Listed, not there"),
                "",
                "> New uploads (UPLOADS)",
                "",
                EntryLine("B.ZIP", kDate + std::string(" - ") + EnglishCp850(kMsgSizeKb, {"19"}),
                          "The B program, with a description long "),
                std::string(33, ' ') + "enough to wrap",
                "",
                "-- " + MorvexVersion(),
            }));
  EXPECT_EQ(KnownFiles(), Known("A.ZIP", 1000, kWritten) + Known("B.ZIP", 20001, kWritten) +
                              Known("C.ZIP", 5, kRewritten) + Known("MISSING.ZIP", 7, kWritten));
}

TEST_F(FileFiltersE2eTest, SameNameInTwoAreasIsKnownOnceFromTheAreaFirstByName) {
  FileArea("AREA1", "First");
  FileArea("AREA2", "Second");
  AddFile("AREA1", "DUP.ZIP", 100, "First copy");
  AddFile("AREA2", "DUP.ZIP", 200, "Second copy");

  RunResult r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(BodyOf(*messages[0]),
            (std::vector<std::string>{
                "New on the BBS:", "> First (AREA1)", "",
                EntryLine("DUP.ZIP", Bytes(kDate, 100), "First copy"), "", "> Second (AREA2)", "",
                EntryLine("DUP.ZIP", Bytes(kDate, 200), "Second copy"), "", "-- " + MorvexVersion()}));
  EXPECT_EQ(KnownFiles(), Known("DUP.ZIP", 100, kWritten));
  EXPECT_TRUE(Contains(Log(), "TotCnt   =2\n")) << Log();
  EXPECT_TRUE(Contains(Log(), "NewKnown :1\n")) << Log();

  // The copy that differs from the recorded one is new at every run.
  r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  messages = Announcements();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(BodyOf(*messages[1]),
            (std::vector<std::string>{"New on the BBS:", "> Second (AREA2)", "",
                                      EntryLine("DUP.ZIP", Bytes(kDate, 200), "Second copy"), "",
                                      "-- " + MorvexVersion()}));
  EXPECT_EQ(CountOf(Log(), "TotCnt   =2\n"), 2);
}

TEST_F(FileFiltersE2eTest, OneFilePerMessageNumbersTheSubjectsAndRepeatsTheAreaHeading) {
  FileArea("UPLOADS", "New uploads");
  FileArea("GAMES", "Games");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 2000, "The B program");
  AddFile("GAMES", "C.ZIP", 5, "A game");

  RunResult r = Run(std::string("MAXANNPERMSG 1\nDEBUG\n") + kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]->subject, "New files");
  EXPECT_EQ(messages[1]->subject, "New files (2)");
  EXPECT_EQ(messages[2]->subject, "New files (3)");
  EXPECT_EQ(BodyOf(*messages[0]),
            (std::vector<std::string>{"New on the BBS:", "> Games (GAMES)", "",
                                      EntryLine("C.ZIP", Bytes(kDate, 5), "A game"), ""}));
  EXPECT_EQ(
      BodyOf(*messages[1]),
      (std::vector<std::string>{"> New uploads (UPLOADS)", "",
                                EntryLine("A.ZIP", Bytes(kDate, 1000), "The A program"), ""}));
  EXPECT_EQ(BodyOf(*messages[2]),
            (std::vector<std::string>{"> New uploads (UPLOADS)", "",
                                      EntryLine("B.ZIP", Bytes(kDate, 2000), "The B program"), "",
                                      "-- " + MorvexVersion()}));

  // The DEBUG listing of the filter and of the stage.
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, English(kMsgFileFilterTitle, {"News"}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgFileAreasScanned) + "\n")) << log;
  EXPECT_TRUE(Contains(log, "  GAMES\n")) << log;  // the time, a blank, then " GAMES"
  EXPECT_TRUE(Contains(log, English(kMsgHeaderYes) + "\n")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgSelects, {English(kMsgSelectsNewFiles),
                                                  English(kMsgAnnouncedInArea), "FILENEWS"})))
      << log;
  EXPECT_TRUE(Contains(log, English(kMsgFileSenderDefault) + "\n")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgFileSubject, {"New files"}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgKnownFilesCount, {"0"}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgFileArea, {"GAMES"}) + "\n")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgFilterInUse, {"News"}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgNewFilesAmongListed, {"2", "2"}))) << log;
}

TEST_F(FileFiltersE2eTest, AMessageLimitBelowOneCountsAsOne) {
  // Otherwise the first announcement would hold the header and no file.
  FileArea("UPLOADS", "New uploads");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 2000, "The B program");
  RunResult r = Run(std::string("MAXANNPERMSG 0\n") + kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(
      BodyOf(*messages[0]),
      (std::vector<std::string>{"New on the BBS:", "> New uploads (UPLOADS)", "",
                                EntryLine("A.ZIP", Bytes(kDate, 1000), "The A program"), ""}));
  EXPECT_EQ(messages[1]->subject, "New files (2)");
}

TEST_F(FileFiltersE2eTest, ALongSubjectIsCutSoThatTheNumberOfEachMessageStillFits) {
  // The bases store 71 characters of a subject: " (2)" appended to a subject
  // that long would be cut away again, and both messages would look alike.
  FileArea("UPLOADS", "New uploads");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 2000, "The B program");
  const std::string subject = "New files on the Example BBS, announced one by one for every uploader";
  ASSERT_EQ(subject.size(), 69u);
  std::string config = kAnnounceNew;
  config.replace(config.find("New files"), 9, subject);
  RunResult r = Run("MAXANNPERMSG 1\n" + config);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]->subject, subject);
  EXPECT_EQ(messages[1]->subject, subject.substr(0, 67) + " (2)");
}

TEST_F(FileFiltersE2eTest, NoNewFilesPostsNoMessageButTheListFileHoldsHeaderAndFooter) {
  FileArea("UPLOADS", "New uploads");
  AddFile("UPLOADS", "GONE.ZIP", -1, "Not there");
  // Started elsewhere, as from cron: a list file named without a directory
  // goes beside the program all the same.
  std::filesystem::create_directories(dir_ / "elsewhere");
  options_.cwd = dir_ / "elsewhere";
  RunResult r = Run(std::string(kAnnounceNew) +
                    "BEGINFILEFILTER Listing\n"
                    "SCAN UPLOADS\n"
                    "SELECT NEW\n"
                    "ACTION LIST \"new files.txt\"\n"
                    "HEADER\n"
                    "New files of {CurrentDate}\n"
                    "ENDTXT\n"
                    "FOOTER\n"
                    "End of the list\n"
                    "ENDTXT\n"
                    "ENDFILTER\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Announcements().empty());
  const std::string list = dir_.Read("new files.txt");
  EXPECT_TRUE(list.starts_with("New files of ")) << list;
  EXPECT_TRUE(list.ends_with("\nEnd of the list\n")) << list;
  EXPECT_EQ(CountOf(list, "\n"), 2) << list;
  EXPECT_EQ(KnownFiles(), "0:0:GONE.ZIP\n");
  EXPECT_TRUE(NamesIn(dir_ / "elsewhere").empty());
}

TEST_F(FileFiltersE2eTest, SelectAllListsEveryFileAndUppercaseFnamesFoldsTheNames) {
  FileArea("UPLOADS", "");
  AddFile("UPLOADS", "foo.zip", 5, "Present");
  AddFile("UPLOADS", "gone.zip", -1, "Listed only");
  const std::string filter =
      "BEGINFILEFILTER All\n"
      "SCAN UPLOADS\n"
      "SELECT ALL\n"
      "ACTION LIST " +
      dir_.path() +
      "all.txt\n"
      "ENDFILTER\n";
  const std::string body_lines =
      "\n" + EntryLine("foo.zip", Bytes(kDate, 5), "Present") + "\n\n" +
      EntryLine("gone.zip", EnglishCp850(kMsgFileMissing), "Listed only") + "\n\n";

  // Twice: SELECT ALL lists known files too. An area without description
  // has a heading of its name alone.
  for (int run = 1; run <= 2; ++run) {
    RunResult r = Run(filter);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir_.Read("all.txt"), "> (UPLOADS)\n" + body_lines) << run;
  }

  RunResult r = Run("UPPERCASEFNAMES\n" + filter);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("all.txt"),
            "> (UPLOADS)\n\n" + EntryLine("FOO.ZIP", Bytes(kDate, 5), "Present") + "\n\n" +
                EntryLine("GONE.ZIP", EnglishCp850(kMsgFileMissing), "Listed only") + "\n\n");
}

TEST_F(FileFiltersE2eTest, NamesAndDescriptionsAreAnnouncedAndListedAsWritten) {
  // An uploader's name and description, and the sysop's area description,
  // name variables; only HEADER and FOOTER are templates.
  FileArea("UPLOADS", "Mirror {CurrentDate}");
  AddFile("UPLOADS", "{DefaultPath}.ZIP", 5, "Mirrored from {DefaultPath}");
  const std::string list_filter = "BEGINFILEFILTER List\nSCAN *\nSELECT ALL\nACTION LIST " +
                                  dir_.path() + "list.txt\nFOOTER\n{VersionNumber}\nENDTXT\n" +
                                  "ENDFILTER\n";
  RunResult r = Run(kAnnounceNew + list_filter);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> entry = {
      "> Mirror {CurrentDate} (UPLOADS)", "",
      EntryLine("{DefaultPath}.ZIP", Bytes(kDate, 5), "Mirrored from {DefaultPath}"), ""};
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 1u);
  std::vector<std::string> expected = {"New on the BBS:"};
  expected.insert(expected.end(), entry.begin(), entry.end());
  expected.push_back("-- " + MorvexVersion());
  EXPECT_EQ(BodyOf(*messages[0]), expected);
  std::string listed;
  for (const std::string& line : entry) listed += line + "\n";
  EXPECT_EQ(dir_.Read("list.txt"), listed + MorvexVersion() + "\n");
}

// A misspelt directory or list makes every file of its area look missing:
// the area is reported and passed over, and what Morvex.KF knew of its
// files stays, so that the run after the correction announces none again.
TEST_F(FileFiltersE2eTest, AnAreaThatCannotBeReadIsReportedAndKeepsItsKnownFiles) {
  FileArea("GAMES", "Games");
  FileArea("UPLOADS", "New uploads");
  AddFile("GAMES", "C.ZIP", 5, "A game");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 2000, "The B program");
  const std::string good_areas = areas_;
  RunResult r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(Announcements().size(), 1u);
  std::string known = KnownFiles();

  const std::string uploads = dir_.path() + "files/UPLOADS";
  const std::string heading = English(kMsgFileArea, {"UPLOADS"});
  struct Case {
    std::string wrong;  // the list and directory of UPLOADS, one of them misspelt
    std::string report;
  };
  const Case cases[] = {
      {uploads + "/files.bbs " + dir_.path() + "files/UPLOADZ",
       English(kMsgFileDirectoryNotRead,
               {"UPLOADS", dir_.path() + "files/UPLOADZ/", "2 (No such file or directory)"})},
      {uploads + "/files.bsb " + uploads,
       English(kMsgFileListNotRead,
               {"UPLOADS", uploads + "/files.bsb", "2 (No such file or directory)"})},
  };
  int game = 0;
  for (const Case& c : cases) {
    // The other area goes on as usual: its new file is announced.
    const std::string name = "GAME" + std::to_string(++game) + ".ZIP";
    AddFile("GAMES", name, 7, "Another game");
    areas_ = good_areas;
    areas_.replace(areas_.find(uploads + "/files.bbs " + uploads), 2 * uploads.size() + 11,
                   c.wrong);
    r = Run(kAnnounceNew);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, English(kMsgErrorIn, {heading}) + "\n" + c.report + "\n");
    std::vector<std::unique_ptr<Message>> messages = Announcements();
    ASSERT_EQ(messages.size(), 1u + game);
    EXPECT_EQ(BodyOf(*messages.back()),
              (std::vector<std::string>{"New on the BBS:", "> Games (GAMES)", "",
                                        EntryLine(name, Bytes(kDate, 7), "Another game"), "",
                                        "-- " + MorvexVersion()}));
    known += Known(name, 7, kWritten);
    EXPECT_EQ(KnownFiles(), known) << c.wrong;

    // INITPTR keeps the area's records in the same way.
    r = Run(kAnnounceNew, {"-INITPTR"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              English(kMsgErrorIn, {English(kMsgPointerInitialisation)}) + "\n" + c.report + "\n");
    EXPECT_EQ(KnownFiles(), known) << c.wrong;
  }

  // Corrected: nothing of the area is new.
  areas_ = good_areas;
  r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Announcements().size(), 3u);
  EXPECT_EQ(KnownFiles(), known);
}

TEST_F(FileFiltersE2eTest, BlockWithoutSelectStopsTheRunAfterTheWholeBlock) {
  FileArea("UPLOADS", "New uploads");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  RunResult r = Run(                     // the file areas and FILENEWS take lines 1 to 3
      "BEGINFILEFILTER \"No select\"\n"  // 4
      "SCAN *\n"                         // 5
      "ACTION ANNOUNCE FILENEWS\n"       // 6
      "ENDFILTER\n");                    // 7
  EXPECT_EQ(r.exit_code, 1);
  const std::string location =
      English(kMsgFilterLinePrefix, {"No select", dir_ / "morvex.Cfg"}) + "7";
  EXPECT_TRUE(Contains(r.err, English(kMsgFatalErrorIn, {location}) + "\n" +
                                  English(kMsgFileFilterWithoutSelect) + "\n"))
      << r.err;
  EXPECT_FALSE(dir_.Exists("Morvex.KF"));
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(FileFiltersE2eTest, DamagedKnownFilesLinesAreReportedAndTheirFilesAnnouncedAgain) {
  FileArea("UPLOADS", "New uploads");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "B.ZIP", 2000, "The B program");
  dir_.Write("Morvex.KF", Known("A.ZIP", 1000, kWritten) + "garbage:B.ZIP\r\n");
  RunResult r = Run(kAnnounceNew);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, English(kMsgErrorIn, {English(kMsgKnownFilesList)}) + "\n" +
                                  English(kMsgKnownFilesDamagedLines, {"1", dir_ / "Morvex.KF"}) +
                                  "\n"))
      << r.err;
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(BodyOf(*messages[0]),
            (std::vector<std::string>{"New on the BBS:", "> New uploads (UPLOADS)", "",
                                      EntryLine("B.ZIP", Bytes(kDate, 2000), "The B program"), "",
                                      "-- " + MorvexVersion()}));
  EXPECT_EQ(KnownFiles(), Known("A.ZIP", 1000, kWritten) + Known("B.ZIP", 2000, kWritten));
}

// The known-files list is written beside itself and renamed over the old one:
// a write that fails (here: beyond the file size limit, as on a full disk)
// leaves the old list whole, so the next run announces the files again.
TEST_F(FileFiltersE2eTest, KnownFilesThatCannotBeWrittenStopTheRunAndKeepTheOldList) {
  FileArea("UPLOADS", "New uploads");
  for (int i = 0; i < 40; ++i) {
    AddFile("UPLOADS", "FILE_WITH_A_LONG_NAME_" + std::to_string(i) + ".ZIP", 10, "A file");
  }
  const std::string old_list = Known("OLD.ZIP", 1, kWritten);
  dir_.Write("Morvex.KF", old_list);
  dir_.Write("morvex.Cfg",
             "ENGLISH\n" + areas_ +
                 "BEGINFILEFILTER Null\nSCAN *\nSELECT NEW\nACTION LIST /dev/null\nENDFILTER\n");
  // At most 512 bytes per file: the new list (over 1000 bytes) cannot be
  // written whole. The signal for a file too large is ignored, so the write
  // fails with an error as it does on a full disk.
  RunResult r =
      RunProgramForTest("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec ./morvex"}, options_);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(Contains(
      r.err, English(kMsgFatalErrorIn, {English(kMsgKnownFilesList)}) + "\n" +
                 English(kMsgCannotWriteFile, {"27 (File too large)", dir_ / "Morvex.KF"})))
      << r.err;
  EXPECT_EQ(KnownFiles(), old_list);
  for (const std::string& name : NamesIn(dir_.path())) EXPECT_FALSE(name.ends_with(".Tmp")) << name;
}

TEST_F(FileFiltersE2eTest, InitptrMarksEverythingSeenSoTheNextRunAnnouncesNothing) {
  FileArea("UPLOADS", "New uploads");
  FileArea("GAMES", "Games");
  AddFile("UPLOADS", "A.ZIP", 1000, "The A program");
  AddFile("UPLOADS", "SAME.ZIP", 10, "In both areas");
  AddFile("GAMES", "SAME.ZIP", 20, "In both areas, another size");
  AddFile("GAMES", "GONE.ZIP", -1, "Listed only");
  dir_.Write("Morvex.KF", "1:1:FORGOTTEN.ZIP\n");
  WriteMessages(dir_ / "netmail", 2);
  std::filesystem::create_directories(dir_ / "copies");
  // Every message of NETMAIL examined by the message filters is copied.
  const std::string config = "AREA NETMAIL \"Netmail\" FN " + dir_.path() +
                             "netmail\n"
                             "AREA COPIES \"Copies\" FL " +
                             dir_.path() +
                             "copies\n"
                             "FIDOUSERNO 3\n"
                             "BEGINFILTER Copy\nSCAN NETMAIL\nINCLUDE \"Sysop\" TO\n"
                             "ACTION COPYTO COPIES\nENDFILTER\n" +
                             kAnnounceNew;

  RunResult r = Run(config, {"-INITPTR"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");  // not a terminal: no console line
  EXPECT_EQ(LastReadOf(dir_ / "netmail", 3), 2);
  EXPECT_EQ(LastReadOf(dir_ / "filenews", 3), 0);
  EXPECT_EQ(KnownFiles(),
            Known("A.ZIP", 1000, kWritten) + "0:0:GONE.ZIP\n" + Known("SAME.ZIP", 20, kWritten));
  EXPECT_TRUE(Announcements().empty());
  EXPECT_TRUE(ReadMsgArea(dir_ / "copies").empty());

  r = Run(config);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // No old message is examined again.
  EXPECT_TRUE(ReadMsgArea(dir_ / "copies").empty());
  // Only the copy that differs from the recorded one, as in every run.
  std::vector<std::unique_ptr<Message>> messages = Announcements();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(BodyOf(*messages[0]),
            (std::vector<std::string>{"New on the BBS:", "> New uploads (UPLOADS)", "",
                                      EntryLine("SAME.ZIP", Bytes(kDate, 10), "In both areas"), "",
                                      "-- " + MorvexVersion()}));

  // A message that arrives afterwards is.
  WriteMessages(dir_ / "netmail", 1);
  r = Run(config);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadMsgArea(dir_ / "copies").size(), 1u);
}

}  // namespace
}  // namespace morvex::testing
