// Filling in {Name} references with the values of template variables
// (files/template_variables.h), in template lines.
//
// The rule, with positions counted from 1:
//  1. Take the first "{" of the line, at position P.
//  2. The name is the text between P and the first "}" after P (it may be
//     empty and may hold anything, another "{" included). When there is
//     such a "}" and a variable of that name (in any case), the reference,
//     braces included, is replaced by the value and the line cut at 255
//     characters.
//  3. The scan goes on after the value (at P + 1 when nothing was
//     replaced): a value is put in as it is and never expanded again. Values
//     carry text from outside (a requester's name and subject, an area's
//     description), and a "{DefaultPath}" in them must reach the reader as
//     written. The next "{" is looked for from there up to the line's
//     next-to-last character: a "{" in the last position starts nothing.
//  4. Unknown names, an empty pair of braces and a "{" without a later "}"
//     stay as written. There is no escape for a literal brace.
// So "{{CurrentDate}}" gives "{", the date and "}": the first name tried is
// "{CurrentDate", which names nothing.
//
// Only templates are expanded (the blocks of the configuration and the
// sysop's reply files): never a text that came with a message or from a
// file list, such as a forwarded body or a file's description.
//
// Expansion never fails. It ends on any line: every step moves the scan on.
#ifndef MORVEX_FILES_TEMPLATE_EXPANSION_H_
#define MORVEX_FILES_TEMPLATE_EXPANSION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "files/template_variables.h"

namespace morvex {

// Fills in the references of one line in place. A line without "{" costs
// one scan and is left untouched; lookups do not copy the names.
void ExpandLine(std::string& line, const TemplateVariableList& variables);

// ExpandLine on every line of a message body or of a copy of a template.
// A body line that ends a paragraph (its last character a CR) keeps its CR
// even when the expanded line had to be cut: the CR then takes the 255th
// place, so the paragraph does not run into the next line.
void ExpandTemplate(std::vector<std::string>& lines, const TemplateVariableList& variables);

// The same with the program's TemplateVariableList; nothing changes while
// there is none.
void ExpandLine(std::string& line);
void ExpandTemplate(std::vector<std::string>& lines);
// ExpandTemplate on the `count` lines from position `first` of a message
// body, whose other lines are left as they are: the template lines of a
// body that also holds text from outside.
void ExpandTemplateLines(std::vector<std::string>& lines, std::size_t first, std::size_t count);

}  // namespace morvex

#endif  // MORVEX_FILES_TEMPLATE_EXPANSION_H_
