// The journal of kit calls: an entry's arguments and its text line.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "runtime/system.h"

namespace gui {

namespace detail {

bool is_integer_text(std::string_view s) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The value of an integer text; false when it is not one or does not fit an int.
bool integer_value(std::string_view s, int& v) {
    if (!is_integer_text(s)) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace detail

namespace {

using detail::integer_value;
using detail::is_integer_text;

std::string quoted_text(std::string_view s) {
    std::string q = "\"";
    for (char c : s) {
        switch (c) {
            case '"': q += "\\\""; break;
            case '\0': q += "\\0"; break;
            case '\\': q += "\\\\"; break;
            case '\r': q += "\\r"; break;
            case '\n': q += "\\n"; break;
            case '\t': q += "\\t"; break;
            default: q += c;
        }
    }
    q += '"';
    return q;
}

// Keys whose values are texts (always quoted in a line, even when they look numeric).
bool is_text_key(std::string_view key) {
    return key == "message" || key == "title" || key == "filename" || key == "text" || key == "filter" ||
           key == "name" || key == "caption" || key == "error" || key == "colour" || key == "directory" ||
           // the operating-system layer
           key == "command" || key == "program" || key == "mask" || key == "names" || key == "from" ||
           key == "to" || key == "modified" || key == "variable" || key == "file" || key == "document";
}

}  // namespace

// ---- Journal -------------------------------------------------------------------------

bool Journal_Entry::has(std::string_view key) const {
    for (const auto& a : args)
        if (a.first == key) return true;
    return false;
}

std::string Journal_Entry::arg(std::string_view key) const {
    for (const auto& a : args)
        if (a.first == key) return a.second;
    return {};
}

int Journal_Entry::int_arg(std::string_view key, int absent) const {
    for (const auto& a : args)
        if (int v = 0; a.first == key && integer_value(a.second, v)) return v;
    return absent;
}

std::string Journal_Entry::line() const {
    std::string s = call;
    for (const auto& a : args) {
        s += ' ';
        s += a.first;
        s += '=';
        s += is_text_key(a.first) || !is_integer_text(a.second) ? quoted_text(a.second) : a.second;
    }
    return s;
}
const std::vector<Journal_Entry>& journal() { return model().journal; }

void clear_journal() { model().journal.clear(); }

std::vector<Journal_Entry> journal_calls(std::string_view call) {
    std::vector<Journal_Entry> out;
    for (const auto& e : model().journal)
        if (e.call == call) out.push_back(e);
    return out;
}

void journal_to_file(const Journal_Entry& entry) {
    // A relative name is taken in the folder where it was first used, so that a program that
    // changes its working directory keeps writing one journal.
    static std::string value, path;
    const std::string now = rt::get_env(journal_variable);
    if (now.empty()) return;
    if (now != value) {
        value = now;
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::absolute(now, ec);
        path = ec ? now : p.string();
    }
    std::ofstream out(path, std::ios::app);
    if (out) out << entry.line() << '\n';
}

}  // namespace gui
