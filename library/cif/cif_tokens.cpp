#include <filesystem>
#include <system_error>

#include "cif/cif_document.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool starts_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;  // a shorter text would be read past its end
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
    return true;
}

std::string_view without_cr(std::string_view line) {
    // back() of an empty line would read before it
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Kind of a bare word by its reserved prefix.
Cif_Token bare_token(std::string_view word, int line) {
    Cif_Token t;
    t.line = line;
    if (word[0] == '_') {
        t.kind = Cif_Token_Kind::Tag;
        t.text = std::string(word);
    } else if (starts_ci(word, "data_")) {
        t.kind = Cif_Token_Kind::Data;
        t.text = std::string(word.substr(5));
    } else if (starts_ci(word, "save_")) {
        t.kind = Cif_Token_Kind::Save;
        t.text = std::string(word.substr(5));
    } else if (word.size() == 5 && starts_ci(word, "loop_")) {
        t.kind = Cif_Token_Kind::Loop;
    } else if (word.size() == 7 && starts_ci(word, "global_")) {
        t.kind = Cif_Token_Kind::Global;
    } else if (word.size() == 5 && starts_ci(word, "stop_")) {
        t.kind = Cif_Token_Kind::Stop;
    } else {
        t.text = std::string(word);
    }
    return t;
}

}  // namespace

std::vector<Cif_Token> Cif_Tokens(std::span<const std::string> lines, std::vector<Cif_Problem>& problems,
                                  int first_line) {
    std::vector<Cif_Token> tokens;
    const std::size_t n_lines = lines.size();
    for (std::size_t li = 0; li < n_lines; ++li) {
        std::string_view line = without_cr(lines[li]);
        int number = first_line + static_cast<int>(li);
        std::size_t i = 0;
        if (!line.empty() && line[0] == ';') {  // line[0] of an empty line would read past it
            // Text field: up to the next line that begins with ";".
            Cif_Token t;
            t.line = number;
            t.quote = ';';
            std::string text(line.substr(1));
            const bool first_blank = text.find_first_not_of(" \t") == std::string::npos;
            if (first_blank) text.clear();
            std::size_t m = li + 1;
            bool closed = false;
            bool any = !first_blank;
            for (; m < n_lines; ++m) {
                const std::string_view r = without_cr(lines[m]);
                if (!r.empty() && r[0] == ';') {  // r[0] of an empty line would read past it
                    closed = true;
                    break;
                }
                if (any) text += '\n';
                text += r;
                any = true;
            }
            t.text = std::move(text);
            tokens.push_back(std::move(t));
            if (!closed) {
                problems.push_back({number, "text field not closed by a line beginning with ';'"});
                break;
            }
            li = m;
            number = first_line + static_cast<int>(li);
            line = without_cr(lines[m]);
            i = 1;  // the rest of the closing line goes on as ordinary text
        }
        const std::size_t n = line.size();
        while (i < n) {
            while (i < n && blank(line[i])) ++i;
            if (i >= n) break;
            const char c = line[i];
            if (c == '#') break;
            if (c == '\'' || c == '"') {
                // A quote closes only when a blank or the end of the line follows it.
                std::size_t j = i + 1;
                while (j < n && !(line[j] == c && (j + 1 == n || blank(line[j + 1])))) ++j;
                Cif_Token t;
                t.line = number;
                t.column = static_cast<int>(i);
                t.quote = c;
                t.text = std::string(line.substr(i + 1, (j < n ? j : n) - i - 1));
                if (j >= n) problems.push_back({number, std::string("quoted string not closed by ") + c});
                tokens.push_back(std::move(t));
                i = j + 1;
            } else {
                std::size_t j = i;
                while (j < n && !blank(line[j])) ++j;
                tokens.push_back(bare_token(line.substr(i, j - i), number));
                tokens.back().column = static_cast<int>(i);
                i = j;
            }
        }
    }
    return tokens;
}

std::string Cif_Value::written() const {
    if (quote == '\'' || quote == '"') return quote + text + quote;
    return text;
}

bool Cif_Number(std::string_view text, float& value, float& sigma) {
    value = 0.0f;
    sigma = 0.0f;
    if (text.empty() || text == "?" || text == ".") return false;
    std::vector<float> v(1), s(1);
    int n = 0;
    Read_Numbers_Sigma(text, v, s, n);
    if (n != 1) return false;
    value = v[0];
    sigma = s[0];
    return true;
}

bool Is_Directory(std::string_view file_name) {
    std::error_code ec;
    std::string name(file_name);
    // back() of an empty name would read before it
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return !name.empty() && std::filesystem::is_directory(name, ec);
}

std::string Directory_Message(std::string_view file_name) {
    std::string name(file_name);
    // back() of an empty name would read before it
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return " The file " + name + " is a directory, not a file";
}

}  // namespace odx
