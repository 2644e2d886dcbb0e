#include "filters/condition.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "config/globals.h"
#include "config/log.h"
#include "support/text.h"

namespace morvex {
namespace {

// Past this many quoted lines, quoted * 100 is not computed (it would not
// fit 32 bits); the total is divided by 100 instead.
constexpr int64_t kLargeQuotedCount = 10000000;

// The quoted percentage, computed at most once per evaluation.
class LazyPercentage {
 public:
  explicit LazyPercentage(const Message& message) : message_(message) {}
  int Get() {
    if (value_ < 0) value_ = QuotedPercentage(message_);
    return value_;
  }

 private:
  const Message& message_;
  int value_ = -1;
};

// A body line as a term sees it: without the CR that ends a paragraph, so
// that an EXACT term can equal a whole line.
std::string_view BodyText(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool FindsText(const ConditionTerm& term, const Message& message) {
  const uint32_t flags = term.flags;
  if ((flags & kTermFrom) != 0 && TextMatches(term, message.from)) return true;
  if ((flags & kTermTo) != 0 && TextMatches(term, message.to)) return true;
  if ((flags & kTermSubject) != 0 && TextMatches(term, message.subject)) return true;
  if ((flags & kTermKludges) != 0) {
    for (const std::string& kludge : message.kludges) {
      if (TextMatches(term, kludge)) return true;
    }
  }
  if ((flags & kTermMessage) != 0) {
    for (const std::string& line : message.lines) {
      if (TextMatches(term, BodyText(line))) return true;
    }
  }
  return false;
}

// The term's finding before NOT.
bool Finds(const ConditionTerm& term, const Message& message, LazyPercentage* percentage) {
  const uint32_t flags = term.flags;
  if ((flags & kTermQuotePct) != 0) {
    const int percent = percentage->Get();
    if (percent >= term.min_percent && percent <= term.max_percent) return true;
  }
  if ((flags & kTermOrigin) != 0 && AddressMatches(term.address, message.orig_addr)) return true;
  if ((flags & kTermDest) != 0 && AddressMatches(term.address, message.dest_addr)) return true;
  return (flags & kTermTextFields) != 0 && FindsText(term, message);
}

void AddDebugKludge(const ConditionTerm& term, Message& message, LazyPercentage* percentage) {
  if ((term.flags & kTermQuotePct) != 0) {
    message.SetKludge("QUOTE%:", IntToStr(percentage->Get()));
    return;
  }
  std::string value = message.GetKludge("KWRD:");
  if (!value.empty()) AppendShort(&value, ", ");
  AppendShort(&value, term.text);
  message.SetKludge("KWRD:", value);
}

bool IsQuoteLine(std::string_view line) {
  return line.substr(0, 4).find('>') != std::string_view::npos;
}

}  // namespace

bool Matches(const Condition& condition, Message& message) {
  LazyPercentage percentage(message);
  bool result = false;
  for (const ConditionTerm* term : condition) {
    if (term == nullptr) continue;
    if (result && term->include && term->op == TermOperator::kOr) continue;
    if (!result && (term->op == TermOperator::kAnd || !term->include)) continue;
    bool finding = Finds(*term, message, &percentage);
    if ((term->flags & kTermNot) != 0) finding = !finding;
    if (!term->include) {
      if (finding) result = false;
      continue;
    }
    switch (term->op) {
      case TermOperator::kOr:
        result = result || finding;
        break;
      case TermOperator::kAnd:
        result = result && finding;
        break;
      case TermOperator::kXor:
        result = result != finding;
        break;
    }
    if (result && finding && g.settings.add_debug_kludges) {
      AddDebugKludge(*term, message, &percentage);
    }
  }
  return result;
}

int QuotedPercentage(const Message& message) {
  int64_t total = static_cast<int64_t>(message.lines.size());
  int64_t quoted = 0;
  for (const std::string& line : message.lines) {
    // A trailer line is left out of the total, so it must not count as
    // quoted either ("--->" or " * >"): the share would pass 100.
    if (line.empty() || line == "\r" || IsTrailerLine(line)) {
      --total;
    } else if (IsQuoteLine(line)) {
      ++quoted;
    }
  }
  if (total <= 0) return 0;
  if (quoted <= kLargeQuotedCount) return static_cast<int>(quoted * 100 / total);
  return static_cast<int>(quoted / (total / 100));
}

void DumpCondition(const Condition& condition) {
  for (const ConditionTerm* term : condition) {
    if (term != nullptr) LogLine(DescribeTerm(*term));
  }
}

}  // namespace morvex
