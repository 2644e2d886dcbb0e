#include "files/template_expansion.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "config/globals.h"
#include "support/text.h"

namespace morvex {

void ExpandLine(std::string& line, const TemplateVariableList& variables) {
  constexpr std::size_t npos = std::string::npos;
  std::size_t open = line.find('{');
  // The first "}" after `open`, kept while the line is unchanged: a name
  // that names nothing leaves it valid for every "{" before it.
  std::size_t close = npos;
  // A "{" in the last position starts no reference.
  while (open != npos && open + 1 < line.size()) {
    if (close == npos || close <= open) {
      close = line.find('}', open + 1);
      // No "}" after this "{": none after any later one either.
      if (close == npos) return;
    }
    const std::string_view name(line.data() + open + 1, close - open - 1);
    std::size_t next = open + 1;
    if (const TemplateVariable* variable = variables.Variable(name); variable != nullptr) {
      line.replace(open, close - open + 1, variable->value);
      if (line.size() > kShortStringMax) line.resize(kShortStringMax);
      close = npos;
      next = open + variable->value.size();  // the value is never scanned
    }
    if (next >= line.size()) return;
    open = line.find('{', next);
  }
}

namespace {

void ExpandBodyLine(std::string& line, const TemplateVariableList& variables) {
  const bool paragraph_end = !line.empty() && line.back() == '\r';
  ExpandLine(line, variables);
  // Only the cut at 255 characters can have taken the CR away.
  if (paragraph_end && !line.empty() && line.back() != '\r') line.back() = '\r';
}

}  // namespace

void ExpandTemplate(std::vector<std::string>& lines, const TemplateVariableList& variables) {
  for (std::string& line : lines) ExpandBodyLine(line, variables);
}

void ExpandLine(std::string& line) {
  if (g.template_variable_list != nullptr) ExpandLine(line, *g.template_variable_list);
}

void ExpandTemplate(std::vector<std::string>& lines) {
  if (g.template_variable_list != nullptr) ExpandTemplate(lines, *g.template_variable_list);
}

void ExpandTemplateLines(std::vector<std::string>& lines, std::size_t first, std::size_t count) {
  if (g.template_variable_list == nullptr) return;
  const std::size_t end = std::min(lines.size(), first + count);
  for (std::size_t i = first; i < end; ++i) ExpandBodyLine(lines[i], *g.template_variable_list);
}

}  // namespace morvex
