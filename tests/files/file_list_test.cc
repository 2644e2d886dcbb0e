/*
 * Tests LoadFileList, which reads a files.bbs style list into a FileList of entries sorted by name
 * without regard to case, each with a name and description lines. LoadText writes a text to a
 * temporary list and flattens the result into Entry values, so a whole list compares in one
 * EXPECT_EQ. Further tests cover wrapping and cutting of descriptions, overlong physical lines,
 * the list's name and path, fatal reports for a list that is a directory or locked, and waiting
 * for a list held open exclusively. The last group checks real lists kept under tests/files/data.
 */
#include "files/file_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "support/exit_status.h"
#include "support/shared_file.h"
#include "testutil/child_process.h"
#include "testutil/classic_lock.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

using Clock = std::chrono::steady_clock;

// An entry as the tests compare it: name and description lines.
struct Entry {
  std::string name;
  std::vector<std::string> description;
  // Defaulted equality compares the name and then the lines in order, so the order and exact text
  // of every description line count.
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Prints an Entry as {"name", "line", ...} so gtest shows a failing list in readable form.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  out << "{\"" << entry.name << "\"";
  for (const std::string& line : entry.description) out << ", \"" << line << "\"";
  return out << "}";
}

// Walks the list by index, which gives its stored, sorted order.
std::vector<Entry> Entries(const FileList& list) {
  std::vector<Entry> entries;
  for (int i = 0; i < list.Count(); ++i) {
    Entry entry{list.At(i)->name, {}};
    for (const std::string& line : list.At(i)->description) entry.description.push_back(line);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<Entry> LoadText(const std::string& text) {
  TempDir dir;
  // The same temporary directory serves as the list's location and its file path.
  FileListPtr list = LoadFileList(dir.Write("files.bbs", text), dir.path());
  return Entries(*list);
}

// Any line that is not a continuation starts an entry: its first word, or a quoted text, is the
// name and the rest is the first description line. A name of up to 8 characters followed by blanks
// and a ".ext" word is joined into one name. A first word of dashes only is a separator, and its
// continuations are dropped with it. The same name in another case keeps only the first entry and
// its continuations.
TEST(FileListTest, LinesBecomeEntriesAndDescriptions) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<Entry> entries;
  };
  // A line starting with a blank, a tab or one of the marks + < > | continues the entry before it.
  // The marks and the blanks around them are dropped, and a continuation with nothing left becomes
  // an empty line. Continuations before any entry are ignored, and tabs inside a description
  // become single blanks. CR and CR LF both end a line, and the end mark \x1a ends the text.
  const Case cases[] = {
      {"name only", "FOO.ZIP\n", {{"FOO.ZIP", {}}}},
      {"name, blanks, description",
       "FOO.ZIP     A fine   program\n",
       {{"FOO.ZIP", {"A fine   program"}}}},
      {"continuation of blanks, plus and two words",
       "FOO.ZIP First line\n   + two words\n",
       {{"FOO.ZIP", {"First line", "two words"}}}},
      {"continuation marks < > + and mixed runs",
       "FOO.ZIP a\n<b\n> c\n+d\n <+> e\n",
       {{"FOO.ZIP", {"a", "b", "c", "d", "e"}}}},
      {"blank-only continuation is an empty line",
       "FOO.ZIP a\n     \nBAR.ZIP\n",
       {{"BAR.ZIP", {}}, {"FOO.ZIP", {"a", ""}}}},
      {"continuation before the first entry is ignored",
       "  orphan\n+ orphan too\nFOO.ZIP a\n",
       {{"FOO.ZIP", {"a"}}}},
      {"empty lines are skipped", "\n\nFOO.ZIP a\n\n  b\n\n", {{"FOO.ZIP", {"a", "b"}}}},
      {"continuation lines stay unwrapped",
       "FOO.ZIP a\n " + std::string(60, 'x') + " y\n",
       {{"FOO.ZIP", {"a", std::string(60, 'x') + " y"}}}},
      {"minus and semicolon begin entries",
       "-FOO.ZIP dash\n;BAR.ZIP semicolon\n",
       {{"-FOO.ZIP", {"dash"}}, {";BAR.ZIP", {"semicolon"}}}},
      {"a first word of dashes only is a separator",
       "--- Release Info\n  not a description\nA.ZIP a\n- comment\n  also not\n-\nB.ZIP b\n",
       {{"A.ZIP", {"a"}}, {"B.ZIP", {"b"}}}},
      {"names in another case: the first wins with its description",
       "foo.zip first\n  more\nFOO.ZIP second\n  more too\nFoo.Zip third\n",
       {{"foo.zip", {"first", "more"}}}},
      {"sorted by name without regard to case",
       "b.zip\nC.ZIP\na.zip\n",
       {{"a.zip", {}}, {"b.zip", {}}, {"C.ZIP", {}}}},
      {"tabs inside a description become blanks", "FOO.ZIP\t\ta\tb \t\n", {{"FOO.ZIP", {"a b"}}}},
      {"tab after the name and tab-indented continuation",
       "ms-vscode.live-server\t   Hosts a server\n\tand more\n",
       {{"ms-vscode.live-server", {"Hosts a server", "and more"}}}},
      {"CR-only and CR LF line ends, end mark",
       "A.ZIP a\rB.ZIP b\r  more\r\nC.ZIP c\x1a",
       {{"A.ZIP", {"a"}}, {"B.ZIP", {"b", "more"}}, {"C.ZIP", {"c"}}}},
      {"pipe continuation mark",
       "T.INO text\n                               | \n                               | git add "
       ".\n",
       {{"T.INO", {"text", "", "git add ."}}}},
      {"a quoted long name",
       "\"_config.yml\" Jekyll theme\n\"long name.txt\"\n",
       {{"long name.txt", {}}, {"_config.yml", {"Jekyll theme"}}}},
      {"a quote without its end is part of the name",
       "\"odd.txt text\n",
       {{"\"odd.txt", {"text"}}}},
      {"names padded to 8.3 columns",
       "ACTIONS .ASC  1\nAUTO    .ASC  1\nBATCHUL0.ASC  1\nRG0930F .ZIP\nDNS     Domain Name\n",
       {{"ACTIONS.ASC", {"1"}},
        {"AUTO.ASC", {"1"}},
        {"BATCHUL0.ASC", {"1"}},
        {"DNS", {"Domain Name"}},
        {"RG0930F.ZIP", {}}}},
      {"lines whose name comes out empty are ignored",
       "\f\nA.ZIP a\n\x01\x02\n\"\" quoted nothing\n  still a\n",
       {{"A.ZIP", {"a", "still a"}}}},
      {"binary junk makes no entry of nothing", std::string("\0\0\0 \xff\xfe\n\x1a\x1a\n", 10), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadText(c.text), c.entries) << c.label;
  }
}

TEST(FileListTest, DescriptionIsWrappedAt45ColumnsAtWordBoundaries) {
  std::string text;
  while (text.size() < 100) text += "word" + std::to_string(text.size() % 10) + " ";
  text.resize(100);
  ASSERT_NE(text.back(), ' ');
  std::vector<Entry> entries = LoadText("FOO.ZIP " + text + "\n");
  ASSERT_EQ(entries.size(), 1u);
  const std::vector<std::string>& lines = entries[0].description;
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 45u) << lines[i];
    // Every line but the last ends with the blank it was broken at.
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i].back(), ' ') << lines[i];
    }
    joined += lines[i];
  }
  EXPECT_EQ(joined, text);
}

TEST(FileListTest, DescriptionTextIsCutTo240Characters) {
  // The physical line is 8 + 246 = 254 characters, so it is read whole, and the description alone
  // is cut to 240 before wrapping.
  std::vector<Entry> entries = LoadText("FOO.ZIP " + std::string(246, 'd') + "\n");
  ASSERT_EQ(entries.size(), 1u);
  std::string joined;
  for (const std::string& line : entries[0].description) joined += line;
  EXPECT_EQ(joined, std::string(240, 'd'));
}

TEST(FileListTest, RestOfALineLongerThan255CharactersIsNoEntry) {
  // The entry line is 255 characters up to "BOGUS.ZIP", which would start a
  // line of its own if the rest were read as one.
  const std::string long_line =
      "LONG.ZIP " + std::string(246, 'x') + "BOGUS.ZIP tail " + std::string(300, 'y') + "MORE.ZIP";
  // A line of exactly 255 characters is whole: the next line is read.
  const std::string exact_line = "EXACT.ZIP " + std::string(245, 'e');
  // The long line is 9 + 246 + 15 + 300 + 8 = 578 characters. Only its first 255 form the entry
  // line, and the rest up to the CR LF is skipped. So BOGUS.ZIP and MORE.ZIP make no entry, while
  // "  continued" still belongs to LONG.ZIP. EXACT.ZIP's line is 10 + 245 = 255 characters.
  std::vector<Entry> entries =
      LoadText(long_line + "\r\n  continued\n" + exact_line + "\nNEXT.ZIP n\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "EXACT.ZIP");
  EXPECT_EQ(entries[1].name, "LONG.ZIP");
  EXPECT_EQ(entries[1].description.back(), "continued");
  EXPECT_EQ(entries[2].name, "NEXT.ZIP");
}

// A list file that does not exist gives an empty list and no console output. A missing trailing
// slash is added to the path, one already there is kept, and an empty path stays empty.
TEST(FileListTest, ListNamePathAndScannedFlag) {
  RunStateGuard state;
  TempDir dir;
  FileListPtr list = LoadFileList(dir / "FILES.BBS", "/srv/files");
  EXPECT_EQ(list->Count(), 0);  // missing: empty, without a report
  EXPECT_EQ(state.console.err, "");
  EXPECT_EQ(list->ListName(), dir / "FILES.BBS");
  EXPECT_EQ(list->Path(), "/srv/files/");
  // Loading does not scan the list; ScanDirectory does that separately.
  EXPECT_FALSE(list->Scanned());
  EXPECT_EQ(LoadFileList(dir / "none", "/srv/files/")->Path(), "/srv/files/");
  EXPECT_EQ(LoadFileList(dir / "none", "")->Path(), "");
}

TEST(FileListTest, ListFileFoundWithoutRegardToCase) {
  TempDir dir;
  dir.Write("files.bbs", "FOO.ZIP\n");
  // The list was written as files.bbs but is asked for as FILES.BBS.
  EXPECT_EQ(LoadFileList(dir / "FILES.BBS", dir.path())->Count(), 1);
}

// Fatal reports with the English texts.
class FileListFailureTest : public ::testing::Test {
 protected:
  // Copies the English message file from the build directory into the guard's working directory
  // and selects English, so the report contains the words "File list".
  FileListFailureTest() {
    state.cwd.Write("MorvexEn.Msg", ReadFile(BuildDir() + "/MorvexEn.Msg"));
    g.settings.language = kEnglish;
  }

  // Loads the list and expects the run to end with a fatal report naming it.
  void ExpectFatal(const std::string& list_name) {
    // A fatal error throws RunEnd, and a normal return counts as a failure. The report is only
    // searched for the words and the list name, so its layout may change.
    try {
      LoadFileList(list_name, dir.path());
      ADD_FAILURE() << "LoadFileList returned";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.exit_code, kExitFatal);
    }
    EXPECT_NE(state.console.err.find("File list"), std::string::npos) << state.console.err;
    EXPECT_NE(state.console.err.find(list_name), std::string::npos) << state.console.err;
  }

  RunStateGuard state;
  TempDir dir;
};

TEST_F(FileListFailureTest, ListThatIsADirectoryIsFatal) {
  // Writing FILES.BBS/inside creates FILES.BBS as a directory, and the prefix of the returned path
  // is that directory, passed as the list name.
  ExpectFatal(dir.Write("FILES.BBS/inside", "").substr(0, (dir / "FILES.BBS").size()));
}

TEST_F(FileListFailureTest, ListLockedByAnotherProgramIsFatalAfterFiveSeconds) {
  const std::string path = dir.Write("FILES.BBS", "FOO.ZIP\n");
  // A child process holds a write record lock on the list. The loader gives up with a fatal report
  // after about five seconds, and the bounds 4.9 and 8.0 leave room for timing slack.
  ChildProcess writer([&] {
    // The classic record lock another program takes to rewrite the list.
    return ClassicLock(path, F_WRLCK, 0, 0);
  });
  ASSERT_TRUE(writer.ready());
  const Clock::time_point start = Clock::now();
  ExpectFatal(path);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(seconds, 4.9);
  EXPECT_LT(seconds, 8.0);
}

TEST_F(FileListFailureTest, ListHeldExclusivelyIsWaitedFor) {
  const std::string path = dir.Write("FILES.BBS", "FOO.ZIP\nBAR.ZIP\n");
  ChildProcess holder([&] {
    // static keeps the exclusive handle open after the lambda returns, until the holder is
    // released by the thread below after 1.2 seconds.
    static SharedFile exclusive(path, kSharedExclusive);
    return exclusive.is_open();
  });
  ASSERT_TRUE(holder.ready());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    holder.Release();
  });
  const Clock::time_point start = Clock::now();
  FileListPtr list = LoadFileList(path, dir.path());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  release.join();
  EXPECT_EQ(list->Count(), 2);
  // At least 1.1 seconds shows the loader waited for the release instead of failing, and it then
  // read both entries without a report.
  EXPECT_GE(seconds, 1.1);
  EXPECT_EQ(state.console.err, "");
}

// --- Real lists.

FileListPtr LoadSample(const std::string& name) {
  // Sample lists come from the source tree; /srv/files/ is only a path, since loading does not
  // scan.
  return LoadFileList(SourceDir() + "/tests/files/data/" + name, "/srv/files/");
}

// A missing name adds a non-fatal failure and still returns null, so callers ASSERT_NE before
// reading fields.
const FileEntry* Find(const FileList& list, const std::string& name) {
  const FileEntry* entry = list.Find(name);
  EXPECT_NE(entry, nullptr) << name;
  return entry;
}

TEST(FileListSampleTest, BigListWithDescriptionsIndentedBy33Blanks) {
  FileListPtr list = LoadSample("bfds-FILES.BBS");
  // 842 lines start in column 1, each naming another file.
  EXPECT_EQ(list->Count(), 842);
  EXPECT_EQ(list->At(0)->name, "2all.zip");
  // The entry stored as 2all.zip is found as 2ALL.ZIP, since Find ignores case.
  const FileEntry* entry = Find(*list, "2ALL.ZIP");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->description.Count(), 8);
  EXPECT_EQ(entry->description.At(0), "12/15/2010 06:34 PM  11258 Bytes");
  EXPECT_EQ(entry->description.At(1), "2all v1.00");
  EXPECT_EQ(entry->description.At(7), "come along.");
  // Lower and upper case names side by side.
  EXPECT_NE(Find(*list, "acd233.zip"), nullptr);
  EXPECT_NE(Find(*list, "ACD305.ZIP"), nullptr);
  // No name contains a blank and no description line starts with one, so the 33-blank indentation
  // is fully stripped.
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(list->At(i)->name.find(' '), std::string::npos);
    for (const std::string& line : list->At(i)->description) {
      ASSERT_TRUE(line.empty() || line[0] != ' ') << list->At(i)->name;
    }
  }
}

TEST(FileListSampleTest, SeparatorsAndCountersOfARussianList) {
  FileListPtr list = LoadSample("softpanorama-claart-files.bbs");
  std::vector<std::string> names;
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->At(i)->name);
  // No entry for the "-" and "---" heading and comment lines.
  for (const std::string& name : names) EXPECT_NE(name[0], '-') << name;
  EXPECT_EQ(names.size(), 29u);
  const FileEntry* entry = Find(*list, "CLA2107.ARJ");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->description.At(0), "002 *E ReadMe for batch 2.1.7");
  EXPECT_NE(Find(*list, "LEM.ZIP"), nullptr);
}

TEST(FileListSampleTest, PaddedNamesWithIndentedContinuations) {
  FileListPtr list = LoadSample("softpanorama-connect-files.bbs");
  // TXT2PRG.EXE is listed twice: the first stays, with its continuation.
  const FileEntry* twice = Find(*list, "TXT2PRG.EXE");
  ASSERT_NE(twice, nullptr);
  // The last description line of the first TXT2PRG.EXE starts with another file name, PRG2TXT.EXE,
  // kept as text because it belongs to a continuation.
  EXPECT_EQ(twice->description.At(twice->description.Count() - 1).substr(0, 12), "PRG2TXT.EXE ");
  for (const char* name : {"BUPDATE.EXE", "CBS", "CN", "EXT", "VIE", "FILE_ID.DIZ"}) {
    EXPECT_NE(Find(*list, name), nullptr);
  }
  const FileEntry* lister = Find(*list, "LISTER.EXE");
  ASSERT_NE(lister, nullptr);
  ASSERT_EQ(lister->description.Count(), 2);
  // A '|' inside a description line and the blank at its end are both kept.
  EXPECT_EQ(lister->description.At(0), "type filelist | lister program params ");
  EXPECT_EQ(lister->description.At(1), "!path!name!ext");
}

TEST(FileListSampleTest, EightDotThreeColumnsWithATitleLine) {
  FileListPtr list = LoadSample("rg119src-FILES.BBS");
  EXPECT_NE(Find(*list, "ACTIONS.ASC"), nullptr);
  EXPECT_NE(Find(*list, "ACTIONS.LST"), nullptr);
  EXPECT_NE(Find(*list, "BATCHUL0.ASC"), nullptr);
  const FileEntry* banner = Find(*list, "RG0930F.ZIP");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->description.Count(), 8);
  EXPECT_EQ(banner->description.At(5), "Download This To Start You Own BBS!!");
  // 52 files with a count, the archive and the title line, whose first word
  // is taken as a name.
  EXPECT_EQ(list->Count(), 54);
  EXPECT_NE(Find(*list, "The"), nullptr);
}

// Four more samples: quoted long names, tab separators with a name found in another case, pipe
// continuations, and a list of mixed-case names.
TEST(FileListSampleTest, QuotedLongNamesTabsAndPipeContinuations) {
  FileListPtr quoted = LoadSample("qa-portfolio-FILES.BBS");
  EXPECT_EQ(quoted->Count(), 24);
  ASSERT_NE(Find(*quoted, "_config.yml"), nullptr);
  EXPECT_EQ(Find(*quoted, "_config.yml")->description.At(0), "Jekyll theme / skin.");

  FileListPtr tabs = LoadSample("vscode-extensions-FILES.BBS");
  EXPECT_EQ(tabs->Count(), 20);
  ASSERT_NE(Find(*tabs, "MS-vsliveshare.vsliveshare"), nullptr);

  FileListPtr pipes = LoadSample("temperature-system-files.bbs");
  ASSERT_EQ(pipes->Count(), 1);
  const StringCollection& lines = pipes->At(0)->description;
  // Two wrapped lines of text, then "| ", "| bash", ... without the marks.
  ASSERT_EQ(lines.Count(), 7);
  EXPECT_EQ(lines.At(2), "");
  EXPECT_EQ(lines.At(3), "bash");
  EXPECT_EQ(lines.At(6), "git push origin main");

  FileListPtr docs = LoadSample("superhackerdocs-FILES.BBS");
  EXPECT_EQ(docs->Count(), 131);
  EXPECT_NE(Find(*docs, "NOVELL.DOC"), nullptr);
  EXPECT_NE(Find(*docs, "tcpbook"), nullptr);
}

}  // namespace
}  // namespace morvex::testing
