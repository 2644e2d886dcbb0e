// Template expansion over the bodies of 100,000 forwarded messages of about
// 2 KB (31 lines each) held in memory, with the variables a FORWARD action
// sets (global, two message sets, two area sets: 34 variables):
//  (a) bodies without any brace, the common case;
//  (b) the same bodies with a four-line header of references in front and a
//      few braces in the text that name nothing ("{grin}", "a{b").
// Each is timed against a plain pass over the same lines looking for "{"
// (std::string::find), the least any expansion must do.
// MORVEX_BENCH_MESSAGES changes the count.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "areas/area.h"
#include "bench_util.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"
#include "msgbase/message.h"

namespace {

using morvex::bench::MessageCount;
using morvex::bench::WallSeconds;
using Body = std::vector<std::string>;

// 28 lines of prose of about 66 characters, then tear, origin and SEEN-BY.
// With `braces`, a header of references first and a few stray braces.
std::vector<Body> MakeBodies(int count, bool braces) {
  static const char* const kWords[] = {
      "the",    "sysop",   "uploaded", "new",     "files",    "to",      "area",    "utilities",
      "please", "check",   "for",      "updates", "Nodelist", "segment", "routing", "Zone",
      "mailer", "session", "echomail", "Tosser",  "config",   "version", "upgrade", "users",
  };
  constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);
  std::vector<Body> bodies(static_cast<std::size_t>(count));
  unsigned seed = 12345;
  for (Body& body : bodies) {
    if (braces) {
      body.push_back("* Forwarded from {OrgArea} ({OrgMsgType}) to {DstArea}\r");
      body.push_back("* Original by {OrgFrom} to {OrgTo}, {OrgLineCnt} lines\r");
      body.push_back("* Subject: {OrgSubject} on {CurrentDate} {CurrentTime}\r");
      body.push_back("\r");
    }
    for (int line = 0; line < 28; ++line) {
      std::string text = line % 9 == 0 ? "> " : "";
      if (braces && line % 7 == 3) text += "{grin} a{b ";
      while (text.size() < 66) {
        seed = seed * 1103515245 + 12345;
        text += kWords[(seed >> 16) % kWordCount];
        text += ' ';
      }
      text += '\r';
      body.push_back(text);
    }
    body.push_back("--- Morvex 09\r");
    body.push_back(" * Origin: somewhere (2:320/200)\r");
    body.push_back("SEEN-BY: 320/100 200 201 202\r");
  }
  return bodies;
}

void SetForwardVariables(morvex::TemplateVariableList& list) {
  morvex::SetGlobalVariables(list);
  morvex::Message message;
  message.from = "Joe Sixpack";
  message.to = "All";
  message.subject = "New files this week";
  message.lines.resize(31);
  morvex::SetMessageVariables(list, "Org", message);
  morvex::SetMessageVariables(list, "Dst", message);
  morvex::Area area;
  area.tag = "FIDO.SYSOP";
  area.path = "msg/sysop";
  morvex::SetAreaVariables(list, "Org", area);
  morvex::SetAreaVariables(list, "Dst", area);
}

std::size_t Bytes(const std::vector<Body>& bodies) {
  std::size_t bytes = 0;
  for (const Body& body : bodies) {
    for (const std::string& line : body) bytes += line.size();
  }
  return bytes;
}

double TimePlainScan(const std::vector<Body>& bodies) {
  const double start = WallSeconds();
  std::size_t found = 0;
  for (const Body& body : bodies) {
    for (const std::string& line : body) {
      if (line.find('{') != std::string::npos) ++found;
    }
  }
  const double seconds = WallSeconds() - start;
  std::printf("(plain scan: %zu lines with a brace)\n", found);
  return seconds;
}

double TimeExpansion(std::vector<Body>& bodies, const morvex::TemplateVariableList& list) {
  const double start = WallSeconds();
  for (Body& body : bodies) morvex::ExpandTemplate(body, list);
  return WallSeconds() - start;
}

}  // namespace

int main() {
  const int count = MessageCount();
  morvex::TemplateVariableList list;
  SetForwardVariables(list);
  std::printf("%d messages, %d variables\n", count, list.Count());
  for (bool braces : {false, true}) {
    std::vector<Body> bodies = MakeBodies(count, braces);
    const std::size_t bytes = Bytes(bodies);
    const double plain = TimePlainScan(bodies);
    const double seconds = TimeExpansion(bodies, list);
    std::printf("%s: %.1f MB, plain scan %.3f s, expansion %.3f s, ratio %.2f (%.0f MB/s)\n",
                braces ? "(b) header and stray braces" : "(a) no braces",
                static_cast<double>(bytes) / 1e6, plain, seconds, seconds / plain,
                static_cast<double>(bytes) / 1e6 / seconds);
  }
  return 0;
}
