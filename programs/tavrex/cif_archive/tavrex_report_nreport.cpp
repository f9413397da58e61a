/*
 * Turns the tagged lines of nreport.html into plain text for the screen and the log, unless the
 * browser takes over the file. READ_NREPORT_HTML reads one record at a time and HTML_TO_TEXT
 * rewrites that record in place through an ordered table of exact, case-sensitive strings. Nothing
 * is carried from one record to the next, so a tag split over two records is not recognised.
 */
#include "tavrex/cif_archive/tavrex_report_nreport.h"

#include <string_view>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {

constexpr int nreport_unit = 79;
constexpr std::size_t nreport_line_length = 265;

// Every occurrence, from the left, replaced once; the inserted text is not searched again.
void replace_all(std::string& line, std::string_view sought, std::string_view replacement) {
    std::string out;
    std::size_t from = 0;
    for (auto p = line.find(sought); p != std::string::npos; p = line.find(sought, from)) {
        out.append(line, from, p - from);
        out.append(replacement);
        from = p + sought.size();
    }
    out.append(line, from, std::string::npos);
    line = out;
}

// Every occurrence removed, the search starting again from the left after each removal: a
// tag formed where two pieces join goes as well ("<P<P>>x" gives "x").
void remove_all(std::string& line, std::string_view sought) {
    // The sought text must not be empty: find would match at 0 again and again while erase removed
    // nothing, and the loop would not end.
    for (auto p = line.find(sought); p != std::string::npos; p = line.find(sought)) line.erase(p, sought.size());
}

}  // namespace

void HTML_TO_TEXT(std::string& line) {
    writer_trace("HTML_TO_TEXT");
    // The steps run from top to bottom, each on the result of those before. The decoded less-than
    // sign gets a blank on both sides, so one standing before "P>" reads "< P>" and the later tag
    // steps leave it alone.
    static const std::pair<std::string_view, std::string_view> steps[] = {
        {"&deg;", " deg."},
        {"&lt;", " < "},
        {"<TD>", "  "},
        {"</TH>", "  "},
        {"&nbsp;", "  "},
        {"<TD ALIGN=RIGHT>", "  "},
        {"<P>", ""},
        {"<BR>", " "},
        {"<HR>", ""},
        {"</TD>", ""},
        {"<TR>", ""},
        {"</TR>", ""},
        {"<TH ALIGN='LEFT'>", ""},
        {"<TH>", ""},
        {"<TT>", ""},
        {"</TT>", ""},
        {"<HTML>", ""},
        {"</HTML>", ""},
        {"<HEAD>", ""},
        {"</HEAD>", ""},
        {"<TITLE>", ""},
        {"</TITLE>", ""},
        {"<BODY>", ""},
        {"</BODY>", ""},
        {"<TABLE BORDER>", ""},
        {"</TABLE>", ""},
        {"<H1>", ""},
        {"</H1>", ""},
        {"<H2>", "*** "},
        {"</H2>", " ***"},
        {"<H3>", " >> "},
        {"</H3>", ""},
    };
    for (const auto& [sought, replacement] : steps) {
        if (replacement.empty())
            remove_all(line, sought);
        else
            replace_all(line, sought, replacement);
    }
    // The whole line is dropped, whatever else it holds; the caller still writes it, as a blank
    // line.
    if (line.find("<ADDRESS>") != std::string::npos) line.clear();
}

void READ_NREPORT_HTML() {
    writer_trace("READ_NREPORT_HTML");
    const std::string name = "nreport.html";
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) return;
    if (writer_switches.browse_nreport && external_applications.BROWSER_exists) {
        launch_browser(name);
        return;
    }
    rt::close(nreport_unit);
    // A missing file was passed over quietly above, but one that exists and cannot be opened stops
    // the program.
    if (auto r = rt::open_read(nreport_unit, name); !r.ok()) rt::stop_program(1, r.message);
    std::string line;
    while (rt::read_record(nreport_unit, line).ok()) {
        // The cut comes before the conversion, so the limit counts the characters of the tags too.
        if (line.size() > nreport_line_length) line.resize(nreport_line_length);
        HTML_TO_TEXT(line);
        write_screen_and_log(trim_right(line));
    }
    rt::close(nreport_unit);
}

}  // namespace tavrex
