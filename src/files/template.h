// Templates: blocks of text lines written in the configuration file (and in
// filter blocks) that the program copies into messages and answer files,
// with {Name} references to template variables (files/template_variables.h)
// filled in as they are emitted (files/template_expansion.h).
//
// A block follows its keyword line and ends at a line ENDTXT:
//
//   AFXFOUNDHDR
//   Files found for {OrgFrom} on {CurrentDate}:
//   "   indented text with blanks kept at both ends   "
//
//   endtxt
//
//  - Every line is taken exactly as written, leading and trailing blanks
//    included; an empty line is a line of the template.
//  - A line whose trimmed text has at least two characters and begins and
//    ends with a double quote stands for the text between those quotes,
//    exactly (blanks just inside the quotes are kept): the way to make
//    blanks at the ends of a line visible.
//  - The line ENDTXT, in any case and with blanks around it, ends the block
//    and is not part of it; so does "ENDTXT" in quotes.
//  - Lines count up to their 255th character (config/config_file.h).
#ifndef MORVEX_FILES_TEMPLATE_H_
#define MORVEX_FILES_TEMPLATE_H_

#include <string>

#include "config/settings.h"

namespace morvex {

class ConfigFile;

// The lines of a template in order, an empty line as an empty element.
// Templates are read once and never changed: expansion works on copies.
using Template = TemplateLines;

// Reads a template from `file`, positioned after the keyword line, up to and
// including the ENDTXT line. Adds one to `line_number` for every line read
// and sets g.config_location to `location_prefix` followed by that number,
// so that a report names the line.
//
// Failures end the run (the template is never returned half-read):
//  - the file ends before ENDTXT: FatalError(ConfigLocation, message 110),
//    the heading naming the last line read;
//  - a line holds a NUL byte: message 210, as for any other line of the
//    configuration (text cut at the NUL would be lost from the messages);
//  - the file cannot be read: the unexpected fault 211 with the file's name,
//    under the line that could not be read.
Template ReadTemplate(ConfigFile& file, const std::string& location_prefix, int& line_number);

}  // namespace morvex

#endif  // MORVEX_FILES_TEMPLATE_H_
