/*
 * Checks how the text after an ACTION keyword becomes a MessageAction, with its kind, first
 * argument, option bits and FROM name. Bad text ends in a fatal report headed by
 * g.config_location. PrepareAction then resolves the named area and opens it, and FinishAction
 * closes it again. The AreasTest fixture supplies area definitions, Run for capturing the exit
 * code and err() for the reports.
 */
#include "filters/message_action.h"

#include <gtest/gtest.h>

#include <string>

#include "areas/areas_test_util.h"
#include "config/message_catalog.h"

namespace morvex::testing {
namespace {

class MessageActionTest : public AreasTest {};

TEST_F(MessageActionTest, ParsesEveryKindWithItsArgumentAndOptions) {
  struct Case {
    std::string text;
    ActionKind kind;
    std::string argument;
    uint32_t options;
    std::string from;
  };
  // Keywords and options are matched in any case. The first word after the kind becomes the
  // argument even for DELETE. A FROM with no name after it leaves from_name empty.
  const Case cases[] = {
      {"DELETE", ActionKind::kDelete, "", 0, ""},
      {"delete whatever follows", ActionKind::kDelete, "whatever", 0, ""},
      {"MoveTo OLD.MAIL public", ActionKind::kMoveTo, "OLD.MAIL", kActionPublic, ""},
      {"COPYTO \"ARCH IVE\" PUBLIC FROM x", ActionKind::kCopyTo, "ARCH IVE", kActionPublic, "x"},
      {"FORWARDTO NETMAIL FROM \"Area Robot\"", ActionKind::kForwardTo, "NETMAIL", 0, "Area Robot"},
      {"FORWARDTO NETMAIL FROM", ActionKind::kForwardTo, "NETMAIL", 0, ""},
      {"ACK", ActionKind::kAck, "", 0, ""},
      // The command line is the one quoted token; the rest is ignored.
      {"EXECUTE \"notify --area mail\" LOUD", ActionKind::kExecute, "notify --area mail", 0, ""},
      {"EXECUTE notify", ActionKind::kExecute, "notify", 0, ""},
      // An answer file without a directory lies in ProgramDir.
      {"ALLFIX answer.txt", ActionKind::kAllFix, Path("answer.txt"), 0, ""},
      {"ALLFIXMORE /var/bbs/answer.txt", ActionKind::kAllFixMore, "/var/bbs/answer.txt", 0, ""},
      {"ALLFIX", ActionKind::kAllFix, "", 0, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MessageAction> action = ParseAction(c.text);
    EXPECT_EQ(action->kind, c.kind) << c.text;
    EXPECT_EQ(action->argument, c.argument) << c.text;
    EXPECT_EQ(action->options, c.options) << c.text;
    EXPECT_EQ(action->from_name, c.from) << c.text;
    // Parsing only records the area's name. The target stays null until PrepareAction.
    EXPECT_EQ(action->target, nullptr) << c.text;
  }
}

TEST_F(MessageActionTest, RejectsUnknownWordsAndMissingAreas) {
  // Fatal reports are headed by this location, as the expected FatalReport values show.
  g.config_location = "the block";
  struct Case {
    std::string text;
    std::string detail;
  };
  const Case cases[] = {
      {"DESTROY all", MessageText(kMsgUnknownAction, "DESTROY")},
      {"", MessageText(kMsgUnknownAction, "")},
      {"MOVETO", MessageText(kMsgActionNeedsArea)},
      {"FORWARDTO \"\" FROM x", MessageText(kMsgActionNeedsArea)},
      {"COPYTO ARCHIVE LOUD", MessageText(kMsgUnknownOption, "LOUD")},
      {"MOVETO ARCHIVE PUBLIC from \"x\" again", MessageText(kMsgUnknownOption, "again")},
  };
  for (const Case& c : cases) {
    // Each case must end the run with exit code 1. An empty text is reported as an unknown action
    // with an empty word, and a quoted empty area counts as missing.
    EXPECT_EQ(Run([&] { ParseAction(c.text); }), 1) << c.text;
    EXPECT_EQ(err(), FatalReport("the block", c.detail)) << c.text;
  }
}

TEST_F(MessageActionTest, PreparingATargetOpensItAndFinishingClosesIt) {
  DefineArea("AREA ARCHIVE \"Archive\" ME archive");
  g.config_location = "the area";
  // The tag is given in lower case, and it still resolves to ARCHIVE below.
  std::unique_ptr<MessageAction> action = ParseAction("COPYTO archive");
  // Preparing raises the area's open_count by one, and finishing lowers it by one and clears the
  // target.
  PrepareAction(*action);
  Area* archive = FindArea("ARCHIVE");
  ASSERT_EQ(action->target, archive);
  EXPECT_EQ(archive->open_count, 1);
  FinishAction(*action);
  EXPECT_EQ(action->target, nullptr);
  EXPECT_EQ(archive->open_count, 0);

  std::unique_ptr<MessageAction> unknown = ParseAction("MOVETO NOWHERE");
  // An unknown area passes parsing and is only found to be missing here, when the target is
  // resolved.
  EXPECT_EQ(Run([&] { PrepareAction(*unknown); }), 1);
  EXPECT_EQ(err(), FatalReport("the area", MessageText(kMsgUnknownTargetArea, "NOWHERE")));
}

}  // namespace
}  // namespace morvex::testing
