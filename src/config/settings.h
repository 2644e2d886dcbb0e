// The configuration values of one run, named after their keywords, with their
// defaults. The driver owns the one instance (see globals.h).
#ifndef MORVEX_CONFIG_SETTINGS_H_
#define MORVEX_CONFIG_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/fido_address.h"

namespace morvex {

// A text block of the configuration (AFXFOUNDHDR ... ENDTXT): its lines in order.
using TemplateLines = std::vector<std::string>;

enum Language : int { kFrench = 0, kEnglish = 1, kGerman = 2 };

struct Settings {
  int32_t fido_user_no = 0;          // FIDOUSERNO
  int32_t squish_user_no = 0;        // SQUISHUSERNO
  bool debug = false;                // DEBUG (keyword or switch)
  bool rescan = false;               // RESCAN (keyword or switch)
  int language = kFrench;            // FRANCAIS / ENGLISH / DEUTSCH, else from the locale
  int32_t log_size_limit = 262144;   // LOGSIZELIMIT, 0 = never cut
  FidoAddress main_address;          // MAINADDRESS
  int32_t afx_max_answers = 20;      // AFXMAXANSWERS
  int32_t afx_max_desc_lines = 20;   // AFXMAXDESCLINES
  int32_t max_ann_per_msg = 100000;  // MAXANNPERMSG
  int32_t lock_timeout = 10000;      // LOCKTIMEOUT, milliseconds
  bool uppercase_fnames = false;     // UPPERCASEFNAMES
  bool add_debug_kludges = false;    // ADDDEBUGKLUDGES
  std::string areas_written_to;      // AREASWRITTENTO
  std::string soup_import_path;      // SOUPIMPORTPATH, ends in '/' once set
  std::string soup_export_path;      // SOUPEXPORTPATH, ends in '/' once set
  std::string soup_newsrc_file;      // SOUPNEWSRCFILE
  std::string soup_email;            // SOUPEMAIL, at most 80 characters
  std::string soup_organization;     // SOUPORGANIZATION, at most 80 characters
  std::string internet_address;      // INTERNETADDRESS
  // SOUPMSGIDDOMAIN: the domain of the Message-IDs the SOUP export makes
  // from MSGID kludges. Its first label is the default network name (for an
  // MSGID without "@network"), the rest is put after any network name:
  // 2:320/100@fidonet gives <2_320/100_0_SERIAL@fidonet.org>.
  std::string soup_msgid_domain = "fidonet.org";
  std::string run_at_startup;        // RUNATSTARTUP
  std::string run_at_end;            // RUNATEND
  std::optional<TemplateLines> afx_found_hdr;   // AFXFOUNDHDR
  std::optional<TemplateLines> afx_found_ftr;   // AFXFOUNDFTR
  std::optional<TemplateLines> afx_more_to_come;  // AFXMORETOCOME
  std::optional<TemplateLines> forward_hdr;     // FORWARDHDR

  // Command-line flags.
  bool no_soup_in = false;    // NOSOUPIN
  bool no_soup_out = false;   // NOSOUPOUT
  bool no_msg_flt = false;    // NOMSGFLT
  bool no_file_flt = false;   // NOFILEFLT
  bool init_ptr = false;      // INITPTR
  bool check = false;         // CHECK
};

}  // namespace morvex

#endif  // MORVEX_CONFIG_SETTINGS_H_
