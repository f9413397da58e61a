#pragma once
// The HTML data-collection report of the diffractometer shown as text or in the browser.
#include <string>

namespace tavrex {

// nreport.html of the working folder: in the browser when asked (BROWSE) and one is set,
// otherwise each line as text on the screen and in the log.
void READ_NREPORT_HTML();
// The tags and entities of one report line turned into plain text, in place.
void HTML_TO_TEXT(std::string& line);

}  // namespace tavrex
