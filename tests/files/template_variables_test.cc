/*
 * Checks the template variable list and the functions that fill it. The list keeps one entry per
 * name and sorts entries by name, ignoring case and accents. The global setter empties the list,
 * then writes the program settings and the current date and time. The message, area and file-area
 * setters add a fixed set of names under a prefix, and a second call with the same prefix replaces
 * that set. The functions without a list argument work on g.template_variable_list, which RunLists
 * creates and destroys; while it is null they do nothing.
 */
#include "files/template_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "areas/area.h"
#include "areas/file_area.h"
#include "config/globals.h"
#include "config/run_state_guard.h"
#include "config/version.h"
#include "driver/run_lists.h"
#include "files/file_list.h"
#include "msgbase/message.h"
#include "support/dates.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

using NamesAndValues = std::vector<std::pair<std::string, std::string>>;

// The variables of a list, in list order.
NamesAndValues Contents(const TemplateVariableList& list) {
  NamesAndValues contents;
  // Iterating the list yields variable pointers in its sorted order, so the vector records that
  // order as well as the values.
  for (const TemplateVariable* variable : list)
    contents.emplace_back(variable->name, variable->value);
  return contents;
}

std::string ValueOf(const TemplateVariableList& list, const std::string& name) {
  const TemplateVariable* variable = list.Variable(name);
  // "(unset)" keeps a missing variable apart from one whose value is the empty string.
  return variable == nullptr ? "(unset)" : variable->value;
}

TEST(TemplateVariableListTest, SortedByNameWithoutRegardToCaseOnePerName) {
  TemplateVariableList list;
  // A freshly built list reports 50 for both Limit and Delta.
  EXPECT_EQ(list.Limit(), 50);
  EXPECT_EQ(list.Delta(), 50);
  SetVariable(list, "OrgSubject", "first");
  SetVariable(list, "CurrentDate", "24/08/96");
  // Lookup ignores case, so this call hits the OrgSubject entry and stores the new spelling of the
  // name along with the new value.
  SetVariable(list, "orgsubject", "second");  // replaces OrgSubject, name and all
  SetVariable(list, "Resume", "accents fold");
  SetVariable(list, "Empty", "");
  // Entries sort by name without regard to case: CurrentDate, Empty, orgsubject, Resume. The empty
  // value is still stored as an entry.
  EXPECT_EQ(Contents(list), (NamesAndValues{{"CurrentDate", "24/08/96"},
                                            {"Empty", ""},
                                            {"orgsubject", "second"},
                                            {"Resume", "accents fold"}}));
  EXPECT_EQ(ValueOf(list, "CURRENTDATE"), "24/08/96");
  // The accented spelling finds the plain "Resume" entry, so comparison folds accents as well as
  // case.
  EXPECT_EQ(ValueOf(list, "R\x82sum\x82"), "accents fold");  // Résumé in code page 850
  EXPECT_EQ(ValueOf(list, "Empty"), "");
  EXPECT_EQ(ValueOf(list, "Current"), "(unset)");
  // An empty name matches no entry.
  EXPECT_EQ(ValueOf(list, ""), "(unset)");

  // Both name and value are cut to 255 characters, which is why a lookup with 255 lowercase n's
  // finds the entry and returns 255 v's.
  SetVariable(list, std::string(300, 'N'), std::string(300, 'v'));
  EXPECT_EQ(ValueOf(list, std::string(255, 'n')), std::string(255, 'v'));
}

class TemplateVariablesTest : public ::testing::Test {
 protected:
  RunStateGuard guard_;
  TemplateVariableList list_;
};

TEST_F(TemplateVariablesTest, GlobalVariablesReplaceEverything) {
  g.settings.squish_user_no = 3;
  g.settings.fido_user_no = -1;
  g.settings.log_size_limit = 0;
  g.settings.afx_max_answers = 7;
  g.settings.afx_max_desc_lines = 12;
  g.settings.max_ann_per_msg = 100000;
  g.program_dir = "/bbs/morvex/";
  g.date_pattern = "aaaa-mm-jj";
  g.time_pattern = "hh";
  // This is set before the call so the count check below can show that SetGlobalVariables empties
  // the list first.
  SetVariable(list_, "OrgSubject", "from an earlier context");

  // The date and hour are formatted both before and after the call. The stored value must equal
  // one of them, so a day or hour change during the call still passes.
  const std::string date_before = FormatDays(g.date_pattern, Today());
  const std::string hour_before = FormatNow(g.time_pattern);
  SetGlobalVariables(list_);
  const std::string date_after = FormatDays(g.date_pattern, Today());
  const std::string hour_after = FormatNow(g.time_pattern);

  // AfxMaxReAnswer is expected as 50 even though this test assigns no setting for it.
  const std::map<std::string, std::string> expected = {
      {"VersionNumber", MorvexVersion()}, {"DateVersion", BuildMonth()},
      {"SquishUserNo", "3"},     {"FidoUserNo", "-1"},
      {"MaxLogSize", "0"},       {"DefaultPath", "/bbs/morvex/"},
      {"AfxMaxAnswers", "7"},    {"AfxMaxReAnswer", "50"},
      {"AfxMaxDescLines", "12"}, {"MaxAnnouncePerMsg", "100000"},
  };
  // The ten names in expected plus CurrentDate and CurrentTime make 12, so the OrgSubject set
  // above must be gone.
  ASSERT_EQ(list_.Count(), 12);
  for (const auto& [name, value] : expected) EXPECT_EQ(ValueOf(list_, name), value) << name;
  const std::string date = ValueOf(list_, "CurrentDate");
  EXPECT_TRUE(date == date_before || date == date_after) << date;
  // The ten-character date pattern gives a ten-character date.
  EXPECT_EQ(date.size(), 10u);
  const std::string hour = ValueOf(list_, "CurrentTime");
  EXPECT_TRUE(hour == hour_before || hour == hour_after) << hour;
}

TEST_F(TemplateVariablesTest, MessageVariablesUnderAPrefix) {
  struct Case {
    std::string from;
    std::string first;
    std::string last;
  };
  // The first name is the text before the first blank or tab. The last name is the rest with
  // surrounding blanks dropped, so "Joe  Sixpack Junior" gives "Sixpack Junior". The last name is
  // capped at 240 characters, as the 250-b case shows.
  const Case cases[] = {
      {"Joe  Sixpack Junior", "Joe", "Sixpack Junior"},
      {"Joe\tSixpack", "Joe", "Sixpack"},
      {"Sysop", "Sysop", ""},
      // The name is cut at its first blank, even a leading one.
      {" Joe Sixpack ", "", "Joe Sixpack"},
      {"", "", ""},
      {"A " + std::string(250, 'b'), "A", std::string(240, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Message message;
    message.from = c.from;
    message.to = "All";
    message.subject = "MORVEX.ZIP files";
    // Three stored lines, counting the bare "\r" paragraph, give a line count of 3.
    message.lines = {"one\r", "two\r", "\r"};
    message.attr = kAttrPrivate | kAttrCrash | kAttrLocal;
    SetMessageVariables(list_, "Org", message);
    // The count stays 7 on every pass because repeating the "Org" prefix replaces the earlier
    // seven entries.
    EXPECT_EQ(list_.Count(), 7);
    EXPECT_EQ(ValueOf(list_, "OrgFrom"), c.from);
    EXPECT_EQ(ValueOf(list_, "OrgFromFirst"), c.first);
    EXPECT_EQ(ValueOf(list_, "OrgFromLast"), c.last);
    EXPECT_EQ(ValueOf(list_, "OrgTo"), "All");
    EXPECT_EQ(ValueOf(list_, "OrgSubject"), "MORVEX.ZIP files");
    EXPECT_EQ(ValueOf(list_, "OrgLineCnt"), "3");
    EXPECT_EQ(ValueOf(list_, "OrgAttrib"), AttributeText(message.attr));
  }
  // A second prefix adds its own set beside the first.
  Message copy;
  // A default-constructed Message has no lines, and its attributes give the same text as
  // kAttrLocal.
  SetMessageVariables(list_, "Dst", copy);
  EXPECT_EQ(list_.Count(), 14);
  EXPECT_EQ(ValueOf(list_, "DstLineCnt"), "0");
  EXPECT_EQ(ValueOf(list_, "DstAttrib"), AttributeText(kAttrLocal));
}

TEST_F(TemplateVariablesTest, AreaVariablesUnderAPrefix) {
  struct Case {
    BaseType format;
    AreaKind kind;
    const char* base_type;
    const char* msg_type;
  };
  // The base format alone chooses BaseType and the area kind alone chooses MsgType.
  const Case cases[] = {
      {BaseType::kFts1, AreaKind::kNet, "*.Msg", "NetMail"},
      {BaseType::kSquish, AreaKind::kEcho, "Squish", "EchoMail"},
      {BaseType::kSquish, AreaKind::kLocal, "Squish", "Local"},
      {BaseType::kFts1, AreaKind::kNews, "*.Msg", "Internet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg_type);
    Area area;
    area.tag = "GENERAL";
    area.path = "msg/general";
    area.format = c.format;
    area.kind = c.kind;
    SetAreaVariables(list_, "Dst", area);
    // Four names per prefix, replaced on each pass rather than added.
    EXPECT_EQ(list_.Count(), 4);
    EXPECT_EQ(ValueOf(list_, "DstArea"), "GENERAL");
    EXPECT_EQ(ValueOf(list_, "DstBaseType"), c.base_type);
    EXPECT_EQ(ValueOf(list_, "DstMsgType"), c.msg_type);
    EXPECT_EQ(ValueOf(list_, "DstInitStr"), "msg/general");
  }
}

TEST_F(TemplateVariablesTest, FileAreaVariablesScanTheDirectoryFirst) {
  TempDir files;
  // The files on disk are 1000, 24 and 5000 bytes.
  files.Write("foo.zip", std::string(1000, 'f'));
  files.Write("BAR.ARJ", std::string(24, 'b'));
  files.Write("UNLISTED.ZIP", std::string(5000, 'u'));
  // The listing names the first two files in a different case from the disk, adds GONE.ZIP which
  // has no file, and leaves out UNLISTED.ZIP.
  files.Write("FILES.BBS", "FOO.ZIP Foo\nBAR.ARJ Bar\nGONE.ZIP Missing\n");
  FileArea area;
  // The definition gives the tag, the quoted description, the listing path and the file directory,
  // in that order.
  ASSERT_TRUE(area.ParseDefinition("UTIL \"Utility programs\" " + (files / "FILES.BBS") + " " +
                                   files.path()));
  ASSERT_FALSE(area.list->Scanned());

  SetFileAreaVariables(list_, area);
  // Setting the variables scans the area's list first, so the count and size reflect the
  // directory.
  EXPECT_TRUE(area.list->Scanned());
  EXPECT_EQ(list_.Count(), 6);
  EXPECT_EQ(ValueOf(list_, "FilArea"), "UTIL");
  EXPECT_EQ(ValueOf(list_, "FilFileList"), files / "FILES.BBS");
  EXPECT_EQ(ValueOf(list_, "FilFilePath"), files.path());
  EXPECT_EQ(ValueOf(list_, "FilDescript"), "Utility programs");
  // The count is the three listing entries, not the files on disk: UNLISTED.ZIP is left out and
  // GONE.ZIP is counted. The size 1024 is 1000 plus 24.
  EXPECT_EQ(ValueOf(list_, "FilCount"), "3");
  EXPECT_EQ(ValueOf(list_, "FilTotSize"), "1024");  // the missing file counts 0

  // Sizes beyond 4 GB in all are added up, not wrapped.
  for (FileEntry* entry : *area.list) entry->size = 4294967295u;
  SetFileAreaVariables(list_, area);
  // Three entries of 4294967295 give 12884901885, which needs more than 32 bits.
  EXPECT_EQ(ValueOf(list_, "FilTotSize"), "12884901885");

  // An area whose list is closed counts nothing.
  area.Close();
  ASSERT_EQ(area.list, nullptr);
  SetFileAreaVariables(list_, area);
  EXPECT_EQ(ValueOf(list_, "FilCount"), "0");
  EXPECT_EQ(ValueOf(list_, "FilTotSize"), "0");
}

TEST_F(TemplateVariablesTest, ProgramListIsTheOneTheDriverCreates) {
  Message message;
  message.from = "Joe Sixpack";
  // Before the list exists nothing happens.
  SetGlobalVariables();
  SetMessageVariables("Org", message);
  EXPECT_EQ(g.template_variable_list, nullptr);

  RunLists lists;
  lists.CreateTemplateVariableList();
  ASSERT_NE(g.template_variable_list, nullptr);
  // Once the driver has created the list, the argument-free setters fill that list.
  SetMessageVariables("Org", message);
  SetVariable("AfxFilesFound", "2");
  EXPECT_EQ(ValueOf(*g.template_variable_list, "OrgFromLast"), "Sixpack");
  EXPECT_EQ(ValueOf(*g.template_variable_list, "AfxFilesFound"), "2");
  // SetGlobalVariables wipes entries from other setters too, including the one from SetVariable,
  // leaving only its own 12.
  SetGlobalVariables();
  EXPECT_EQ(g.template_variable_list->Count(), 12);
  EXPECT_EQ(ValueOf(*g.template_variable_list, "OrgFromLast"), "(unset)");

  // Destroying the list resets the global pointer to null.
  lists.DestroyTemplateVariableList();
  EXPECT_EQ(g.template_variable_list, nullptr);
}

}  // namespace
}  // namespace morvex::testing
