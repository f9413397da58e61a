#include "text/string_utilities.h"

#include <algorithm>

#include "text/fixed_text.h"

namespace odx {

using ftext::len_trim;
using ftext::trim_right;

void Reset_String_Error() {
    String_Error_Flag = false;
    String_Error_Message.assign(String_Message_Length, ' ');
}

void Set_String_Error(std::string_view message) {
    String_Error_Flag = true;
    String_Error_Message.assign(message.substr(0, std::min(message.size(), String_Message_Length)));
    String_Error_Message.resize(String_Message_Length, ' ');
}

std::string Upper_Case(std::string_view text) {
    std::string s(text);
    Upper_Case_Inplace(s);
    return s;
}

std::string Lower_Case(std::string_view text) {
    std::string s(text);
    Lower_Case_Inplace(s);
    return s;
}

void Upper_Case_Inplace(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void Lower_Case_Inplace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

std::string Remove_Blanks(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ') s += c;
    return s;
}

bool Equal_String_Sets(std::span<const std::string> set1, int n1, std::span<const std::string> set2, int n2,
                       std::size_t entry_length1, std::size_t entry_length2) {
    if (n1 != n2 || entry_length1 != entry_length2) return false;
    if (n1 <= 0) return true;
    // a count above the entries held would read past set1 or set2
    const std::size_t n = std::min({static_cast<std::size_t>(n1), set1.size(), set2.size()});
    // a count above the entries held would read past set2
    const std::size_t m = std::min(static_cast<std::size_t>(n2), set2.size());
    for (std::size_t i = 0; i < n; ++i) {
        bool found = false;
        for (std::size_t j = 0; j < m && !found; ++j) found = ftext::equal_padded(set1[i], set2[j]);
        if (!found) return false;
    }
    return true;
}

void Cut_First_Word(std::string& line, int* rest_length, std::string* word, int* word_length) {
    if (rest_length) *rest_length = 0;
    if (word) word->clear();
    if (word_length) *word_length = 0;

    std::string work = ftext::adjustl(line);
    if (work.empty()) {
        line.clear();
        return;
    }
    const std::size_t p = work.find(' ');
    if (p == std::string::npos) {  // the word fills the line
        if (word) *word = work;
        if (word_length) *word_length = static_cast<int>(work.size());
        line.clear();
        return;
    }
    if (word) *word = work.substr(0, p);
    if (word_length) *word_length = static_cast<int>(p);
    line = ftext::adjustl(std::string_view(work).substr(p));
    if (rest_length) *rest_length = static_cast<int>(len_trim(line));
}

void Split_Words(std::string_view line, std::vector<std::string>& dire, int& count, std::size_t entry_length) {
    Reset_String_Error();
    count = 0;
    const std::size_t capacity = dire.size();
    std::string work(line);
    for (;;) {
        work = ftext::adjustl(work);
        std::string word;
        int wlen = 0;
        if (!work.empty() && work[0] == '"') {  // work[0] of an empty text would read past it
            const std::size_t close = work.find('"', 1);
            if (close == std::string::npos) {
                Set_String_Error("Non balanced quotes!");
                return;
            }
            word = std::string(trim_right(std::string_view(work).substr(1, close - 1)));
            wlen = static_cast<int>(word.size());
            work.erase(0, close + 1);
        } else {
            Cut_First_Word(work, nullptr, &word, &wlen);
        }
        if (wlen == 0) return;
        ++count;
        if (static_cast<std::size_t>(count) > capacity) {
            Set_String_Error("Dimension of DIRE exceeded");
            return;
        }
        std::string entry = word.substr(0, static_cast<std::size_t>(wlen));
        dire[static_cast<std::size_t>(count - 1)] = ftext::fit(entry, entry_length);
    }
}

namespace {

// Start positions (0-based) of the occurrences of sub in text by the counting rule:
// the search resumes at the occurrence's last character, but always advances.
std::vector<std::size_t> counted_occurrences(std::string_view text, std::string_view sub) {
    std::vector<std::size_t> pos;
    if (sub.empty()) return pos;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t p = text.find(sub, from);
        if (p == std::string_view::npos) break;
        pos.push_back(p);
        from = std::max(p + sub.size() - 1, p + 1);
    }
    return pos;
}

}  // namespace

int Count_Substring(std::string_view text, std::string_view substring) {
    return static_cast<int>(counted_occurrences(trim_right(text), trim_right(substring)).size());
}

std::string Text_Before_Last(std::string_view text, std::string_view substring) {
    const std::string_view t = trim_right(text);
    const std::string_view sub = trim_right(substring);
    if (sub.empty()) return std::string(t);
    const std::size_t p = t.rfind(sub);
    if (p == std::string_view::npos) return std::string(t);
    return std::string(trim_right(t.substr(0, p)));
}

void Replace_Substring(std::string& text, std::string_view old_text, std::string_view new_text,
                       std::string& warning) {
    warning.clear();
    if (old_text.empty()) return;
    if (new_text.find(old_text) == std::string_view::npos) {
        // The new text cannot bring the old one back: replace until none is left.
        // The field's padding lets an old text with trailing blanks match at the end.
        const std::size_t pad = ftext::is_blank(old_text) ? 0 : old_text.size() - len_trim(old_text);
        for (;;) {
            const std::string padded = text + std::string(pad, ' ');
            const std::size_t p = padded.find(old_text);
            if (p == std::string::npos) break;
            std::string rest = p + old_text.size() < text.size() ? text.substr(p + old_text.size()) : std::string();
            std::string s = text.substr(0, p);
            s += new_text;
            s += trim_right(rest);
            text = std::string(trim_right(s));
        }
        return;
    }

    // The new text holds the old one: split at the occurrences and rebuild.
    const std::string_view t = trim_right(text);
    const std::string_view old_trim = trim_right(old_text);
    if (old_trim.empty()) return;
    std::vector<std::size_t> starts;
    for (std::size_t from = 0; from < t.size();) {
        const std::size_t p = t.find(old_trim, from);
        if (p == std::string_view::npos) break;
        starts.push_back(p);
        from = p + old_trim.size();  // overlapping occurrences are not taken twice
    }
    if (starts.empty()) return;

    // Each piece is held in a field of 1024 characters; occurrences more than 1024
    // positions apart are warned of.
    constexpr std::size_t segment_length = 1024;
    for (std::size_t k = 1; k < starts.size(); ++k)
        if (starts[k] - starts[k - 1] > segment_length)
            warning = " => Warning! ... string too long to be fetch into the splitted_string";
    auto segment = [&](std::size_t from, std::size_t to) {
        // substr from past the text would throw out_of_range
        if (from >= to || from >= t.size()) return std::string();
        // a segment end past the text would be read past it
        std::string_view s = t.substr(from, std::min(to, t.size()) - from);
        return std::string(trim_right(s.substr(0, std::min(s.size(), segment_length))));
    };
    std::string result;
    std::size_t from = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::string before = segment(from, starts[k]);
        result = std::string(trim_right(result)) + before;
        result += new_text;
        from = starts[k] + old_text.size();
    }
    const std::string last = segment(from, t.size());
    result = std::string(trim_right(result)) + last;
    text = std::string(trim_right(result));
}

std::string Text_After_Last(std::string_view text, std::string_view separator) {
    const std::string_view sep = trim_right(separator);
    if (sep.empty()) return std::string(trim_right(text));
    const std::size_t p = text.rfind(sep);
    if (p == std::string_view::npos) return std::string(trim_right(text));
    return std::string(trim_right(text.substr(p + 1)));
}

std::string Path_Folder(std::string_view path) {
    // The folder ends at the platform's separator, not always at a backslash: cut at a
    // backslash, every Linux path ("data/run/x.pcr") would come back whole as its own
    // folder, and a file name holding a backslash would be cut.
    const std::size_t p = path.rfind(Path_Separator);
    if (p == std::string_view::npos) return std::string(trim_right(path));
    return std::string(trim_right(path.substr(0, p)));
}

std::string File_Extension(std::string_view name, bool keep_dot) {
    const std::string_view n = trim_right(name);
    const std::size_t p = n.rfind('.');
    if (p == std::string_view::npos) return std::string();
    return std::string(n.substr(keep_dot ? p : p + 1));
}

}  // namespace odx
