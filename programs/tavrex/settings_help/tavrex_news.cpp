/*
 * Stores the arguments of the NEWS keyword and prints the release notes they select.
 * Identification fills news_selection; the run step then walks the year blocks, drops those that
 * do not match the year and filters the remaining lines by visibility class. What is left passes
 * through one line writer, which sends it to the screen and log, to the log alone or to an HTML
 * page. Identification has to come before the run, which reads what it stored.
 */
#include "tavrex/settings_help/tavrex_news.h"

#include <algorithm>
#include <initializer_list>

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

constexpr int html_guide_unit = 21;

// A public line disappears as soon as the expert-only selection is on, even in expert mode. That
// selection adds nothing by itself: with expert mode off, just the shown_always lines remain.
bool shown(news_class c) {
    const bool flag = news_selection.expert_only;
    switch (c) {
        case news_class::shown_always: return true;
        case news_class::shown_public: return !flag;
        case news_class::shown_expert: return expert_mode;
        case news_class::shown_public_expert: return !flag && expert_mode;
        case news_class::shown_expert_only: return flag && expert_mode;
    }
    return false;
}

// The entry is brought to four characters, so "16" becomes "16  " and its first two characters
// match the last two digits of "2016".
bool selected(const std::string& year) {
    std::string s = news_selection.year;
    s.resize(4, ' ');
    return s.substr(0, 3) == "all" || s.substr(0, 2) == year.substr(2, 2) || s == year;
}

}  // namespace

// Texts go into the page as the console shows them, except a "<" that a browser would take
// for the start of a tag ("mu*<R>", "the <return> key": the browser drops "<R>" and
// "<return>") and an "&" that it would read as a character reference: those are written as
// entities so that no text is lost. "0 < x < 1" and a lone ">" are plain text and stay.
std::string html_shown_text(std::string_view text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the end of the text a blank stands in for the next character, so a final "<" or "&"
        // is copied unchanged.
        char c = text[i], next = i + 1 < text.size() ? text[i + 1] : ' ';
        if (c == '<' && (letter(next) || next == '/' || next == '!' || next == '?')) out += "&lt;";
        else if (c == '&' && (letter(next) || next == '#')) out += "&amp;";
        else out += c;
    }
    return out;
}

void write_news_line(std::string_view kind_in, std::string_view text) {
    const std::string kind = odx::Lower_Case(trim_right(kind_in));
    const std::string t = trim_right(text);
    if (kind == "screen") {
        write_screen_and_log(t.empty() ? std::string() : "   " + t);
    } else if (kind == "html") {
        // A leading "." marks a date line. Its first and last characters are dropped, so ".May
        // 16:" is shown as "May 16".
        if (!t.empty() && t[0] == '.')
            rt::write_record(html_guide_unit, "<span class=\"date\">" + html_shown_text(t.substr(1, t.size() - 2)) + "</span><br>");
        else
            rt::write_record(html_guide_unit, "   " + html_shown_text(t));
    } else if (kind == "text") {
        rt::write_record(log_unit, "   " + t);
    }
}

void write_tavrex_news(std::string_view kind_in) {
    const std::string kind = odx::Lower_Case(trim_right(kind_in));
    if (debug.debug_level_2) write_debug_trace(2, "write_tavrex_news (" + trim_right(kind_in) + ")");
    if (kind != "screen" && kind != "html" && kind != "text") return;
    for (const std::string& l : {std::string(), std::string("  Main new features implemented in TAVREX:"),
                                 std::string("  (for more details, see the TAVREX manual (MAN keyword))"), std::string(" "),
                                 "  " + trim_right(program.author), std::string()})
        write_news_line(kind, l);
    for (const auto& b : news_text::blocks) {
        if (!selected(b.year)) continue;
        for (int i = b.first; i < b.first + b.count; ++i) {
            const auto& l = news_text::lines[i];
            if (shown(l.visibility)) write_news_line(kind, l.text);
        }
    }
}

bool identify_news_keyword(const std::string& k, int argument_count) {
    if (k != "NEWS") return false;
    auto& n = news_selection;
    n.keyword_NEWS = true;
    n.expert_only = false;
    if (argument_count == 0) n.year = "all ";
    // Expert words and a year may come in either order; the last word that is not an expert word
    // becomes the year, cut to four characters.
    for (int i = 0; i < std::min(argument_count, 20); ++i) {
        const std::string& w = keyword_input.argument[i];
        bool expert_word = false;
        for (const char* f : {"EXPERT_ONLY", "ONLY_EXPERT", "EXPERT_MODE", "EXPERT_MODE_ONLY", "ONLY_EXPERT_MODE",
                              "ONLY_MODE_EXPERT", "EXPERT"})
            if (w == f) expert_word = true;
        if (expert_word)
            n.expert_only = true;
        else
            n.year = w.substr(0, 4);
    }
    return true;
}

bool run_news_keyword(const std::string& k) {
    if (k != "NEWS") return false;
    if (news_selection.keyword_NEWS) write_tavrex_news("screen");
    return true;
}

}  // namespace tavrex
