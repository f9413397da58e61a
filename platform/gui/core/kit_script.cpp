// The scripts of answers and events that stand for a user (kit_model.h).
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

using detail::integer_value;

// Splits at runs of white space, so leading, trailing and repeated blanks vanish. Items whose text
// must keep its blanks are therefore cut again from the raw line in set_event_script.
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// The whole word must be used up by strtod, so "12" and "1.5" pass while "12x" and an empty word
// fail.
bool is_number(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Whether a script item has the words its verb needs.
bool valid_item(const Script_Item& it) {
    const auto n = it.words.size();
    // The range is half open and clipped to the words present, so the count has to be tested
    // separately: numbers(0, 1) is true for an item with no words at all.
    auto numbers = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < n; ++i)
            if (!is_number(it.words[i])) return false;
        return true;
    };
    const std::string& v = it.verb;
    if (v == "command") return (n == 1 || n == 2) && numbers(0, n);
    if (v == "button" || v == "timer" || v == "expose" || v == "highlight") return n == 1 && numbers(0, 1);
    if (v == "mousedown" || v == "mouseup") return (n == 4 || n == 5) && numbers(0, n);
    if (v == "mousemove") return (n == 3 || n == 4) && numbers(0, n);
    if (v == "resize") return n == 3 && numbers(0, 3);
    if (v == "close") return n == 0 || (n == 1 && numbers(0, 1));
    if (v == "idle") return n == 0;
    if (v == "field") return n >= 1 && numbers(0, 1);
    if (v == "file") return n >= 1;
    // An answer needs one word that parse_answers can turn into at least one button.
    // set_event_script relies on this when it takes element 0 of the result.
    if (v == "answer") return n == 1 && !parse_answers(it.words[0]).empty();
    if (v == "snapshot" || v == "dialogsnapshot") return n == 2 && numbers(0, 1);
    if (v == "tab" || v == "focus") return n == 2 && numbers(0, 2);
    if (v == "key") {
        // The first word must name a key that key_code knows. After it come ctrl and shift in
        // either order, and a number is accepted as the last word alone: "key <name> ctrl 2"
        // passes, "key <name> 2 ctrl" does not.
        if (n < 1 || key_code(it.words[0]) == 0) return false;
        for (std::size_t i = 1; i < n; ++i)
            if (it.words[i] != "ctrl" && it.words[i] != "shift" && !(i + 1 == n && is_number(it.words[i]))) return false;
        return true;
    }
    if (v == "files") return n >= 1;
    if (v == "tree" || v == "trackbar") return n == 2 && numbers(0, 2);
    if (v == "grid") return n == 4 && numbers(0, 3) && (it.words[3] == "check" || it.words[3] == "up" || it.words[3] == "down");
    if (v == "colour") return (n == 1 && it.words[0] == "cancel") || (n == 3 && numbers(0, 3));
    if (v == "edit") return n >= 1 && numbers(0, 1);
    if (v == "editsave") return n == 1 && numbers(0, 1);
    if (v == "wheel") return n == 4 && numbers(0, 1) && (it.words[1] == "up" || it.words[1] == "down") && numbers(2, 4);
    // An unknown verb is refused here, so a new verb needs its own line above before a script can
    // use it.
    return false;
}

}  // namespace

// ---- Scripts -------------------------------------------------------------------------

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

// Loads a script line by line into the queues of the model. A bad line does not stop the loading:
// the good lines before and after it are still queued, the result is false, and error_line
// receives the number of the first bad line. error_line may be null and is left untouched when
// every line is good.
bool set_event_script(std::string_view text, int* error_line) {
    Kit_Model& m = model();
    m.script.clear();
    m.file_answers.clear();
    m.colour_answers.clear();
    bool ok = true;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CR LF line in place; it would otherwise end up
        // in the text of an edit item, which is cut from the raw line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = split_words(line);
        if (w.empty() || w[0][0] == '#') continue;
        Script_Item it;
        it.line = number;
        // in <dialog> <item>: the item goes to that dialog.
        static const char* const for_dialogs[] = {"button", "field", "tab", "tree", "trackbar", "grid", "focus"};
        // "in 3 button 7" becomes dialog 3, verb button, words {7}. Dropping the two prefix words
        // lets the rest be parsed and checked like an item without a prefix. A dialog number of
        // zero or less empties the list, which the next test refuses.
        if (w[0] == "in" && w.size() >= 3 && is_number(w[1]) &&
            std::find(std::begin(for_dialogs), std::end(for_dialogs), w[2]) != std::end(for_dialogs)) {
            it.dialog = std::atoi(w[1].c_str());
            w.erase(w.begin(), w.begin() + 2);
            if (it.dialog <= 0) w.clear();
        }
        // Blank lines were skipped above, so an empty list here comes from a refused dialog
        // number. A first word still reading "in" means the prefix did not fit, for example
        // because the verb is not one that goes to a dialog.
        if (w.empty() || w[0] == "in") {
            if (ok && error_line) *error_line = number;
            ok = false;
            continue;
        }
        it.verb = w[0];
        it.words.assign(w.begin() + 1, w.end());
        // The search for the window number starts behind the verb. With "edit 2  hi there" one
        // blank after the 2 is skipped and the text is " hi there", with its second blank kept.
        if (it.verb == "edit" && it.words.size() > 1) {
            // The typed text keeps its blanks: everything after the window number and one blank.
            std::size_t at = line.find(it.words[0], line.find("edit") + 4) + it.words[0].size();
            if (at < line.size()) ++at;
            it.words = {it.words[0], line.substr(at)};
        }
        // A path with blanks was split into several words, while valid_item wants exactly two.
        // "snapshot 2 my shot.png" is joined again to {2, "my shot.png"}; with two words or fewer
        // there is nothing to join.
        if ((it.verb == "snapshot" || it.verb == "dialogsnapshot") && it.words.size() > 2) {
            // The picture's path keeps its blanks: everything after the window number.
            std::size_t at = line.find(it.words[0], line.find(it.verb) + it.verb.size()) + it.words[0].size();
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            std::string path = line.substr(at);
            while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
            it.words = {it.words[0], path};
        }
        if ((it.verb == "file" || it.verb == "files") && !it.words.empty()) {
            // A path keeps its blanks: everything after the verb.
            const std::size_t at = line.find(it.words[0]);
            it.words = {line.substr(at)};
            while (!it.words[0].empty() && (it.words[0].back() == ' ' || it.words[0].back() == '\t'))
                it.words[0].pop_back();
        }
        // The check comes after the texts have been rejoined, since it counts words, and before
        // the queues are filled, since the code below reads words[0] without a test.
        if (!valid_item(it)) {
            if (ok && error_line) *error_line = number;
            ok = false;
            continue;
        }
        if (it.verb == "file" || it.verb == "files")
            m.file_answers.push_back(it);
        else if (it.verb == "colour")
            m.colour_answers.push_back(it);
        else if (it.verb == "answer")
            m.answers.push_back(parse_answers(it.words[0])[0]);
        else
            m.script.push_back(it);
    }
    // Set even when lines were refused or the text was empty.
    m.scripted = true;
    return ok;
}

// Replaces the answers still waiting, where push_answer adds one behind them. Message boxes take
// them from the front, so the order given is the order of use.
void set_answers(const std::vector<int>& buttons) {
    model().answers.assign(buttons.begin(), buttons.end());
    model().scripted = true;
}

void push_answer(int button) {
    model().answers.push_back(button);
    model().scripted = true;
}

}  // namespace gui
