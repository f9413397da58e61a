/*
 * Edits text as fixed-length fields padded with blanks, and adds small tests on characters,
 * numbers, yes/no words and files. The removing and replacing functions share one search and one
 * splice, so a result has the length of its input: growth is cut at the right, shrinkage filled
 * with blanks. Replacement goes directly when the new text shares no character with the search,
 * otherwise in two passes through a marker character. The file test and the log error report
 * through the message routines.
 */
#include "tavrex/core/tavrex_text_tools.h"

#include <filesystem>
#include <string_view>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_messages.h"

namespace tavrex {

namespace {

// Gives 0 for an empty or all-blank text; only the blank counts as padding, so a trailing tab is
// kept as text.
std::size_t trimmed_length(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? 0 : last + 1;
}

// The first occurrence of `search` starting not beyond the trimmed length of `text`.
std::size_t find_within_trimmed(const std::string& text, const std::string& search, std::size_t from = 0) {
    // Without the limit, a search for a blank would go on matching the padding that splice adds,
    // and the loops of the callers would not end.
    const std::size_t p = text.find(search, from);
    return p != std::string::npos && p < trimmed_length(text) ? p : std::string::npos;
}

// Text up to the match, the replacement, the text after the `count` replaced characters, cut
// to the field's length.
std::string splice(const std::string& text, std::size_t at, std::size_t count, const std::string& replacement) {
    // at + count past the end would start substr past the text and throw
    std::string r = text.substr(0, at) + replacement + text.substr(std::min(text.size(), at + count));
    // With "abcd", at 1, count 1 and replacement "XYZ", the joined "aXYZcd" is cut to "aXYZ"; an
    // empty replacement gives "acd" and one blank.
    r.resize(text.size(), ' ');
    return r;
}

// Every occurrence replaced, the search restarting from the left after each. A replacement
// that holds the search again (which the callers avoid) resumes after what it inserted, so
// that the call ends.
std::string replace_from_left(std::string text, const std::string& search, std::size_t count,
                              const std::string& replacement) {
    if (search.empty()) return text;
    const bool holds_search = replacement.find(search) != std::string::npos;
    std::size_t from = 0;
    for (std::size_t p = find_within_trimmed(text, search); p != std::string::npos;
         p = find_within_trimmed(text, search, from)) {
        const std::string before = text;
        text = splice(text, p, count, replacement);
        from = holds_search ? p + replacement.size() : 0;
        // Replacing "ab " by "ab" in "ab c" takes out two characters and puts the same two back;
        // the search would find them again for ever.
        if (text == before && !holds_search) break;  // a cut replacement that changed nothing
    }
    return text;
}

// The marker must not occur in the input, because the second pass turns each marker into the
// replacement, whatever put it there.
std::string replace_through_marker(const std::string& input, const std::string& search,
                                   const std::string& replacement, char marker) {
    // Trailing blanks of the search must match but are not counted, so they stay in the text.
    const std::size_t count = trimmed_length(search);
    std::string text = replace_from_left(input, search, count, std::string(1, marker));
    return replace_from_left(text, std::string(1, marker), 1, replacement);
}

}  // namespace

std::string remove_substring(const std::string& input, const std::string& substring) {
    std::string text = input;
    if (substring.empty()) return text;
    // A search of blanks only has trimmed length 0; at least one character must go at each turn
    // for the loop to advance.
    const std::size_t count = std::max<std::size_t>(1, trimmed_length(substring));
    for (std::size_t p = find_within_trimmed(text, substring); p != std::string::npos;
         p = find_within_trimmed(text, substring))
        text = splice(text, p, count, "");
    return text;
}

// An empty substring is found in any text and so blanks it.
std::string blank_if_contains(const std::string& input, const std::string& substring) {
    return input.find(substring) != std::string::npos ? std::string(input.size(), ' ') : input;
}

std::string replace_string(const std::string& input, const std::string& search, const std::string& replacement) {
    const std::string_view trimmed(replacement.data(), trimmed_length(replacement));
    // One shared character is enough for the marker route, since inserted text could join its
    // neighbours into a new match. For "ab" replaced by "b" in "aab", the marker gives "a/ " and
    // then "ab ", while replace_string_simple goes on to "b  ".
    if (trimmed.find_first_of(search) == std::string_view::npos)
        return replace_from_left(input, search, trimmed_length(search), replacement);
    char marker = '/';
    if (input.find('/') != std::string::npos) marker = '!';
    if (marker == '!' && input.find('!') != std::string::npos) {
        // Neither "/" nor "!" is free: the first control character the text does not hold.
        for (char c = 1; c < ' '; ++c)
            if (input.find(c) == std::string::npos && replacement.find(c) == std::string::npos) {
                marker = c;
                break;
            }
    }
    return replace_through_marker(input, search, replacement, marker);
}

std::string replace_string_tmp(const std::string& input, const std::string& search, const std::string& replacement) {
    const std::string_view trimmed(replacement.data(), trimmed_length(replacement));
    if (trimmed.find_first_of(search) == std::string_view::npos)
        return replace_from_left(input, search, trimmed_length(search), replacement);
    // The null character serves as marker without a check that the input is free of it.
    return replace_through_marker(input, search, replacement, '\0');
}

std::string replace_string_simple(const std::string& input, const std::string& search,
                                  const std::string& replacement) {
    return replace_from_left(input, search, trimmed_length(search), replacement);
}

// At most one flag is set: the listed punctuation counts as alpha, "." and "-" as numeric, and a
// blank or "+" as neither.
void test_alpha_numeric(char c, bool& alpha, bool& numeric) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    alpha = letter || std::string_view(",!?#;_()/\\").find(c) != std::string_view::npos;
    numeric = !alpha && ((c >= '0' && c <= '9') || c == '.' || c == '-');
}

// Integer division drops the remainder: 7 and 3 give 2 * 3 = 6, not 7. m must not be 0.
bool test_multiple(int n, int m) { return (n / m) * m == n; }

// Only the first character decides, so a leading blank gives false.
bool is_yes_value(const std::string& text) {
    return !text.empty() && (text[0] == '1' || text[0] == 'y' || text[0] == 'Y');
}

bool is_no_value(const std::string& text) { return !text.empty() && (text[0] == '0' || text[0] == 'n'); }

// Zero gives 1, so a product with the sign does not vanish.
float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

float sign_of_integer(int n) { return n < 0 ? -1.0f : 1.0f; }

void test_file_exist(const std::string& file_name, bool& exists, const std::string& mode) {
    const std::string name = trim_right(file_name);
    std::error_code ec;
    // The error-code form makes a failed query count as a missing file instead of throwing.
    exists = !name.empty() && std::filesystem::exists(name, ec);
    if (exists || mode.substr(0, 3) != "out") return;
    const std::string message = " >>> " + name + " does not exist !";
    if (name.find(".gif") == std::string::npos)
        write_spaced_message(message);
    else
        write_screen_and_log(message);
}

void write_log_open_error() {
    write_screen_and_log("");
    write_screen_and_log("  !! Problem opening tavrex.log file. Please exit other instances of TAVREX. !!");
    write_screen_and_log("  !! Program will be stopped. !!");
    write_screen_and_log("");
    rt::stop_program(1);
}

}  // namespace tavrex
