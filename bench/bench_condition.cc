// Filter conditions over 100,000 messages of about 2 KB held in memory, with
// the three kinds of term a filter stage typically runs, none of which
// matches (so every body line is searched):
//  (a) a case-insensitive text search in the body;
//  (b) the same with CASE;
//  (c) an ORIGIN pattern;
//  (d) a QUOTEPCT range;
//  (e) the three conditions (a), (c), (d) one after the other, as three
//      filters of one area would run them.
// Each is timed against a plain pass over the same body bytes
// (std::string_view::find of the text in every line, case-sensitive), the
// least any search must do. MORVEX_BENCH_MESSAGES changes the count.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench_util.h"
#include "filters/condition.h"
#include "msgbase/message.h"

namespace {

using morvex::Condition;
using morvex::Message;
using morvex::bench::MessageCount;
using morvex::bench::WallSeconds;

// A body of 28 lines of ordinary prose (a few quoted), then a tear, origin
// and SEEN-BY line; about 2 KB.
std::vector<Message> MakeMessages(int count) {
  static const char* const kWords[] = {
      "the",    "sysop",   "uploaded", "new",     "files",    "to",      "area",    "utilities",
      "please", "check",   "for",      "updates", "Nodelist", "segment", "routing", "Zone",
      "mailer", "session", "echomail", "Tosser",  "config",   "version", "upgrade", "users",
  };
  constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);
  std::vector<Message> messages(static_cast<std::size_t>(count));
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    Message& message = messages[static_cast<std::size_t>(i)];
    message.from = "Some User";
    message.to = "All";
    message.subject = "Re: new files this week";
    message.orig_addr = {2, 320, static_cast<uint16_t>(200 + i % 50), 0};
    message.kludges = {"MSGID: 2:320/200 1234abcd", "PID: Morvex 09", "CHRS: IBMPC 2"};
    for (int line = 0; line < 28; ++line) {
      std::string text = line % 9 == 0 ? "> " : "";
      while (text.size() < 66) {
        seed = seed * 1103515245 + 12345;
        text += kWords[(seed >> 16) % kWordCount];
        text += ' ';
      }
      text += '\r';
      message.lines.push_back(text);
    }
    message.lines.push_back("--- Morvex 09\r");
    message.lines.push_back(" * Origin: somewhere (2:320/200)\r");
    message.lines.push_back("SEEN-BY: 320/100 200 201 202\r");
  }
  return messages;
}

Condition MakeCondition(const std::vector<std::string>& terms) {
  Condition condition;
  for (const std::string& term : terms) condition.Insert(morvex::ParseTerm(true, term).release());
  return condition;
}

// Seconds for evaluating every condition against every message; aborts if
// any matches, which would cut the work short.
double TimeConditions(const std::vector<Condition*>& conditions, std::vector<Message>& messages) {
  const double start = WallSeconds();
  for (Message& message : messages) {
    for (const Condition* condition : conditions) {
      if (morvex::Matches(*condition, message)) {
        std::fprintf(stderr, "a condition matched\n");
        std::exit(1);
      }
    }
  }
  return WallSeconds() - start;
}

double TimePlainFind(std::string_view text, const std::vector<Message>& messages) {
  const double start = WallSeconds();
  std::size_t found = 0;
  for (const Message& message : messages) {
    for (const std::string& line : message.lines) {
      if (std::string_view(line).find(text) != std::string_view::npos) ++found;
    }
  }
  const double seconds = WallSeconds() - start;
  if (found != 0) std::printf("(plain search found %zu)\n", found);
  return seconds;
}

}  // namespace

int main() {
  const int count = MessageCount();
  std::vector<Message> messages = MakeMessages(count);
  std::size_t bytes = 0;
  for (const Message& message : messages) {
    for (const std::string& line : message.lines) bytes += line.size();
  }
  std::printf("%d messages, %.1f MB of body text\n", count, static_cast<double>(bytes) / 1e6);

  Condition text = MakeCondition({"\"unsubscribe\" MESSAGE"});
  Condition text_case = MakeCondition({"\"unsubscribe\" CASE MESSAGE"});
  Condition origin = MakeCondition({"\"2:320/100\" ORIGIN"});
  Condition quoted = MakeCondition({"\">50\" QUOTEPCT"});

  const double plain = TimePlainFind("unsubscribe", messages);
  const struct {
    const char* what;
    std::vector<Condition*> conditions;
  } runs[] = {
      {"(a) text, any case", {&text}},
      {"(b) text, CASE", {&text_case}},
      {"(c) ORIGIN pattern", {&origin}},
      {"(d) QUOTEPCT range", {&quoted}},
      {"(e) (a), (c) and (d)", {&text, &origin, &quoted}},
  };
  std::printf("%-24s %8.3f s\n", "plain find in the body", plain);
  for (const auto& run : runs) {
    const double seconds = TimeConditions(run.conditions, messages);
    std::printf("%-24s %8.3f s  ratio %6.2f  (%.2f us per message, %.0f MB/s)\n", run.what, seconds,
                seconds / plain, seconds * 1e6 / count, static_cast<double>(bytes) / 1e6 / seconds);
  }
  return 0;
}
