/*
 * Tests the area lists that configuration lines build. The tests cover how message and file areas
 * are added, and how a tag defined twice is resolved for native and foreign definitions. They also
 * check how wildcard patterns select areas, and how the request-area list gains and loses file
 * areas. Each scenario runs through Run, which gives 1 in the cases that end in a FatalReport and
 * 0 otherwise, and err() is compared with the report text built from the message catalog.
 */
#include "areas/area_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/message_catalog.h"
#include "files/file_list.h"

namespace morvex {
namespace {

using testing::AreasTest;

class AreaListTest : public AreasTest {
 protected:
  // Every expected report is built with "Here" as its location, matching this setting.
  AreaListTest() { g.config_location = "Here"; }

  // A null selection gives an empty vector, so the no-match cases compare the same way as the
  // others.
  template <typename T>
  static std::vector<std::string> Tags(const AreaSelection<T>* selection) {
    std::vector<std::string> tags;
    if (selection == nullptr) return tags;
    for (const T* area : *selection) tags.push_back(area->tag);
    return tags;
  }
};

TEST_F(AreaListTest, ALaterAreaLineReplacesTheEarlierDefinition) {
  EXPECT_EQ(Run([] {
              DefineArea("AREA General \"First\" FE /msg/first");
              DefineArea("AREA LOCAL \"Local\" FL /msg/local");
              // The tag differs from the first line only in case, so it counts as the same area;
              // the list then holds this line's spelling, path and format.
              DefineArea("AREA GENERAL \"Second\" ME /msg/second");
            }),
            0);
  EXPECT_EQ(err(), Report("Here", MessageText(kMsgAreaDefinedTwice, "GENERAL")));
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"GENERAL", "LOCAL"}));
  EXPECT_EQ(FindArea("general")->path, "/msg/second");
  EXPECT_EQ(FindArea("general")->format, BaseType::kSquish);
}

TEST_F(AreaListTest, ForeignDefinitionsKeepTheEarlierOne) {
  EXPECT_EQ(Run([] {
              DefineArea("AREA General \"First\" FE /msg/first");
              DefineForeignArea("AREA GENERAL \"Second\" ME /msg/second");
            }),
            0);
  EXPECT_EQ(err(), Report("Here", MessageText(kMsgAreaDefinedTwice, "GENERAL")));
  // A foreign duplicate leaves the first definition, including its "General" spelling.
  EXPECT_EQ(AreaTags(), std::vector<std::string>{"General"});
  EXPECT_EQ(FindArea("GENERAL")->path, "/msg/first");
}

TEST_F(AreaListTest, ARejectedDefinitionIsFatal) {
  EXPECT_EQ(Run([] { DefineArea("AREA GENERAL \"General\" MEE /msg"); }), 1);
  EXPECT_EQ(err(), FatalReport("Here", MessageText(kMsgAreaTypeNotTwoLetters)));
  EXPECT_EQ(Run([] { DefineForeignArea("AREADEF X \"x\" * ECHO SQUISH /p . PVT"); }), 1);
  EXPECT_EQ(err(), FatalReport("Here", MessageText(kMsgAttributesNotInParentheses)));
  // Neither fatal definition leaves an entry behind.
  EXPECT_EQ(g.area_list->Count(), 0);
}

TEST_F(AreaListTest, FileAreaLines) {
  dir().Write("files/FILES.BBS", "B.ZIP Second\nA.ZIP First\n");
  EXPECT_EQ(Run([this] {
              DefineFileArea("UTIL \"Utilities for all\" " + Path("files/files.bbs") + " " +
                             Path("files"));
              // Leading and trailing blanks, an unquoted one-word description, a relative list
              // name and a path containing a blank.
              DefineFileArea("  GAMES Games games.bbs /srv/my games/  ");
              DefineFileArea("NOPATH \"No path\" nopath.bbs");
              DefineFileArea("ROOT root root.bbs /");
              DefineFileArea("NOTHING");
            }),
            0);
  // No report is expected, although NOPATH, ROOT and NOTHING do not appear in the list below.
  EXPECT_EQ(err(), "");
  // UTIL was defined before GAMES, yet GAMES comes first, so the list is kept in tag order.
  EXPECT_EQ(FileAreaTags(), (std::vector<std::string>{"GAMES", "UTIL"}));
  FileArea* util = FindFileArea("util");
  EXPECT_TRUE(util->valid);
  EXPECT_EQ(util->error_code, 0);
  EXPECT_EQ(util->description, "Utilities for all");
  // The directory path gains a trailing '/'.
  EXPECT_EQ(util->path, Path("files/"));
  // Definition already opened the list once, reading both FILES.BBS entries.
  EXPECT_EQ(util->open_count, 1);
  ASSERT_NE(util->list, nullptr);
  EXPECT_EQ(util->list->Count(), 2);
  FileArea* games = FindFileArea("GAMES");
  EXPECT_EQ(games->description, "Games");
  EXPECT_EQ(games->list_name, Path("games.bbs"));  // relative: in ProgramDir
  EXPECT_EQ(games->path, "/srv/my games/");
  ASSERT_NE(games->list, nullptr);  // a missing list is an empty one
  EXPECT_EQ(games->list->Count(), 0);

  // Counted opening of the list.
  EXPECT_TRUE(util->Open());
  // A second Open only raises the count and keeps the list already read.
  EXPECT_EQ(util->open_count, 2);
  util->Close();
  EXPECT_NE(util->list, nullptr);
  util->Close();
  // The list is freed only when the count reaches zero, and a further Close leaves the count at
  // zero.
  EXPECT_EQ(util->list, nullptr);
  util->Close();
  EXPECT_EQ(util->open_count, 0);
  EXPECT_TRUE(util->Open());
  EXPECT_EQ(util->list->Count(), 2);
}

TEST_F(AreaListTest, AFileAreaDefinedTwiceKeepsTheFirst) {
  EXPECT_EQ(Run([] {
              DefineFileArea("UTIL first first.bbs /srv/first");
              DefineFileArea("util second second.bbs /srv/second");
            }),
            0);
  EXPECT_EQ(err(), Report("Here", MessageText(kMsgFileAreaDefinedTwice, "util")));
  // The first path, with its added '/', stays.
  EXPECT_EQ(FindFileArea("UTIL")->path, "/srv/first/");
  EXPECT_EQ(Run([] { DefineForeignFileArea("Util third third.bbs /srv/third"); }), 0);
  // A foreign duplicate gets its own message rather than the one for a native duplicate.
  EXPECT_EQ(err(), Report("Here", MessageText(kMsgFileAreaEntryIgnored, "Util")));
  EXPECT_EQ(FindFileArea("UTIL")->path, "/srv/first/");
}

TEST_F(AreaListTest, SelectAreasByPattern) {
  for (const char* tag : {"GENERAL", "GEN.TALK", "NET.GENERAL", "LOCAL", "TalkGen", "GEN"}) {
    DefineArea(std::string("AREA ") + tag + " \"x\" FE /msg/x");
  }
  struct Case {
    std::string pattern;
    std::vector<std::string> tags;
  };
  // A star may stand only at the start, the end or both; matching ignores case, and results come
  // in tag order.
  const Case cases[] = {
      {"general", {"GENERAL"}},
      {"GEN*", {"GEN", "GEN.TALK", "GENERAL"}},
      {"*general", {"GENERAL", "NET.GENERAL"}},
      {"*GEN*", {"GEN", "GEN.TALK", "GENERAL", "NET.GENERAL", "TalkGen"}},
      {"*", {"GEN", "GEN.TALK", "GENERAL", "LOCAL", "NET.GENERAL", "TalkGen"}},
      {"**", {"GEN", "GEN.TALK", "GENERAL", "LOCAL", "NET.GENERAL", "TalkGen"}},
      {"*.GENERAL.X", {}},  // longer than every tag it could end
      {"NOPE", {}},
      {"GEN.", {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AreaSelection<Area>> selection = SelectAreas(*g.area_list, c.pattern);
    EXPECT_EQ(Tags(selection.get()), c.tags) << c.pattern;
    if (c.tags.empty()) {
      // A pattern that matches nothing gives a null selection rather than an empty one.
      EXPECT_EQ(selection, nullptr) << c.pattern;
    }
  }
  // The selection only refers to the areas.
  { std::unique_ptr<AreaSelection<Area>> selection = SelectAreas(*g.area_list, "*"); }
  // Destroying the selection left every area in the list.
  EXPECT_EQ(g.area_list->Count(), 6);
  EXPECT_EQ(FindArea("LOCAL")->tag, "LOCAL");
}

TEST_F(AreaListTest, BadPatternsAreFatal) {
  EXPECT_EQ(Run([] { SelectAreas(*g.area_list, "GEN*TALK"); }), 1);
  EXPECT_EQ(err(), FatalReport("Here", MessageText(kMsgStarInsideAreaPattern, "GEN*TALK")));
  EXPECT_EQ(Run([] { SelectAreas(*g.area_list, "*a*b*"); }), 1);
  EXPECT_EQ(err(), FatalReport("Here", MessageText(kMsgStarInsideAreaPattern, "*a*b*")));
  // An empty pattern is fatal for the file area list too.
  EXPECT_EQ(Run([] { SelectAreas(*g.file_area_list, ""); }), 1);
  EXPECT_EQ(err(), FatalReport("Here", MessageText(kMsgEmptyAreaPattern, "")));
}

TEST_F(AreaListTest, RequestAreasJoinAndLeave) {
  for (const char* tag : {"FILES.A", "FILES.B", "GAMES"}) {
    DefineFileArea(std::string(tag) + " x x.bbs /srv/x");
  }
  // FILES.A matches twice but is listed once below; a pattern with no match adds nothing and
  // raises no report.
  AddRequestAreas("files*");
  AddRequestAreas("FILES.A");
  AddRequestAreas("NOTHING*");
  std::vector<std::string> tags;
  for (const FileArea* area : *g.request_area_list) tags.push_back(area->tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"FILES.A", "FILES.B"}));
  RemoveRequestAreas("*.A");
  // Removing an area that was never requested changes nothing.
  RemoveRequestAreas("GAMES");
  ASSERT_EQ(g.request_area_list->Count(), 1);
  EXPECT_EQ(g.request_area_list->At(0), FindFileArea("FILES.B"));
  // Removal touches only the request list; all three file areas remain defined.
  EXPECT_EQ(g.file_area_list->Count(), 3);
}

}  // namespace
}  // namespace morvex
