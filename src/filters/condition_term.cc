#include "filters/condition_term.h"

#include <cstddef>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"
#include "platform/code_page.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

struct TermKeyword {
  const char* word;
  uint32_t flag;
};

constexpr TermKeyword kTermKeywords[] = {
    {"NOT", kTermNot},           {"EXACT", kTermExact},     {"CASE", kTermCase},
    {"FROM", kTermFrom},         {"TO", kTermTo},           {"SUBJECT", kTermSubject},
    {"HEADER", kTermHeader},     {"KLUDGES", kTermKludges}, {"MESSAGE", kTermMessage},
    {"ALL", kTermAll},           {"ORIGIN", kTermOrigin},   {"DEST", kTermDest},
    {"QUOTEPCT", kTermQuotePct},
};

// The fields QUOTEPCT cannot be combined with.
constexpr uint32_t kNotWithQuotePct =
    kTermFrom | kTermTo | kTermSubject | kTermMessage | kTermOrigin | kTermDest;
// The fields whose presence keeps ALL from being added.
constexpr uint32_t kChosenFields = kNotWithQuotePct | kTermQuotePct;

// Flag words of the debug description, in the order they are listed.
constexpr TermKeyword kDescribedFlags[] = {
    {" Not", kTermNot},         {" Exact", kTermExact},  {" CaseSens", kTermCase},
    {" From", kTermFrom},       {" To", kTermTo},        {" Subject", kTermSubject},
    {" Kludges", kTermKludges}, {" Text", kTermMessage}, {" Origin", kTermOrigin},
    {" Dest", kTermDest},
};

// Percentages never exceed 100; a larger bound is kept at this value so that
// "n + 1" cannot overflow.
constexpr int64_t kMaxBound = 1000000000;

inline unsigned char Fold(char c) { return platform::FoldChar(static_cast<unsigned char>(c)); }

struct OperatorWord {
  const char* word;
  TermOperator op;
};

constexpr OperatorWord kOperatorWords[] = {
    {"OR", TermOperator::kOr},
    {"AND", TermOperator::kAnd},
    {"XOR", TermOperator::kXor},
};

// Applies one keyword token; false when the word is none.
bool ApplyKeyword(const std::string& word, ConditionTerm* term) {
  for (const OperatorWord& entry : kOperatorWords) {
    if (word == entry.word) {
      term->op = entry.op;
      return true;
    }
  }
  for (const TermKeyword& keyword : kTermKeywords) {
    if (word == keyword.word) {
      term->flags |= keyword.flag;
      return true;
    }
  }
  return false;
}

// A QUOTEPCT bound: decimal digits only, blanks around them ignored.
int32_t ReadBound(std::string_view part, std::string_view whole) {
  const std::string digits = TrimBlanks(part);
  bool number = !digits.empty();
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      number = false;
      break;
    }
    value = value * 10 + (c - '0');
    if (value > kMaxBound) value = kMaxBound;
  }
  if (!number) {
    // An empty part would make an empty parameter: name the whole range then.
    FatalError(g.config_location,
               MessageText(kMsgQuotePctBoundNotNumber, digits.empty() ? whole : part));
  }
  return static_cast<int32_t>(value);
}

void ReadPercentRange(ConditionTerm* term) {
  const std::string_view text = term->text;
  if (text.front() == '>') {
    term->min_percent = ReadBound(text.substr(1), text) + 1;
    term->max_percent = 100;
  } else if (text.front() == '<') {
    term->min_percent = 0;
    term->max_percent = ReadBound(text.substr(1), text) - 1;
  } else {
    const std::size_t dash = text.find('-');
    const std::string_view low = text.substr(0, dash);
    const std::string_view high =
        dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
    term->min_percent = ReadBound(low, text);
    term->max_percent = ReadBound(high, text);
  }
}

// One piece of an address pattern: 1 to 5 decimal digits up to 65535,
// blanks around them ignored.
bool IsAddressPiece(std::string_view piece) {
  const std::string digits = TrimBlanks(piece);
  if (digits.empty() || digits.size() > 5) return false;
  uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value <= 0xFFFF;
}

// zone:net/node or zone:net/node.point, every part a number. ParseAddress
// itself would read a missing or unreadable part as 0, which in a pattern
// means "any value" and would widen the filter without a word.
bool IsAddressPattern(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::size_t slash = text.find('/', colon + 1);
  if (slash == std::string_view::npos) return false;
  const std::string_view after = text.substr(slash + 1);
  const std::size_t dot = after.find('.');
  if (!IsAddressPiece(text.substr(0, colon)) ||
      !IsAddressPiece(text.substr(colon + 1, slash - colon - 1)) ||
      !IsAddressPiece(after.substr(0, dot))) {
    return false;
  }
  return dot == std::string_view::npos || IsAddressPiece(after.substr(dot + 1));
}

bool EqualFolded(std::string_view field, std::string_view upper_text) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (Fold(field[i]) != static_cast<unsigned char>(upper_text[i])) return false;
  }
  return true;
}

// Whether the upper-case text occurs in the field once the field is folded.
// Each candidate start is found by its first character; the field is never
// copied. For a term without a skip table (not read by ParseTerm).
bool ContainsFolded(std::string_view field, std::string_view upper_text) {
  const std::size_t n = upper_text.size();
  if (field.size() < n) return false;
  const unsigned char first = static_cast<unsigned char>(upper_text[0]);
  const std::size_t last_start = field.size() - n;
  for (std::size_t i = 0; i <= last_start; ++i) {
    if (Fold(field[i]) != first) continue;
    std::size_t k = 1;
    while (k < n && Fold(field[i + k]) == static_cast<unsigned char>(upper_text[k])) ++k;
    if (k == n) return true;
  }
  return false;
}

// The same with the term's skip table: the window's last character decides
// how far the window moves; only a window whose last character matches is
// compared from its start.
bool ContainsFoldedSkipping(std::string_view field, const ConditionTerm& term) {
  const std::string_view text = term.text;
  const std::size_t n = text.size();
  if (field.size() < n) return false;
  const unsigned char last = static_cast<unsigned char>(text[n - 1]);
  const std::size_t last_start = field.size() - n;
  std::size_t i = 0;
  while (i <= last_start) {
    const unsigned char c = Fold(field[i + n - 1]);
    if (c == last) {
      std::size_t k = 0;
      while (k + 1 < n && Fold(field[i + k]) == static_cast<unsigned char>(text[k])) ++k;
      if (k + 1 == n) return true;
    }
    i += term.skip[c];
  }
  return false;
}

// Horspool's table over folded characters: the distance from the last
// occurrence of a character among the text's first n - 1 characters to its
// end, n for a character not among them (at most 255: a shorter move is
// always safe).
void FillSkipTable(ConditionTerm* term) {
  const std::string_view text = term->text;
  const std::size_t n = text.size();
  const auto cap = [](std::size_t value) {
    return static_cast<uint8_t>(value > 255 ? 255 : value);
  };
  term->skip.fill(cap(n));
  for (std::size_t j = 0; j + 1 < n; ++j) {
    term->skip[static_cast<unsigned char>(text[j])] = cap(n - 1 - j);
  }
}

}  // namespace

std::unique_ptr<ConditionTerm> ParseTerm(bool include, std::string_view text) {
  auto term = std::make_unique<ConditionTerm>();
  term->include = include;
  std::string rest = TrimBlanks(text);
  while (!rest.empty()) {
    if (rest.front() == '"') {
      term->text = NextQuotedToken(&rest, ' ');
      continue;
    }
    const std::string token = NextToken(&rest, ' ');
    if (!ApplyKeyword(UpperCase(token), term.get())) {
      FatalError(g.config_location, MessageText(kMsgUnknownKeyword, token));
    }
  }

  if (term->text.empty()) FatalError(g.config_location, MessageText(kMsgSearchTextMissing));
  if (!include && term->op != TermOperator::kOr) {
    FatalError(g.config_location, MessageText(kMsgExcludeWithAndOrXor));
  }
  if ((term->flags & kTermQuotePct) != 0) {
    if ((term->flags & kNotWithQuotePct) != 0) {
      FatalError(g.config_location, MessageText(kMsgQuotePctWithField));
    }
    ReadPercentRange(term.get());
  }
  if ((term->flags & kTermCase) == 0) term->text = UpperCase(term->text);
  if ((term->flags & (kTermOrigin | kTermDest)) != 0) {
    if (!IsAddressPattern(term->text)) {
      FatalError(g.config_location, MessageText(kMsgNotAnAddressPattern, term->text));
    }
    ParseAddress(term->text, &term->address);
  }
  if ((term->flags & kChosenFields) == 0) term->flags |= kTermAll;
  if ((term->flags & (kTermCase | kTermExact)) == 0) FillSkipTable(term.get());
  return term;
}

bool TextMatches(const ConditionTerm& term, std::string_view field) {
  const std::string_view text = term.text;
  if (field.empty() || text.empty()) return false;
  const bool with_case = (term.flags & kTermCase) != 0;
  if ((term.flags & kTermExact) != 0) {
    if (field.size() != text.size()) return false;
    return with_case ? field == text : EqualFolded(field, text);
  }
  if (with_case) return field.find(text) != std::string_view::npos;
  return term.skip[0] != 0 ? ContainsFoldedSkipping(field, term) : ContainsFolded(field, text);
}

bool AddressMatches(const FidoAddress& pattern, const FidoAddress& address) {
  return (pattern.zone == 0 || pattern.zone == address.zone) &&
         (pattern.net == 0 || pattern.net == address.net) &&
         (pattern.node == 0 || pattern.node == address.node) &&
         (pattern.point == 0 || pattern.point == address.point);
}

std::vector<std::string_view> TermWords() {
  std::vector<std::string_view> words;
  for (const OperatorWord& entry : kOperatorWords) words.push_back(entry.word);
  for (const TermKeyword& keyword : kTermKeywords) words.push_back(keyword.word);
  return words;
}

std::string DescribeTerm(const ConditionTerm& term) {
  std::string line = term.include ? " .Include" : " .Exclude";
  switch (term.op) {
    case TermOperator::kOr:
      line += " Or";
      break;
    case TermOperator::kAnd:
      line += " And";
      break;
    case TermOperator::kXor:
      line += " XOr";
      break;
  }
  for (const TermKeyword& flag : kDescribedFlags) {
    if ((term.flags & flag.flag) != 0) line += flag.word;
  }
  if ((term.flags & kTermQuotePct) != 0) {
    line += ' ' + IntToStr(term.min_percent) + "<=QuotePct<=" + IntToStr(term.max_percent);
  } else {
    line += " \"" + term.text + '"';
  }
  return line;
}

}  // namespace morvex
