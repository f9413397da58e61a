#include "gui/kit_model.h"

#include <charconv>

#include "runtime/system.h"

namespace gui {

namespace {

std::string quoted(std::string_view s) {
    std::string q = "\"";
    for (char c : s) {
        switch (c) {
            case '"': q += "\\\""; break;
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

// Keys whose values are texts (always quoted in a line, even when they look numeric).
bool is_text_key(std::string_view key) {
    return key == "message" || key == "title" || key == "filename" || key == "text";
}

}  // namespace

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
        s += is_text_key(a.first) || !is_integer_text(a.second) ? quoted(a.second) : a.second;
    }
    return s;
}

std::vector<int> parse_answers(std::string_view text) {
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' ' || text[i] == ';')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != ';') ++j;
        std::string word(text.substr(i, j - i));
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (word == "ok" || word == "yes")
            out.push_back(CommonYes);
        else if (word == "no")
            out.push_back(CommonNo);
        else if (word == "cancel")
            out.push_back(CommonCancel);
        else if (int v = 0; integer_value(word, v) && word[0] != '-')
            out.push_back(v);
        i = j;
    }
    return out;
}

Kit_Model& model() {
    static Kit_Model m = [] {
        Kit_Model k;
        for (int b : parse_answers(rt::get_env(answers_variable))) k.answers.push_back(b);
        return k;
    }();
    return m;
}

void reset_model() { model() = Kit_Model{}; }

const std::vector<Journal_Entry>& journal() { return model().journal; }

void clear_journal() { model().journal.clear(); }

std::vector<Journal_Entry> journal_calls(std::string_view call) {
    std::vector<Journal_Entry> out;
    for (const auto& e : model().journal)
        if (e.call == call) out.push_back(e);
    return out;
}

void set_answers(const std::vector<int>& buttons) { model().answers.assign(buttons.begin(), buttons.end()); }

void push_answer(int button) { model().answers.push_back(button); }

void set_screen_size(int width, int height) {
    model().screen_width = width;
    model().screen_height = height;
}

}  // namespace gui
