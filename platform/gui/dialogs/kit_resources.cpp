/*
 * Turns a resource text into menus, toolbars, accelerator tables, strings, bitmaps and dialogs
 * whose controls have pixel positions. The parser reads the text line by line, gathers faults
 * instead of stopping, and holds dialogs back until the end, when references between items are
 * checked and dialogs are laid out, tab pages before the dialogs that hold them. Layout first
 * measures the items, then places them from the top down, with the push buttons of button rows in
 * one row at the bottom. Loading hands the results to the kit, and a separate check reports
 * clipped or overlapping controls. The text scale and the table of page sizes are file-wide
 * variables that the measuring code reads, so layouts must run one at a time.
 */
#include "gui/dialogs/kit_resources.h"

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_accelerators.h"
#include "runtime/format.h"

namespace gui {

namespace {

// The quoted mark separates texts from keywords and numbers: a quoted "checked" or "12" is text,
// and the option and number readers turn it down.
struct Token {
    std::string text;
    bool quoted = false;
};

// The words of a line; false when a quoted text is not closed.
bool tokens(std::string_view line, std::vector<Token>& out) {
    // The list is reused from line to line. When false is returned it holds the words before the
    // open quote, and the caller must drop the line.
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // A doubled quote stands for one quote inside the text, so "a ""b""" reads as
                    // a "b". The look ahead has to come before the test for the closing quote.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A backslash followed by t becomes a tab; any other backslash stays in the text
                // as it is.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 't') {
                    t.text += '\t';
                    i += 2;
                    continue;
                }
                t.text += line[i++];
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

// The whole word must be a number: "12x" fails because the end is not reached, and "+5" fails
// because from_chars takes no plus sign. On failure v may already have been changed ("12x" leaves
// 12), so it counts only when true is returned.
bool to_int(const Token& t, int& v) {
    if (t.quoted || t.text.empty()) return false;
    const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    return r.ec == std::errc() && r.ptr == t.text.data() + t.text.size();
}

const std::map<std::string, Field_Kind, std::less<>>& kinds() {
    static const std::map<std::string, Field_Kind, std::less<>> k{
        {"label", Field_Kind::Label},       {"group", Field_Kind::Group},   {"text", Field_Kind::Text},
        {"integer", Field_Kind::Integer},   {"real", Field_Kind::Real},     {"check", Field_Kind::CheckBox},
        {"radio", Field_Kind::Radio},       {"dropdown", Field_Kind::DropDown}, {"grid", Field_Kind::Grid},
        {"tab", Field_Kind::Tab},           {"push", Field_Kind::PushButton},
        {"multitext", Field_Kind::MultiText}, {"spinner", Field_Kind::Spinner}, {"trackbar", Field_Kind::Trackbar},
        {"progress", Field_Kind::Progress}, {"tree", Field_Kind::Tree},     {"listbox", Field_Kind::ListBox},
        {"combo", Field_Kind::Combo},       {"toggle", Field_Kind::Toggle}, {"imagebutton", Field_Kind::ImageButton},
        {"swatch", Field_Kind::Swatch},     {"picture", Field_Kind::Picture}};
    return k;
}

// Limits of what a resource may ask for: places and sizes in dialog units, grid rows.
constexpr int max_dlu = 20000;
// Bounds both the "rows" and the "most" option, so that a resource cannot ask for a grid of
// unlimited size.
constexpr int max_rows = 10000;

// Sizes of the page dialogs laid out so far, while a dialog with tabs is laid out.
const std::map<int, std::pair<int, int>>* page_sizes = nullptr;

// Reads one text once. It keeps views into that text, also for the embedded images, so the text
// must stay alive until run returns. Dialogs and uses of bitmaps are noted while reading and
// resolved in finish, so they may be defined after the place that names them; a string named by a
// tip must come before it.
class Parser {
public:
    Parser(std::string_view text, std::string_view name) : text_(text), file_(name) {}

    Resource_Set run() {
        while (next()) {
            // next has left at least one word, so index 0 exists. The reference points into
            // words_, which the handlers overwrite as they read on; it must not be used after one
            // of them has run.
            const std::string& verb = words_[0].text;
            if (verb == "string") string_item();
            else if (verb == "menu") menu();
            else if (verb == "toolbar") toolbar();
            else if (verb == "accelerators") accelerators();
            else if (verb == "bitmap") bitmap_item();
            else if (verb == "dialog") dialog();
            else fault("unknown item \"" + verb + "\"");
        }
        finish();
        // The result is moved out, so a parser is good for a single run.
        return std::move(set_);
    }

private:
    // The next line with words; false at the end of the text.
    bool next() {
        while (at_ < text_.size()) {
            std::size_t end = text_.find('\n', at_);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(at_, end - at_);
            // After a last line without a line end this is one past the size of the text; code
            // that subtracts at_ from the size must cut it first, as embedded_file does.
            at_ = end + 1;
            ++line_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.substr(0, 6) == "#file ") {
                file_ = std::string(line.substr(6));
                line_ = 0;
                continue;
            }
            if (line.substr(0, 8) == "#bitmap ") {
                embedded_file(line.substr(8));
                continue;
            }
            std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#') continue;
            if (!tokens(line, words_)) {
                // The broken line is reported and then treated as if it were not there; reading
                // goes on with the next one.
                fault("a text is not closed");
                continue;
            }
            return true;
        }
        return false;
    }

    // "#bitmap <name> <size>" and the size's bytes of an image file after it (and a line end).
    void embedded_file(std::string_view head) {
        // The size stands after the last blank, so the name itself may hold blanks: "my icon.png
        // 120" names "my icon.png" with 120 bytes.
        const std::size_t blank = head.rfind(' ');
        std::size_t size = 0;
        const std::string_view digits = blank == std::string_view::npos ? std::string_view() : head.substr(blank + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        const std::size_t left = text_.size() - std::min(at_, text_.size());
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || size > left) {
            fault("an embedded image without its bytes");
            // Without a valid size there is no telling where the image ends, and its bytes would
            // be read as resource lines; the rest of the text is given up.
            at_ = text_.size();
            return;
        }
        // The map holds a view into the text, not a copy. A second image of the same name replaces
        // the first.
        file_bytes_[std::string(head.substr(0, blank))] = text_.substr(at_, size);
        at_ += size;
        if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    }

    // bitmap <id> "<image file>": a bitmap of the program, from a PNG file embedded with
    // the texts.
    void bitmap_item() {
        int id = 0;
        if (!id_word(1, id)) return;
        if (words_.size() != 3 || !words_[2].quoted) {
            fault("bitmap " + std::to_string(id) + " needs one quoted file name");
            return;
        }
        // Only the wish is noted here, with its place for a later fault; the image is looked up
        // and decoded in finish, because its bytes may come later in the text.
        if (new_id(bitmap_ids_, id, "bitmap")) bitmap_files_.push_back({id, words_[2].text, file_ + ":" + std::to_string(line_)});
    }

    // Adds "file:line: what" to the result and returns, so one run reports many faults. It changes
    // nothing else: the caller has to drop the faulty item itself.
    void fault(const std::string& what) { set_.faults.push_back(file_ + ":" + std::to_string(line_) + ": " + what); }

    // Checks that an id is new in its space.
    bool new_id(std::set<int>& used, int id, const char* what) {
        // The insert does the test and the marking in one step. At a repeat the id stays marked, a
        // fault is added, and callers keep the first definition.
        if (used.insert(id).second) return true;
        fault(std::string(what) + " " + std::to_string(id) + " is defined twice");
        return false;
    }

    // Reads word i as a number and reports a missing or malformed one, naming the line's first
    // word, so callers add no fault of their own for it.
    bool id_word(std::size_t i, int& id) {
        if (i < words_.size() && to_int(words_[i], id)) return true;
        fault("\"" + words_[0].text + "\" needs a number");
        return false;
    }

    void string_item() {
        int id = 0;
        if (!id_word(1, id)) return;
        if (words_.size() != 3 || !words_[2].quoted) {
            fault("string " + std::to_string(id) + " needs one quoted text");
            return;
        }
        if (new_id(string_ids_, id, "string")) set_.strings.emplace_back(id, words_[2].text);
    }

    // Flags after the text of a menu item or toolbar button.
    bool item_flags(std::size_t from, bool& checked, bool& enabled, std::string* tip = nullptr,
                    std::string* hint = nullptr, int* bitmap = nullptr) {
        // Flags may come in any order, and the first bad one ends the reading. A null tip, hint or
        // bitmap pointer means that the option does not exist for this kind of item and is
        // reported as unknown: menu items pass hint alone, toolbar buttons pass all three.
        for (std::size_t i = from; i < words_.size(); ++i) {
            if (words_[i].text == "checked" && !words_[i].quoted) checked = true;
            else if (bitmap && words_[i].text == "bitmap" && !words_[i].quoted) {
                // bitmap <id>: the button shows that picture of the resources (16 x 16 pixels)
                int v = 0;
                if (i + 1 >= words_.size() || !to_int(words_[i + 1], v) || v < 1) {
                    fault("option \"bitmap\" needs a bitmap number");
                    return false;
                }
                *bitmap = v;
                // The bitmap may be defined further down, so the number is noted with its place
                // and checked in finish.
                bitmaps_used_.emplace_back(v, file_ + ":" + std::to_string(line_));
                ++i;
            }
            else if (hint && words_[i].text == "hint" && !words_[i].quoted) {
                // hint "<text>": the status bar's text while the item is highlighted
                if (i + 1 >= words_.size() || !words_[i + 1].quoted) {
                    fault("option \"hint\" needs a quoted text");
                    return false;
                }
                *hint = words_[++i].text;
            }
            else if (words_[i].text == "disabled" && !words_[i].quoted) enabled = false;
            else if (tip && words_[i].text == "tip" && !words_[i].quoted && i + 1 < words_.size()) {
                // tip "<text>" or tip <string id> (of the string table, defined before)
                const Token& t = words_[++i];
                int id = 0;
                if (t.quoted) {
                    *tip = t.text;
                } else if (to_int(t, id)) {
                    auto it = std::find_if(set_.strings.begin(), set_.strings.end(), [&](const auto& e) { return e.first == id; });
                    if (it == set_.strings.end()) {
                        fault("no string " + std::to_string(id) + " for the tip");
                        return false;
                    }
                    *tip = it->second;
                } else {
                    fault("option \"tip\" needs a text or a string number");
                    return false;
                }
            } else {
                fault("unknown option \"" + words_[i].text + "\"");
                return false;
            }
        }
        return true;
    }

    // Reads items up to the matching "end" and calls itself for popups. The return value tells
    // whether that "end" was found; ok tells whether the items were good. They are kept apart
    // because reading must go on after a bad item, or the rest of the menu would be taken for
    // top-level items.
    bool menu_items(std::vector<Menu_Item>& items, bool& ok) {
        while (next()) {
            const std::string& verb = words_[0].text;
            if (verb == "end") return true;
            Menu_Item it;
            if (verb == "item") {
                if (!id_word(1, it.id) || words_.size() < 3 || !words_[2].quoted) {
                    if (words_.size() < 3) fault("item needs a number and a quoted text");
                    ok = false;
                    continue;
                }
                it.text = words_[2].text;
                if (!item_flags(3, it.checked, it.enabled, nullptr, &it.hint)) ok = false;
                // An item that starts out checked is also marked as one that can be checked.
                it.checkable = it.checked;
                if (!new_id(command_ids_, it.id, "menu item")) ok = false;
                items.push_back(it);
            } else if (verb == "separator") {
                // A line between the item before and the one after; nothing to separate at
                // the start of a popup.
                if (words_.size() != 1) {
                    fault("separator takes no words");
                    ok = false;
                } else if (!items.empty()) {
                    // The line is stored on the item before it, so several separators in a row
                    // give one line.
                    items.back().divider_after = true;
                }
            } else if (verb == "popup") {
                // popup [<id>] "<text>" [hint "<text>"]: a number makes the popup one that
                // states switch; a hint needs the number, by which the popup is highlighted
                const bool numbered = words_.size() >= 3 && !words_[1].quoted;
                if (numbered && id_word(1, it.id) && it.id == 0) fault("a popup's number must not be 0");
                // The number is still 0 when id_word has failed, so that case is caught here too,
                // without a second message.
                if (numbered && (it.id == 0 || !new_id(command_ids_, it.id, "popup"))) ok = false;
                const std::size_t at = numbered ? 2 : 1;
                const bool hinted = words_.size() == at + 3 && !words_[at + 1].quoted && words_[at + 1].text == "hint";
                // The min keeps the index inside the line: for a bare "popup" at is 1 but the line
                // has one word, so word 0 is looked at.
                if ((words_.size() != at + 1 && !hinted) || !words_[std::min(at, words_.size() - 1)].quoted) {
                    fault("popup needs one quoted text");
                    ok = false;
                } else if (hinted && (!words_[at + 2].quoted || !numbered)) {
                    fault(numbered ? "option \"hint\" needs a quoted text" : "a popup with a hint needs a number");
                    ok = false;
                } else if (hinted) {
                    it.hint = words_[at + 2].text;
                }
                it.text = words_.size() > at ? words_[at].text : std::string();
                // The text has to be taken before this call, which overwrites words_. The popup's
                // items are read even when its own line was faulty, so that its "end" is not taken
                // for the end of the outer menu.
                if (!menu_items(it.popup, ok)) return false;
                items.push_back(std::move(it));
            } else {
                fault("unknown menu item \"" + verb + "\"");
                ok = false;
            }
        }
        fault("menu not closed by end");
        return false;
    }

    void menu() {
        int id = 0;
        // With a bad number the body is still read up to its "end"; the menu is dropped
        // afterwards.
        const bool good_id = id_word(1, id);
        std::vector<Menu_Item> items;
        bool ok = good_id;
        // Command numbers must differ within one menu, its popups included, while another menu may
        // use the same ones.
        command_ids_.clear();
        if (!menu_items(items, ok)) return;
        if (ok && new_id(menu_ids_, id, "menu")) set_.menus.emplace_back(id, std::move(items));
    }

    // toolbar <id> [bitmap <bitmap id>]: the bitmap is a strip of square pictures, one a
    // button in their order.
    void toolbar() {
        int id = 0;
        bool ok = id_word(1, id);
        int strip = 0;
        if (ok && words_.size() == 4 && words_[2].text == "bitmap" && !words_[2].quoted && to_int(words_[3], strip) && strip != 0) {
            bitmaps_used_.emplace_back(strip, file_ + ":" + std::to_string(line_));
            // The strip is noted for finish, where both the toolbar and the decoded picture are
            // known and the pictures can be dealt out to the buttons.
            toolbar_strips_.push_back({id, strip, file_ + ":" + std::to_string(line_)});
        } else if (ok && words_.size() != 2) {
            fault("toolbar takes a number and an optional bitmap <number>");
            ok = false;
        }
        std::vector<Toolbar_Button> buttons;
        std::set<int> used;
        bool gap = false;
        while (next()) {
            if (words_[0].text == "end") {
                if (ok && new_id(toolbar_ids_, id, "toolbar")) set_.toolbars.emplace_back(id, std::move(buttons));
                return;
            }
            if (words_[0].text == "separator") {
                // A gap before the next button; nothing to separate at the start or the end.
                if (words_.size() != 1) {
                    fault("separator takes no words");
                    ok = false;
                } else {
                    // The gap waits for the next button: before the first button it stays off, two
                    // separators give one gap, and one after the last button has no effect.
                    gap = !buttons.empty();
                }
                continue;
            }
            Toolbar_Button b;
            b.gap_before = gap;
            gap = false;
            if (words_[0].text != "button") {
                fault("unknown toolbar item \"" + words_[0].text + "\"");
                ok = false;
                continue;
            }
            if (!id_word(1, b.id) || words_.size() < 3 || !words_[2].quoted) {
                if (words_.size() < 3) fault("button needs a number and a quoted text");
                ok = false;
                continue;
            }
            b.text = words_[2].text;
            if (!item_flags(3, b.checked, b.enabled, &b.tooltip, &b.hint, &b.bitmap)) ok = false;
            if (!new_id(used, b.id, "toolbar button")) ok = false;
            buttons.push_back(b);
        }
        fault("toolbar not closed by end");
    }

    // accelerators <id>  key "<key>" <command> ...  end
    void accelerators() {
        int id = 0;
        bool ok = id_word(1, id);
        std::vector<Accelerator> keys;
        while (next()) {
            if (words_[0].text == "end") {
                if (ok && new_id(accelerator_ids_, id, "accelerator table")) set_.accelerators.emplace_back(id, std::move(keys));
                return;
            }
            Accelerator a;
            int key = 0, bits = 0;
            if (words_[0].text != "key" || words_.size() != 3 || !words_[1].quoted) {
                fault("an accelerator is key \"<key>\" <command>");
                ok = false;
            } else if (!detail::accelerator_key(words_[1].text, key, bits)) {
                fault("no key \"" + words_[1].text + "\"");
                ok = false;
            } else if (id_word(2, a.command)) {
                a.key = words_[1].text;
                keys.push_back(a);
            } else {
                ok = false;
            }
        }
        fault("accelerators not closed by end");
    }

    // Options of a control from word i on.
    bool control_options(std::size_t i, Layout_Item& c) {
        // Reads word k as a number for the option at word i and checks its bounds: 10000 for
        // "rows", 20000 dialog units for "at", "width" and "height", 1000 for the counts named
        // here. The limit is chosen by the word at i, so the call has to come before i moves on.
        auto number = [&](std::size_t k, int& v) {
            if (k < words_.size() && to_int(words_[k], v)) {
                const std::string& o = words_[i].text;
                const int most = o == "rows" ? max_rows : (o == "chars" || o == "lines" || o == "visible" || o == "list") ? 1000
                                 : (o == "at" || o == "width" || o == "height") ? max_dlu
                                                                                 : std::numeric_limits<int>::max();
                if (v <= most && v >= -max_dlu) return true;
                fault("option \"" + o + "\" takes at most " + std::to_string(most));
                return false;
            }
            fault("option \"" + words_[i].text + "\" needs a number");
            return false;
        };
        auto real_number = [&](std::size_t k, double& v) {
            if (k < words_.size() && !words_[k].quoted) {
                const std::string& t = words_[k].text;
                char* end = nullptr;
                v = std::strtod(t.c_str(), &end);
                // The whole word must be used up and the value finite, so "1.5mm", "inf", "nan"
                // and an overflowing "1e999" are refused.
                if (!t.empty() && end == t.c_str() + t.size() && std::isfinite(v)) return true;
            }
            fault("option \"" + words_[i].text + "\" needs a number");
            return false;
        };
        auto texts = [&](std::vector<std::string>& out) {
            // Leaves i on the last text taken, because the main loop steps once more: for items
            // "a" "b" width 40 it stops on "b". With no text after the option, i is back on the
            // option and nothing is added, which callers test where they need texts.
            ++i;
            while (i < words_.size() && words_[i].quoted) out.push_back(words_[i++].text);
            --i;
        };
        // Each branch must leave i on the last word it has used; the loop's own step then reaches
        // the next option. One step too many or too few would read a value as an option.
        for (; i < words_.size(); ++i) {
            const std::string& o = words_[i].text;
            if (words_[i].quoted) {
                fault("a text out of place: \"" + o + "\"");
                return false;
            }
            if (o == "at") {
                for (int k = 0; k < 4; ++k)
                    if (!number(i + 1 + k, c.dlu[k])) return false;
                // The four numbers are x, y, width and height. They stay in dialog units here and
                // become pixels in place, and a placed control takes no part in the flow of the
                // others.
                if (c.dlu[2] <= 0 || c.dlu[3] <= 0) {
                    fault("a control needs a positive width and height");
                    return false;
                }
                c.placed = true;
                i += 4;
            } else if (o == "width" || o == "height" || o == "rows" || o == "visible" || o == "radio" || o == "chars") {
                int v = 0;
                if (!number(i + 1, v)) return false;
                // Group 0 is allowed for "radio"; the other options of this branch start at 1,
                // since zero stands for "not given" in fields such as visible and chars.
                if (v < 0 || (v == 0 && o != "radio")) {
                    fault("option \"" + o + "\" needs a positive number");
                    return false;
                }
                // A width or height given here is turned into pixels at once and later replaces
                // the natural size.
                if (o == "width") c.field.width = static_cast<int>(std::lround(v * dlu_x_pixels));
                if (o == "height") c.field.height = static_cast<int>(std::lround(v * dlu_y_pixels));
                if (o == "rows") c.field.rows = v;
                if (o == "visible") c.visible = v;
                if (o == "radio") c.field.radio_group = v;
                if (o == "chars") c.chars = v;
                ++i;
            } else if ((o == "range" || o == "step") && c.field.kind == Field_Kind::Spinner &&
                       detail::real_spinner_option(o, i + 1 < words_.size() ? words_[i + 1].text : std::string(),
                                                   i + 2 < words_.size() ? words_[i + 2].text : std::string(), c.field)) {
                // real_spinner_option has accepted the two words. When it returns false, the pair
                // falls through to the branch for whole numbers below; words missing at the end of
                // the line are handed over as empty texts.
                i += 2;
            } else if (o == "range" && c.field.kind == Field_Kind::Real) {
                // A real field's range bounds what is typed into it (as WDialogRangeReal).
                double a = 0.0, b = 0.0;
                if (!real_number(i + 1, a) || !real_number(i + 2, b)) return false;
                // Equal bounds are accepted and leave one permitted value.
                if (b < a) {
                    fault("an empty range");
                    return false;
                }
                c.field.real_bounded = true;
                c.field.real_minimum = a;
                c.field.real_maximum = b;
                i += 2;
            } else if (o == "range" || o == "step") {
                // Two options share this branch: "range" fills minimum and maximum, "step" fills
                // step and big_step. Only the range is tested for order, only the steps for being
                // positive.
                int a = 0, b = 0;
                if (!number(i + 1, a) || !number(i + 2, b)) return false;
                if (o == "range" && b < a) {
                    fault("an empty range");
                    return false;
                }
                if (o == "step" && (a < 1 || b < 1)) {
                    fault("option \"step\" needs positive numbers");
                    return false;
                }
                (o == "range" ? c.field.minimum : c.field.step) = a;
                (o == "range" ? c.field.maximum : c.field.big_step) = b;
                // Marks that the bounds come from the resource, which the numbers alone would not
                // show if they equal the defaults.
                if (o == "range") c.field.range_given = true;
                i += 2;
            } else if (o == "bitmap" && (c.field.kind == Field_Kind::Picture || c.field.kind == Field_Kind::ImageButton ||
                                         c.field.kind == Field_Kind::PushButton || c.field.kind == Field_Kind::Radio)) {
                int v = 0;
                if (!number(i + 1, v)) return false;
                c.field.bitmap = v;
                bitmaps_used_.emplace_back(v, file_ + ":" + std::to_string(line_));
                ++i;
            } else if (o == "realrange" && c.field.kind == Field_Kind::Grid) {
                // realrange <column> <min> <max>: the numbers a real column's cells are read within.
                int column = 0;
                double a = 0.0, b = 0.0;
                if (!number(i + 1, column) || !real_number(i + 2, a) || !real_number(i + 3, b)) return false;
                if (column < 1 || b < a) {
                    fault(column < 1 ? "a column from 1" : "an empty range");
                    return false;
                }
                // The column is stored as a double, still counted from 1, so that it fits in one
                // entry with its two bounds.
                c.field.column_ranges.push_back({static_cast<double>(column), a, b});
                i += 3;
            } else if (o == "ends" && c.field.kind == Field_Kind::Trackbar) {
                // ends "<min>" "<max>": the texts at the trackbar's two ends, below its slider.
                if (i + 2 >= words_.size() || !words_[i + 1].quoted || !words_[i + 2].quoted) {
                    fault("option \"ends\" needs two quoted texts");
                    return false;
                }
                c.field.end_texts = {words_[i + 1].text, words_[i + 2].text};
                i += 2;
            } else if (o == "upper" && c.field.kind == Field_Kind::Text) {
                c.field.upper_case = true;
            } else if (o == "align" && c.field.kind == Field_Kind::Label) {
                // A missing or quoted word becomes an empty text, which matches no alignment and
                // ends in the fault below.
                const std::string a = i + 1 < words_.size() && !words_[i + 1].quoted ? words_[i + 1].text : "";
                if (a == "left") c.field.align = Text_Align::left;
                else if (a == "right") c.field.align = Text_Align::right;
                else if (a == "centre") c.field.align = Text_Align::centre;
                else {
                    fault("option \"align\" needs left, right or centre");
                    return false;
                }
                ++i;
            } else if (o == "limit" && (c.field.kind == Field_Kind::Grid || c.field.kind == Field_Kind::Text ||
                                        c.field.kind == Field_Kind::MultiText)) {
                // The length limit of the grid's cells or of a (multi-line) text field: what the
                // user types beyond it is not taken.
                int v = 0;
                if (!number(i + 1, v) || v < 1) {
                    fault("option \"limit\" needs a positive number");
                    return false;
                }
                c.field.cell_limit = v;
                ++i;
            } else if (o == "collimit" && c.field.kind == Field_Kind::Grid) {
                // collimit <column> <n>: the length limit of one text column of the grid.
                int column = 0, v = 0;
                // The column is not compared with the grid's columns, since the "columns" option
                // may come later on the line; the bound of 1000 keeps the list below small.
                if (!number(i + 1, column) || !number(i + 2, v) || column < 1 || column > 1000 || v < 1) {
                    fault("option \"collimit\" needs a column from 1 and a positive number");
                    return false;
                }
                // The list grows with zeros up to the column: collimit 3 10 on a fresh grid gives
                // 0, 0, 10.
                if (c.field.column_limits.size() < static_cast<std::size_t>(column)) c.field.column_limits.resize(static_cast<std::size_t>(column), 0);
                c.field.column_limits[static_cast<std::size_t>(column - 1)] = v;
                i += 2;
            } else if (o == "most" && c.field.kind == Field_Kind::Grid) {
                // The most rows the grid takes (WGridRows beyond them is refused).
                int v = 0;
                if (!number(i + 1, v) || v < 1 || v > max_rows) {
                    fault("option \"most\" needs a number of rows from 1 to " + std::to_string(max_rows));
                    return false;
                }
                c.field.most_rows = v;
                ++i;
            } else if (o == "labelwidth" && c.field.kind == Field_Kind::Grid) {
                // The width of the grid's row-label column, in pixels.
                int v = 0;
                if (!number(i + 1, v) || v < 1 || v > 2000) {
                    fault("option \"labelwidth\" needs a width from 1 to 2000 pixels");
                    return false;
                }
                c.field.label_width = v;
                ++i;
            } else if (o == "spin" && c.field.kind == Field_Kind::Grid) {
                // spin <column> [<min> <max> [<step>]]: the column's number cells have spin
                // buttons, stepping by one or by the step given, within the range given.
                int v = 0;
                if (!number(i + 1, v) || v < 1) {
                    fault("option \"spin\" needs a column number");
                    return false;
                }
                // The column gets its spin buttons even without a range; only a given range adds
                // an entry to spin_ranges.
                c.field.spin_columns.push_back(v);
                ++i;
                int a = 0;
                // Looks ahead without moving i: a number after the column opens a range, and a
                // number after the range is the step. So spin 2 0 10 5 stores column 2, 0 to 10,
                // step 5, while spin 2 chars 8 stops at the column.
                auto given = [&](std::size_t k) { return k < words_.size() && !words_[k].quoted && to_int(words_[k], a); };
                if (given(i + 1)) {
                    int lo = 0, hi = 0, step = 1;
                    if (!number(i + 1, lo) || !number(i + 2, hi)) return false;
                    if (hi < lo) {
                        fault("an empty range");
                        return false;
                    }
                    i += 2;
                    if (given(i + 1)) {
                        if (!number(i + 1, step) || step < 1) {
                            fault("option \"spin\" needs a positive step");
                            return false;
                        }
                        ++i;
                    }
                    c.field.spin_ranges.push_back({v, lo, hi, step});
                }
            } else if (o == "colour" || o == "textcolour") {
                // colour <r> <g> <b>: the field's background when the dialog is loaded;
                // textcolour <r> <g> <b>: its text.
                int rgb[3] = {0, 0, 0};
                // Three numbers are packed into one value, red in the high byte: 255 128 0 gives
                // 16711680 + 32768 + 0 = 16744448. The test of 0 to 255 keeps a number from
                // spilling into its neighbour's byte.
                for (std::size_t k = 0; k < 3; ++k)
                    if (i + 1 + k >= words_.size() || !to_int(words_[i + 1 + k], rgb[k]) || rgb[k] < 0 || rgb[k] > 255) {
                        fault("option \"" + o + "\" needs three numbers from 0 to 255");
                        return false;
                    }
                (o == "colour" ? c.field.background : c.field.foreground) = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
                i += 3;
            } else if (o == "labels" && c.field.kind == Field_Kind::Grid) {
                // The row labels of a grid when its dialog is loaded.
                texts(c.field.row_labels);
                if (c.field.row_labels.empty()) {
                    fault("option \"labels\" needs quoted texts");
                    return false;
                }
            } else if (o == "tip") {
                // tip "<text>": shown while the pointer rests on the control
                if (i + 1 >= words_.size() || !words_[i + 1].quoted) {
                    fault("option \"tip\" needs a quoted text");
                    return false;
                }
                c.field.tooltip = words_[++i].text;
            } else if (o == "checked" && (c.field.kind == Field_Kind::CheckBox || c.field.kind == Field_Kind::Radio)) {
                // Ticked when the dialog is loaded (of a radio group, the last one so marked).
                c.field.initially_checked = true;
            } else if (o == "disabled" || o == "readonly") {
                // disabled: greyed when the dialog is loaded; readonly: its text is shown and
                // can be selected but takes no typing; either until the program enables it.
                if (c.field.initially_disabled || c.field.initially_read_only) {
                    fault("a control is disabled or read-only, once");
                    return false;
                }
                (o == "disabled" ? c.field.initially_disabled : c.field.initially_read_only) = true;
            } else if (o == "default" && c.field.kind == Field_Kind::PushButton) {
                // The default push button of its dialog: Enter presses it.
                c.field.default_button = true;
            } else if (o == "fit" && c.field.kind == Field_Kind::Grid) {
                c.field.fit_columns = true;
            } else if (o == "colchars" && c.field.kind == Field_Kind::Grid) {
                // The least width of its columns of numbers and texts, in characters.
                int n = 0;
                if (!number(i + 1, n) || n < 1 || n > 100) {
                    fault("option \"colchars\" needs a width from 1 to 100 characters");
                    return false;
                }
                c.field.column_chars = n;
                ++i;
            } else if (o == "caption" && c.field.kind == Field_Kind::ImageButton) {
                c.field.caption = true;
            } else if (o == "stretch" && c.field.kind == Field_Kind::Picture) {
                // A drawing field that takes the room of a client area larger than its dialog.
                c.field.stretch = true;
            } else if (o == "lines") {
                int v = 0;
                if (!number(i + 1, v) || v < 1) return false;
                c.lines = v;
                ++i;
            } else if (o == "font") {
                // font "<family>" <points> [bold]: the control's own font.
                int points = 0;
                // A font size above zero is the mark of a control with a font of its own, so it
                // also serves to refuse a second "font". The size must be tested to be at least 1,
                // or the mark would be lost.
                if (c.field.font_points || i + 2 >= words_.size() || !words_[i + 1].quoted ||
                    words_[i + 1].text.empty() || !number(i + 2, points) || points < 1 || points > max_font_points) {
                    fault("option \"font\" needs a quoted family and 1 to " + std::to_string(max_font_points) +
                          " points, once");
                    return false;
                }
                c.field.font_family = words_[i + 1].text;
                c.field.font_points = points;
                i += 2;
                // "bold" belongs to the font only when it follows the size directly; elsewhere on
                // the line it is an unknown option.
                if (i + 1 < words_.size() && !words_[i + 1].quoted && words_[i + 1].text == "bold") {
                    c.field.font_bold = true;
                    ++i;
                }
            } else if (o == "format") {
                if (i + 1 >= words_.size() || !words_[i + 1].quoted || !rt::check_format(words_[i + 1].text).ok()) {
                    fault("option \"format\" needs a quoted format such as \"(F8.3)\"");
                    return false;
                }
                c.field.format = words_[++i].text;
            } else if (o == "formats") {
                texts(c.field.column_formats);
                for (const std::string& f : c.field.column_formats)
                    if (!f.empty() && !rt::check_format(f).ok()) {
                        fault("no format \"" + f + "\"");
                        return false;
                    }
            } else if (o == "pages") {
                int v = 0;
                // Takes numbers up to the first word that is none. Whether the dialogs exist is
                // checked in finish, since a page may be defined after the tab.
                while (i + 1 < words_.size() && to_int(words_[i + 1], v)) {
                    c.field.pages.push_back(v);
                    ++i;
                }
                if (c.field.pages.empty()) {
                    fault("option \"pages\" needs dialog numbers");
                    return false;
                }
            } else if (o == "cells") {
                static const std::map<std::string, Cell_Kind, std::less<>> cell_kinds{
                    {"text", Cell_Kind::Text}, {"real", Cell_Kind::Real}, {"integer", Cell_Kind::Integer},
                    {"check", Cell_Kind::CheckBox}, {"list", Cell_Kind::List}};
                // Takes words as long as they name a kind. "list" is a kind and also an option of
                // its own; straight after the kinds it is read as a kind.
                while (i + 1 < words_.size() && !words_[i + 1].quoted && cell_kinds.count(words_[i + 1].text))
                    c.field.column_kinds.push_back(cell_kinds.find(words_[++i].text)->second);
                if (c.field.column_kinds.empty()) {
                    fault("option \"cells\" needs kinds: text real integer check list");
                    return false;
                }
            } else if (o == "list") {
                int column = 0;
                if (!number(i + 1, column) || column < 1) return false;
                ++i;
                // The lists are grown up to this column and the texts are appended, so a second
                // "list" for the same column adds to the first.
                if (c.field.column_items.size() < static_cast<std::size_t>(column)) c.field.column_items.resize(column);
                texts(c.field.column_items[static_cast<std::size_t>(column - 1)]);
            } else if (o == "items" || o == "columns") {
                // "items" and "columns" fill the same list and may be repeated. The old size is
                // compared, because after an earlier use the list is not empty even if this one
                // brought no texts.
                const std::size_t before = c.field.options.size();
                texts(c.field.options);
                if (c.field.options.size() == before) {
                    fault("option \"" + o + "\" needs quoted texts");
                    return false;
                }
            } else {
                fault("unknown option \"" + o + "\"");
                return false;
            }
        }
        return true;
    }

    // One control line (words_ holds it); false when it has a fault.
    bool control(Layout_Item& c, std::set<int>& ids) {
        // A control line is its kind, an id, an optional quoted text and then options. Checks that
        // depend on several options wait until the whole line is read, since options may come in
        // any order.
        const auto k = kinds().find(words_[0].text);
        if (k == kinds().end()) {
            fault("unknown kind of control \"" + words_[0].text + "\"");
            return false;
        }
        c.kind = "control";
        c.field.kind = k->second;
        // A size of -1 means none was given: the layout then uses the natural size, which a value
        // above zero replaces.
        c.field.width = -1;
        c.field.height = -1;
        std::size_t i = 1;
        // Labels and groups may go without an id.
        const bool no_id_allowed = c.field.kind == Field_Kind::Label || c.field.kind == Field_Kind::Group;
        if (i < words_.size() && !words_[i].quoted) {
            if (!to_int(words_[i], c.field.id) || c.field.id <= 0) {
                fault("the id of a control is a positive number");
                return false;
            }
            ++i;
        } else if (!no_id_allowed) {
            fault("a " + words_[0].text + " needs an id");
            return false;
        }
        if (i < words_.size() && words_[i].quoted) {
            // The text of a field that holds a text or a number is what it shows when loaded
            // (its value, never a label).
            const Field_Kind k = c.field.kind;
            // These kinds show the text as their starting value; for the others it is the label. A
            // name for such a field is written as a label control before it.
            const bool value = k == Field_Kind::Text || k == Field_Kind::MultiText || k == Field_Kind::Combo ||
                               k == Field_Kind::Real || k == Field_Kind::Integer || k == Field_Kind::Spinner;
            (value ? c.field.initial_text : c.field.label) = words_[i++].text;
        }
        if (!control_options(i, c)) return false;
        if (c.field.kind == Field_Kind::Grid && (c.field.rows <= 0 || c.field.options.empty())) {
            fault("grid " + std::to_string(c.field.id) + " needs rows and columns");
            return false;
        }
        if (c.field.kind == Field_Kind::Grid && c.field.column_kinds.size() > c.field.options.size()) {
            fault("grid " + std::to_string(c.field.id) + " has more cell kinds than columns");
            return false;
        }
        // A tab with pages has either one name a page or no names; in the second case name_pages
        // fills them in from the page dialogs.
        if (c.field.kind == Field_Kind::Tab && !c.field.pages.empty() && !c.field.options.empty() &&
            c.field.options.size() != c.field.pages.size()) {
            fault("tab " + std::to_string(c.field.id) + " needs one name a page");
            return false;
        }
        if (c.field.kind == Field_Kind::Tab && !c.field.pages.empty()) pages_used_.push_back({c.field.pages, file_ + ":" + std::to_string(line_)});
        if ((c.field.kind == Field_Kind::DropDown || (c.field.kind == Field_Kind::Tab && c.field.pages.empty())) &&
            c.field.options.empty()) {
            fault(words_[0].text + " " + std::to_string(c.field.id) + " needs items");
            return false;
        }
        // The id is claimed last, so a control dropped for another fault does not block its number
        // and cause a second fault further down.
        if (c.field.id > 0 && !new_id(ids, c.field.id, "control")) return false;
        return true;
    }

    // Looks for "at" in the raw words because the control's line had a fault and its options may
    // not have been read that far. It has to run before the next line replaces words_.
    bool placed_group() const {
        for (const Token& t : words_)
            if (!t.quoted && t.text == "at") return true;
        return false;
    }

    // Controls up to "end"; false when the block is not closed.
    bool block(std::vector<Layout_Item>& items, std::set<int>& ids, bool& ok, const std::string& in) {
        while (next()) {
            // A copy, not a reference: the nested call of block overwrites words_, and verb is
            // still needed after it.
            const std::string verb = words_[0].text;
            if (verb == "end") return true;
            if (verb == "row" || verb == "buttons" || verb == "stack") {
                if (words_.size() != 1) {
                    fault("\"" + verb + "\" takes no options");
                    ok = false;
                }
                // A stack is one cell of a row: its controls one under the other.
                if (verb == "stack" ? in != "row" : (in != "dialog" && in != "group")) {
                    fault("\"" + verb + "\" inside a " + in);
                    ok = false;
                }
                Layout_Item r;
                r.kind = verb;
                // The nested block is read even when it stands in the wrong place, so that its
                // "end" is matched with it. ids is shared, so a number must be new in the whole
                // dialog and not just in its block.
                if (!block(r.children, ids, ok, verb)) return false;
                // Checked after the block is read, when the kinds of its controls are known.
                for (const Layout_Item& c : r.children)
                    if (c.kind == "control" && verb == "buttons" && c.field.kind != Field_Kind::PushButton) {
                        fault("a button row holds push buttons only");
                        ok = false;
                    }
                items.push_back(std::move(r));
                continue;
            }
            Layout_Item c;
            if (!control(c, ids)) {
                ok = false;
                // A faulty group without a given place still has a body and an "end". The body is
                // read into a list that is thrown away; otherwise its "end" would close the block
                // around it and shift the rest of the dialog.
                if (verb == "group" && !placed_group()) {
                    std::vector<Layout_Item> skipped;
                    if (!block(skipped, ids, ok, "group")) return false;
                }
                continue;
            }
            if (c.field.kind == Field_Kind::Group) {
                if (in != "dialog" && in != "group") {
                    fault("a group inside a " + in);
                    ok = false;
                }
                c.kind = "group";
                // A group box with a given place is a frame only: the controls that it
                // holds are given their places too.
                if (!c.placed && !block(c.children, ids, ok, "group")) return false;
            }
            items.push_back(std::move(c));
        }
        fault("\"" + in + "\" not closed by end");
        return false;
    }

    void dialog() {
        int id = 0;
        bool ok = id_word(1, id);
        std::string caption;
        int w = 0, h = 0, font = 0;
        std::string family;
        bool bold = false;
        bool bare = false, child = false;
        std::size_t i = 2;
        if (i < words_.size() && words_[i].quoted) caption = words_[i++].text;
        // A bad dialog number skips the options, but the block below is still read, so that the
        // controls are not taken for top-level items.
        while (ok && i < words_.size()) {
            // A width already set means a second "size", which ends in the fault below.
            if (words_[i].text == "size" && !w && i + 2 < words_.size() && to_int(words_[i + 1], w) &&
                to_int(words_[i + 2], h) && w > 0 && h > 0 && w <= max_dlu && h <= max_dlu) {
                i += 3;
            } else if (words_[i].text == "font" && !words_[i].quoted && !font && dialog_font(i, font, family, bold)) {
                // font ["<family>"] <points> [bold]
            } else if (words_[i].text == "nocaption" && !words_[i].quoted && !bare && caption.empty()) {
                bare = true;
                ++i;
            } else if (words_[i].text == "child" && !words_[i].quoted && !child) {
                child = true;
                ++i;
            } else {
                fault("a dialog takes a caption, \"size <w> <h>\", \"font [\"<family>\"] <points> [bold]\" (1 to " +
                      std::to_string(max_font_points) + "), \"nocaption\" (with no caption text) and \"child\" only");
                ok = false;
            }
        }
        std::vector<Layout_Item> items;
        std::set<int> ids;
        if (!block(items, ids, ok, "dialog")) return;
        // Counted over the nested groups and button rows as well, as they all belong to one dialog
        // window.
        if (default_buttons(items) > 1) {
            fault("dialog " + std::to_string(id) + " has more than one default push button");
            ok = false;
        }
        // A faulty dialog is dropped here, after its lines have been read to the end and before
        // its number is claimed.
        if (!ok) return;
        // The dialog's family is the font of every control that has none of its own.
        if (!family.empty() || bold) give_font(items, family, font, bold);
        if (!new_id(dialog_ids_, id, "dialog")) return;
        // The layout has to wait, because a tab takes its size and perhaps its names from page
        // dialogs that may come later. order_ keeps the order of the text, which the map, sorted
        // by number, does not.
        pending_[id] = Pending{caption, w, h, font, bare, child, std::move(items), false, false};
        order_.push_back(id);
    }

    // A dialog's font at word i: an optional quoted family, the points and an optional
    // "bold"; i is moved past it.
    bool dialog_font(std::size_t& i, int& points, std::string& family, bool& bold) {
        // Works on local copies and writes the results only at the end, so after false the
        // caller's values and i are as before. With "font" at word 2, a family, a size and "bold"
        // leave i at 6.
        std::size_t k = i + 1;
        std::string f;
        if (k < words_.size() && words_[k].quoted) {
            if (words_[k].text.empty()) return false;
            f = words_[k++].text;
        }
        int p = 0;
        if (k >= words_.size() || words_[k].quoted || !to_int(words_[k], p) || p < 1 || p > max_font_points) return false;
        bool b = false;
        if (k + 1 < words_.size() && !words_[k + 1].quoted && words_[k + 1].text == "bold") {
            b = true;
            ++k;
        }
        points = p, family = f, bold = b;
        i = k + 1;
        return true;
    }

    // Fills in the dialog's font wherever an item has no size of its own, down through the
    // children. Such controls are then measured like ones with their own font, so the bold
    // widening counts for them too.
    static void give_font(std::vector<Layout_Item>& items, const std::string& family, int points, bool bold) {
        for (Layout_Item& c : items) {
            if (c.field.font_points <= 0) {
                c.field.font_family = family;
                c.field.font_points = points;
                c.field.font_bold = bold;
            }
            give_font(c.children, family, points, bold);
        }
    }

    static int default_buttons(const std::vector<Layout_Item>& items) {
        int n = 0;
        for (const Layout_Item& c : items) n += (c.field.kind == Field_Kind::PushButton && c.field.default_button) + default_buttons(c.children);
        return n;
    }

    // A dialog read but not yet laid out. visiting is true while its pages are being laid out and
    // reveals a dialog that contains itself; done keeps a page shared by several tabs from being
    // laid out twice.
    struct Pending {
        std::string caption;
        int w = 0, h = 0, font = 0;
        bool bare = false;   // no title bar
        bool child = false;  // the child style: inside a window, no title bar either
        std::vector<Layout_Item> items;
        bool visiting = false, done = false;
    };

    // Tabs name their pages after the page dialogs' captions when no names are given.
    void name_pages(std::vector<Layout_Item>& items, std::vector<int>& pages) {
        for (Layout_Item& c : items) {
            if (c.field.kind == Field_Kind::Tab)
                for (int p : c.field.pages) {
                    pages.push_back(p);
                    auto it = pending_.find(p);
                    if (c.field.options.size() < c.field.pages.size())
                        c.field.options.push_back(it == pending_.end() ? std::to_string(p) : it->second.caption);
                }
            name_pages(c.children, pages);
        }
    }

    // Lays out a dialog after the page dialogs of its tabs (their sizes set the tabs' sizes).
    void lay_out(int id, std::map<int, std::pair<int, int>>& sizes) {
        // Goes depth first, so the result lists pages before the dialogs that hold them. The
        // reference stays good during the nested calls because a map does not move its entries.
        Pending& p = pending_[id];
        if (p.done || p.visiting) return;
        p.visiting = true;
        std::vector<int> pages;
        name_pages(p.items, pages);
        for (int page : pages) {
            // A page still being visited is one that holds this dialog, directly or through
            // others. It is reported and skipped, or the calls would not end. count is asked first
            // because the index operator would create an empty dialog.
            if (page == id || (pending_.count(page) && pending_[page].visiting)) {
                set_.faults.push_back(file_ + ": dialog " + std::to_string(id) + " holds itself as a page");
                continue;
            }
            if (pending_.count(page)) lay_out(page, sizes);
        }
        // Set only now: each nested lay_out puts the pointer back to null when it ends, so an
        // earlier setting would be lost before this dialog is measured.
        page_sizes = &sizes;
        set_.dialogs.push_back(lay_out_dialog(id, p.caption, p.w, p.h, p.items, p.font, !p.bare && !p.child));
        set_.dialogs.back().child = p.child;
        page_sizes = nullptr;
        // The finished size in pixels is what a tab holding this dialog as a page reads when it is
        // measured.
        sizes[id] = {set_.dialogs.back().width, set_.dialogs.back().height};
        p.visiting = false;
        p.done = true;
    }

    void finish() {
        // Runs once the text is read to its end and settles what could not be checked before.
        // Bitmaps come first because the toolbar strips need the decoded pictures.
        for (const Bitmap_File& b : bitmap_files_) {
            auto bytes = file_bytes_.find(b.file);
            Raster r;
            if (bytes == file_bytes_.end()) set_.faults.push_back(b.where + ": no embedded image \"" + b.file + "\"");
            else if (!decode_png(bytes->second, r)) set_.faults.push_back(b.where + ": \"" + b.file + "\" is no PNG image the kit reads");
            else set_.bitmaps.emplace_back(b.id, std::move(r));
        }
        // Looks at the numbers defined, not at the images decoded, so a bitmap with a broken image
        // gives one fault and not another one for each use.
        for (const auto& [id, where] : bitmaps_used_)
            if (!bitmap_ids_.count(id)) set_.faults.push_back(where + ": no bitmap " + std::to_string(id));
        // The toolbars' pictures: square number i of the strip for button i.
        for (const Toolbar_Strip& t : toolbar_strips_) {
            auto bar = std::find_if(set_.toolbars.begin(), set_.toolbars.end(), [&](const auto& e) { return e.first == t.toolbar; });
            auto bitmap = std::find_if(set_.bitmaps.begin(), set_.bitmaps.end(), [&](const auto& e) { return e.first == t.bitmap; });
            // Either the toolbar was dropped or the image is not there; the reason has been
            // reported already.
            if (bar == set_.toolbars.end() || bitmap == set_.bitmaps.end()) continue;
            // The pictures are squares as high as the strip: 96 x 16 pixels hold 96 / 16 = 6 of
            // them. More pictures than buttons are accepted; with fewer, no button gets one from
            // the strip.
            const int side = bitmap->second.height;
            const std::size_t pictures = side > 0 ? static_cast<std::size_t>(bitmap->second.width / side) : 0;
            if (pictures < bar->second.size()) {
                set_.faults.push_back(t.where + ": bitmap " + std::to_string(t.bitmap) + " holds " + std::to_string(pictures) +
                                      " square pictures for " + std::to_string(bar->second.size()) + " buttons");
                continue;
            }
            for (std::size_t i = 0; i < bar->second.size(); ++i) {
                // The strip replaces a bitmap that the button named itself.
                bar->second[i].bitmap = t.bitmap;
                bar->second[i].picture = static_cast<int>(i);
                bar->second[i].picture_size = side;
            }
        }
        for (const auto& [pages, where] : pages_used_)
            for (int page : pages)
                if (!pending_.count(page)) set_.faults.push_back(where + ": no page dialog " + std::to_string(page));
        std::map<int, std::pair<int, int>> sizes;
        // Goes in the order of the text; a dialog already laid out as someone's page returns at
        // once.
        for (int id : order_) lay_out(id, sizes);
    }

    std::string_view text_;
    std::string file_;
    std::size_t at_ = 0;
    int line_ = 0;
    std::vector<Token> words_;
    Resource_Set set_;
    // Each kind of item has its own numbers, so a menu and a dialog may share one. command_ids_ is
    // emptied at the start of a menu, the others last for the whole text.
    std::set<int> dialog_ids_, menu_ids_, toolbar_ids_, string_ids_, command_ids_, accelerator_ids_;
    std::map<int, Pending> pending_;
    std::vector<int> order_;
    // The page numbers a tab names, with "file:line" of the tab, so that a missing page found at
    // the end is reported where it was asked for.
    std::vector<std::pair<std::vector<int>, std::string>> pages_used_;
    struct Bitmap_File {
        int id;
        std::string file, where;
    };
    std::set<int> bitmap_ids_;
    struct Toolbar_Strip {
        int toolbar, bitmap;
        std::string where;
    };
    std::vector<Toolbar_Strip> toolbar_strips_;
    std::vector<Bitmap_File> bitmap_files_;
    std::vector<std::pair<int, std::string>> bitmaps_used_;
    // Views into the text that was handed to the parser, by file name.
    std::map<std::string, std::string_view, std::less<>> file_bytes_;
};

// ---- Layout -----------------------------------------------------------------------------

constexpr int margin = 8;       // around the dialog's contents
constexpr int gap = 6;          // between rows
constexpr int column_gap = 8;   // between controls of a row
constexpr int group_pad = 8;    // inside a group box
constexpr int group_title = 18; // the group's title strip
// The dialog's text is drawn larger or smaller than the kit's own (font <points>): text
// widths and the heights of the controls that show a line of text follow it.
double text_scale = 1.0;
// Sets the text scale for the life of the object and puts it back on every way out. It goes back
// to 1.0 and not to the earlier value, so two of them must not be alive at once; lay_out keeps to
// this by finishing the pages first. A copy would reset the scale too early, hence none is
// allowed.
struct Text_Scale {
    explicit Text_Scale(int points) { text_scale = dialog_text_scale(points); }
    ~Text_Scale() { text_scale = 1.0; }
    Text_Scale(const Text_Scale&) = delete;
    Text_Scale& operator=(const Text_Scale&) = delete;
};
int scaled(int pixels) { return static_cast<int>(std::lround(pixels * text_scale)); }
// The width of a character of the dialog's text: the kit's cell, or for a font of its own
// size the advance of a proportional sans-serif font (0.6 em), which FLTK draws wider than
// the cell scaled.
int cw() {
    // At scale 1.0 the kit's own cell is used exactly. Otherwise the wider of the two estimates
    // counts, rounded up, so that measured texts come out rather too wide than too narrow.
    return text_scale == 1.0 ? font_cell_width
                             : static_cast<int>(std::ceil(std::max(font_cell_width * text_scale, 0.6 * dialog_font_pixels * text_scale)));
}

int text_width(const std::string& s) { return static_cast<int>(s.size()) * cw(); }

// The width of a window whose frame shows the caption whole: a title bar's bold font is wider
// than the kit's cell, and the frame's icon and its three buttons stand beside it.
int title_bar_width(const std::string& caption) { return static_cast<int>(caption.size()) * 8 + 90; }

// Controls that a label before them names (one row: the label, then the control).
bool is_field(Field_Kind k) {
    // Grids, tabs, check boxes and buttons are left out: a label before one of these stands on a
    // line of its own.
    switch (k) {
        case Field_Kind::Text: case Field_Kind::Integer: case Field_Kind::Real: case Field_Kind::DropDown:
        case Field_Kind::Spinner: case Field_Kind::Trackbar: case Field_Kind::Progress: case Field_Kind::Combo:
        case Field_Kind::Swatch: case Field_Kind::MultiText: case Field_Kind::ListBox: return true;
        default: return false;
    }
}

// These take the width of their container, unless a width was given.
bool full_width(const Layout_Item& c) {
    return c.kind == "group" || c.field.kind == Field_Kind::Grid || c.field.kind == Field_Kind::Tab;
}

// Natural size of a control in pixels (a given width or height kept).
void natural_size_in_scale(const Layout_Item& c, int& w, int& h);

// A control of a font of its own is measured in it, whatever the dialog's.
void natural_size(const Layout_Item& c, int& w, int& h) {
    if (c.field.font_points <= 0) return natural_size_in_scale(c, w, h);
    // The measuring code reads the file-wide scale, so the control's own is put in its place for
    // one call and the dialog's put back after it; otherwise the controls that follow would be
    // measured in this control's font.
    const double dialog_scale = text_scale;
    text_scale = dialog_text_scale(c.field.font_points) * (c.field.font_bold ? bold_widening : 1.0);
    natural_size_in_scale(c, w, h);
    text_scale = dialog_scale;
}

void natural_size_in_scale(const Layout_Item& c, int& w, int& h) {
    const Field_Template& f = c.field;
    // Zero means that no "chars" was given, and the kind's own default is used.
    const int chars = c.chars;
    switch (f.kind) {
        case Field_Kind::Label: w = text_width(f.label) + 4; h = 20; break;
        case Field_Kind::Text: w = (chars ? chars : 24) * cw() + 10; h = 22; break;
        case Field_Kind::Integer: w = (chars ? chars : 8) * cw() + 10; h = 22; break;
        case Field_Kind::Real: w = (chars ? chars : 12) * cw() + 10; h = 22; break;
        case Field_Kind::CheckBox:
        case Field_Kind::Radio:
            if (f.bitmap) w = h = 36;  // a button that shows a picture
            else w = 22 + text_width(f.label) + 4, h = 20;
            break;
        case Field_Kind::DropDown: {
            // Starts at 8 characters, so a list of short items does not make a narrow control. The
            // 30 pixels added below are beyond the text.
            std::size_t longest = 8;
            for (const std::string& o : f.options) longest = std::max(longest, o.size());
            w = static_cast<int>(longest) * cw() + 30;
            h = 22;
            break;
        }
        case Field_Kind::PushButton:
            if (f.bitmap) w = h = 36;
            else w = std::max(75, text_width(f.label) + 20), h = 26;
            break;
        case Field_Kind::Grid: {
            // Its rows shown, and room for the scroll bars beside them: a bar across the
            // bottom when the columns are wider than the grid, one down the side when
            // rows are out of view.
            w = 40;
            // A column is as wide as its title, 6 characters or the grid's least width, whichever
            // is more, plus 12 pixels. A title of 10 letters with no larger least width takes 10
            // characters + 12. Check columns ignore the least width.
            for (std::size_t k = 0; k < f.options.size(); ++k) {
                const bool check = k < f.column_kinds.size() && f.column_kinds[k] == Cell_Kind::CheckBox;
                w += std::max<int>({6, static_cast<int>(f.options[k].size()), check ? 0 : f.column_chars}) * cw() + 12;
            }
            // Without "visible" up to 8 rows are shown. A grid of 3 rows is then 24 + 3 * 22 + 2 =
            // 92 pixels high plus the bar; one of 20 rows shows 8 and also gets the bar's width at
            // its side.
            const int shown = c.visible ? c.visible : std::min(f.rows, 8);
            h = 24 + shown * 22 + 2 + grid_bar;
            if (f.rows > shown) w += grid_bar;
            break;
        }
        case Field_Kind::Tab: {
            w = 0;
            for (const std::string& o : f.options) w += text_width(o) + 20;
            // A row of captions wider than the screen is laid out within it, with room for
            // the margins of a dialog and of the page of a tab around it: the tabs are drawn
            // narrower, rather than the dialog's buttons going off the screen.
            w = std::min(w, std::max(200, model().screen_width - screen_frame_margin) - 4 * margin - 8);
            h = 28;
            // The tab must hold its largest page: one of 300 x 200 asks for at least 304 across
            // and 28 + 200 + 4 = 232 down. Without the table of page sizes, or for a page missing
            // from it, the captions alone decide.
            if (page_sizes)
                for (int p : f.pages) {
                    auto it = page_sizes->find(p);
                    if (it == page_sizes->end()) continue;
                    w = std::max(w, it->second.first + 4);
                    h = std::max(h, 28 + it->second.second + 4);
                }
            break;
        }
        case Field_Kind::Group: w = text_width(f.label) + 24; h = group_title + group_pad; break;
        case Field_Kind::MultiText: w = (chars ? chars : 40) * cw() + 10; h = (c.lines ? c.lines : 4) * 15 + 8; break;
        case Field_Kind::Spinner: w = (chars ? chars : 6) * cw() + 30; h = 22; break;
        case Field_Kind::Trackbar:
            // Texts at the ends stand below the slider, one at each end, a gap between them.
            w = std::max(160, text_width(f.end_texts[0]) + text_width(f.end_texts[1]) + 3 * cw());
            // The texts at the ends need a row of their own, which grows with the text; the
            // slider's 30 pixels do not.
            h = has_end_texts(f) ? 30 + scaled(end_text_row) : 30;
            break;
        case Field_Kind::Progress: w = 160; h = 18; break;
        case Field_Kind::Tree: w = (chars ? chars : 28) * cw() + 10; h = (c.visible ? c.visible : 8) * 18 + 4; break;
        case Field_Kind::ListBox: {
            std::size_t longest = chars ? static_cast<std::size_t>(chars) : 14;
            for (const std::string& o : f.options) longest = std::max(longest, o.size());
            w = static_cast<int>(longest) * cw() + 30;
            h = (c.visible ? c.visible : 6) * 18 + 4;
            break;
        }
        case Field_Kind::Combo: {
            std::size_t longest = chars ? static_cast<std::size_t>(chars) : 12;
            for (const std::string& o : f.options) longest = std::max(longest, o.size());
            w = static_cast<int>(longest) * cw() + 30;
            h = 22;
            break;
        }
        case Field_Kind::Toggle: w = std::max(75, text_width(f.label) + 20); h = 26; break;
        case Field_Kind::ImageButton:
            // With its caption: the text's line under the picture.
            w = f.caption ? std::max(36, text_width(f.label) + 8) : 36;
            h = f.caption ? 50 : 36;
            break;
        case Field_Kind::Swatch: w = 40; h = 22; break;
        case Field_Kind::Picture: w = 160; h = 120; break;
    }
    // A line of text a larger font needs taller.
    if (text_scale > 1.0 && h < 40) h = std::max(h, scaled(h));
    // The given size comes last and is not scaled, so it holds whatever the font.
    if (f.width > 0) w = f.width;
    if (f.height > 0) h = f.height;
}

struct Placed {
    std::vector<Field_Template> fields;
};

constexpr int stack_gap = 2;  // between the controls of a stack

// Size of one cell of a row: a control, or a stack of controls one under the other.
void cell_size(const Layout_Item& c, int& w, int& h) {
    if (c.kind != "stack") return natural_size(c, w, h);
    // A stack is as wide as its widest control and as high as all together with 2 pixels between
    // them: three controls of 20 give 20 + 22 + 22 = 64. The height still being zero tells that no
    // gap is due.
    w = h = 0;
    for (const Layout_Item& k : c.children) {
        int kw = 0, kh = 0;
        natural_size(k, kw, kh);
        w = std::max(w, kw);
        h += kh + (h ? stack_gap : 0);
    }
}

// Width the items of a container need (without its margins).
int needed_width(const std::vector<Layout_Item>& items);

// The widest label that stands directly before a field; the fields of a container start after this
// width and so line up. The test for such a pair stands here, in needed_width and in place, and
// the three must agree, or the measured width and the placed controls drift apart. Labels inside
// nested groups count for their own group.
int label_column(const std::vector<Layout_Item>& items) {
    int lw = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].kind == "control" && items[i].field.kind == Field_Kind::Label && !items[i].placed &&
            items[i + 1].kind == "control" && is_field(items[i + 1].field.kind) && !items[i + 1].placed) {
            int w = 0, h = 0;
            natural_size(items[i], w, h);
            lw = std::max(lw, w);
        }
    return lw;
}

int needed_width(const std::vector<Layout_Item>& items) {
    const int lw = label_column(items);
    int need = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Layout_Item& c = items[i];
        // A control at a given place does not widen the flow; lay_out_dialog allows for it at the
        // end.
        if (c.placed) continue;
        int w = 0, h = 0;
        if (c.kind == "group") {
            natural_size(c, w, h);
            // The group needs its title or its contents with 8 pixels on both sides, whichever is
            // wider.
            w = std::max(w, needed_width(c.children) + 2 * group_pad);
        } else if (c.kind == "row" || c.kind == "buttons") {
            for (const Layout_Item& k : c.children) {
                int kw = 0, kh = 0;
                cell_size(k, kw, kh);
                w += kw + (w ? column_gap : 0);
            }
            if (c.kind == "buttons") {
                // The buttons of a row share the width of the widest one, so the plain sum from
                // above is replaced.
                int widest = 0;
                for (const Layout_Item& k : c.children) {
                    int kw = 0, kh = 0;
                    natural_size(k, kw, kh);
                    widest = std::max(widest, kw);
                }
                w = static_cast<int>(c.children.size()) * (widest + column_gap);
            }
        } else if (c.field.kind == Field_Kind::Label && i + 1 < items.size() && items[i + 1].kind == "control" &&
                   is_field(items[i + 1].field.kind) && !items[i + 1].placed) {
            int fw = 0, fh = 0;
            natural_size(items[i + 1], fw, fh);
            // The label's part is the shared column, not this label's own width. The field is used
            // up with its label, hence the extra step.
            w = lw + column_gap + fw;
            ++i;
        } else {
            natural_size(c, w, h);
        }
        need = std::max(need, w);
    }
    return need;
}

// Lays out the items of a container from (x, y) with the width w; the height used.
int place(const std::vector<Layout_Item>& items, int x, int y, int w, std::vector<Field_Template>& out,
          std::vector<const Layout_Item*>& buttons) {
    // Adds the controls to out in the order of the items, a group before what it holds. Button
    // rows are not placed but handed back through buttons, and they add nothing to the height
    // returned.
    const int lw = label_column(items);
    int at = y;
    // The gap goes before an item and not after it, so the first one starts at the very top and
    // none hangs below the last.
    bool first = true;
    auto advance = [&](int h) {
        at += h;
        first = false;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Layout_Item& c = items[i];
        // A given place is counted from the dialog's corner, not from the container, and it moves
        // neither the position for the next item nor the gap.
        if (c.placed) {
            Field_Template f = c.field;
            f.x = static_cast<int>(std::lround(c.dlu[0] * dlu_x_pixels));
            f.y = static_cast<int>(std::lround(c.dlu[1] * dlu_y_pixels));
            f.width = static_cast<int>(std::lround(c.dlu[2] * dlu_x_pixels));
            f.height = static_cast<int>(std::lround(c.dlu[3] * dlu_y_pixels));
            out.push_back(f);
            continue;
        }
        if (c.kind == "buttons") {
            for (const Layout_Item& b : c.children) buttons.push_back(&b);
            continue;
        }
        if (!first) at += gap;
        if (c.kind == "group") {
            Field_Template g = c.field;
            g.x = x;
            g.y = at;
            g.width = w;
            // The group's height is known only after its contents are placed, and the vector may
            // move while it grows, so the entry is found again by index and not through a
            // reference.
            const std::size_t index = out.size();
            out.push_back(g);
            const int inner = place(c.children, x + group_pad, at + group_title, w - 2 * group_pad, out, buttons);
            int nw = 0, nh = 0;
            natural_size(c, nw, nh);
            // For contents of 50 pixels this is 18 + 50 + 8 = 76; an empty group keeps its natural
            // height.
            out[index].height = std::max(nh, group_title + inner + group_pad);
            advance(out[index].height);
        } else if (c.kind == "row") {
            int cx = x, h = 0;
            struct Cell {
                std::size_t first, end;
                int height;
            };
            std::vector<Cell> cells;
            for (const Layout_Item& k : c.children) {
                int cw_ = 0, ch = 0;
                cell_size(k, cw_, ch);
                // Remembers which entries of out belong to the cell. The row's height is known
                // after the last cell, and the cells are then moved down by half of what they
                // lack: 20 in a row of 26 moves by 3.
                const std::size_t first = out.size();
                if (k.kind == "stack") {
                    // Its controls one under the other, from the cell's top left corner.
                    int cy = at;
                    for (const Layout_Item& s : k.children) {
                        Field_Template f = s.field;
                        natural_size(s, f.width, f.height);
                        f.x = cx;
                        f.y = cy;
                        cy += f.height + stack_gap;
                        out.push_back(f);
                    }
                } else {
                    Field_Template f = k.field;
                    natural_size(k, f.width, f.height);
                    f.x = cx;
                    f.y = at;
                    out.push_back(f);
                }
                cells.push_back({first, out.size(), ch});
                cx += cw_ + column_gap;
                h = std::max(h, ch);
            }
            // Cells of a row share its height's centre line.
            for (const Cell& cell : cells)
                for (std::size_t n = cell.first; n < cell.end; ++n) out[n].y += (h - cell.height) / 2;
            advance(h);
        } else if (c.field.kind == Field_Kind::Label && i + 1 < items.size() && items[i + 1].kind == "control" &&
                   is_field(items[i + 1].field.kind) && !items[i + 1].placed) {
            // A label and its field share one line. Both are centred on the higher of the two, and
            // the field starts after the container's label column, so short labels leave room
            // before it.
            Field_Template l = c.field, f = items[i + 1].field;
            natural_size(c, l.width, l.height);
            // A label aligned right or centred takes the column's width, its text placed in it.
            if (l.align != Text_Align::left) l.width = std::max(l.width, lw);
            natural_size(items[i + 1], f.width, f.height);
            const int h = std::max(l.height, f.height);
            l.x = x;
            l.y = at + (h - l.height) / 2;
            f.x = x + lw + column_gap;
            f.y = at + (h - f.height) / 2;
            // A trackbar's label stands beside its slider, above the row of its end texts.
            if (has_end_texts(f)) l.y = std::max(at, f.y + (f.height - scaled(end_text_row) - l.height) / 2);
            out.push_back(l);
            out.push_back(f);
            advance(h);
            ++i;
        } else {
            Field_Template f = c.field;
            natural_size(c, f.width, f.height);
            // Grids and tabs stretch to the container's width; a width from the resource stops
            // this.
            if (full_width(c) && c.field.width <= 0) f.width = w;
            f.x = x;
            f.y = at;
            out.push_back(f);
            advance(f.height);
        }
    }
    // The height used by the flow, from which the caller works out a group's frame or the dialog's
    // height.
    return at - y;
}

}  // namespace

Dialog_Template lay_out_dialog(int id, const std::string& caption, int width_dlu, int height_dlu,
                               const std::vector<Layout_Item>& items, int font_points, bool captioned) {
    // Has to stand before the first measurement; it lasts until the template is returned.
    const Text_Scale scale(font_points);
    Dialog_Template d;
    d.id = id;
    d.caption = caption;
    d.font_size = font_points;
    d.captioned = captioned;
    std::vector<const Layout_Item*> buttons;
    // Every push button of the button rows, wherever they stand.
    std::function<void(const std::vector<Layout_Item>&)> gather = [&](const std::vector<Layout_Item>& v) {
        for (const Layout_Item& c : v) {
            if (c.kind == "buttons")
                for (const Layout_Item& b : c.children) buttons.push_back(&b);
            if (c.kind == "group") gather(c.children);
        }
    };
    // The buttons are gathered before anything is placed, because the width of their row helps to
    // decide the width of the dialog. The list that place fills later holds the same buttons and
    // is not used.
    gather(items);
    int bw = 0, bh = 0;
    for (const Layout_Item* b : buttons) {
        int w = 0, h = 0;
        natural_size(*b, w, h);
        bw = std::max(bw, w);
        bh = std::max(bh, h);
    }
    // The buttons have one size, that of the largest. Three of 75 pixels need 3 * (75 + 8) - 8 =
    // 241, the last gap being taken off again.
    const int button_row = buttons.empty() ? 0 : static_cast<int>(buttons.size()) * (bw + column_gap) - column_gap;
    // The contents are as wide as the widest of three: the items, the button row, and the title
    // bar less the margins. A window without a caption leaves out the title bar.
    int inner = std::max({needed_width(items), button_row, captioned ? title_bar_width(caption) - 2 * margin : 0});
    int given_w = width_dlu > 0 ? static_cast<int>(std::lround(width_dlu * dlu_x_pixels)) : 0;
    // A given width can widen the contents, which also gives grids, tabs and groups more room, but
    // does not squeeze them.
    if (given_w > 0) inner = std::max(inner, given_w - 2 * margin);
    std::vector<const Layout_Item*> ignored;
    const int used = place(items, margin, margin, inner, d.fields, ignored);
    int width = inner + 2 * margin;
    int height = margin + used + margin;
    if (!buttons.empty()) {
        // Twice the usual gap sets the buttons apart; with nothing above them there is no gap at
        // all.
        const int top = margin + used + (used ? gap * 2 : 0);
        // The row ends at the right margin, so spare width stays at its left.
        int x = margin + inner - button_row;
        for (const Layout_Item* b : buttons) {
            Field_Template f = b->field;
            f.x = x;
            f.y = top;
            f.width = bw;
            f.height = bh;
            x += bw + column_gap;
            d.fields.push_back(f);
        }
        height = top + bh + margin;
    }
    // A given size holds, but never cuts off the controls that the kit lays out itself
    // (controls at given places stay where they were put).
    const int flow_width = width, flow_height = height;
    for (const Field_Template& f : d.fields) {
        width = std::max(width, f.x + f.width + margin);
        height = std::max(height, f.y + f.height + margin);
    }
    // With a given width, controls at given places no longer count: if the flow needs 200, a
    // placed control reaches 400 and 300 is given, the width is 300. layout_faults then reports
    // the control as clipped.
    if (given_w > 0) width = std::max(given_w, flow_width);
    if (height_dlu > 0) height = std::max(static_cast<int>(std::lround(height_dlu * dlu_y_pixels)), flow_height);
    // No screen shows more; the layout check reports what is cut off.
    d.width = std::clamp(width, 1, max_window_extent);
    d.height = std::clamp(height, 1, max_window_extent);
    return d;
}

Resource_Set parse_resources(std::string_view text, std::string_view name) { return Parser(text, name).run(); }

bool load_resources(std::string_view text, std::vector<std::string>* faults) {
    // Good items are defined even when others have faults; false tells only that there was at
    // least one. faults is replaced, not added to, and each fault is journalled as well.
    Resource_Set set = parse_resources(text);
    for (Dialog_Template& d : set.dialogs) WDialogDefine(std::move(d));
    for (auto& [id, items] : set.menus) WMenuDefine(id, std::move(items));
    for (auto& [id, buttons] : set.toolbars) WToolbarDefine(id, std::move(buttons));
    for (auto& [id, keys] : set.accelerators) WAcceleratorDefine(id, std::move(keys));
    // A string or bitmap of a number already loaded is replaced by the new one.
    for (auto& [id, s] : set.strings) model().strings[id] = s;
    for (auto& [id, r] : set.bitmaps) model().resource_bitmaps[id] = std::move(r);
    for (const std::string& f : set.faults) detail::Call("ResourceFault").s("text", f).done();
    if (faults) *faults = set.faults;
    return set.faults.empty();
}

std::string resource_string(int id) {
    const auto& s = model().strings;
    auto it = s.find(id);
    // An unknown number gives an empty text, which a caller cannot tell from a string that is
    // empty.
    return it == s.end() ? std::string() : it->second;
}

// ---- Checks of a layout -----------------------------------------------------------------

namespace {

// x1 and y1 lie just past the last pixel, so the width is x1 - x0.
struct Box {
    int x0, y0, x1, y1;
};
Box box(const Field_Template& f) { return {f.x, f.y, f.x + f.width, f.y + f.height}; }
// The comparisons are strict, so boxes that merely touch do not overlap: one ending at x 10 and
// one starting at 10 are neighbours.
bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool inside(const Box& a, const Box& b) { return a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1; }

std::string name_of(const Field_Template& f, std::size_t index) {
    // A control without an id is named by its position in the dialog, counted from 1, and its
    // label.
    return f.id > 0 ? "control " + std::to_string(f.id) : "control #" + std::to_string(index + 1) + " \"" + f.label + "\"";
}

// Pixels the text of a control needs across.
int text_need(const Field_Template& f) {
    if (f.bitmap && (f.kind == Field_Kind::Radio || f.kind == Field_Kind::PushButton)) return 0;  // its picture only
    switch (f.kind) {
        case Field_Kind::Label: return text_width(f.label);
        case Field_Kind::CheckBox:
        case Field_Kind::Radio: return 20 + text_width(f.label);
        case Field_Kind::PushButton:
        case Field_Kind::Toggle: return text_width(f.label) + 8;
        case Field_Kind::Group: return text_width(f.label) + 16;
        case Field_Kind::Trackbar:
            return has_end_texts(f) ? text_width(f.end_texts[0]) + text_width(f.end_texts[1]) + cw() : 0;
        default: return 0;
    }
}

// Tells the controls whose label may be shrunk or wrapped by fit_caption_text from those whose
// text is compared with the width as it is. A button that shows a picture has no caption to fit.
bool is_caption(const Field_Template& f) {
    if (f.bitmap && (f.kind == Field_Kind::Radio || f.kind == Field_Kind::PushButton)) return false;
    switch (f.kind) {
        case Field_Kind::Label: case Field_Kind::CheckBox: case Field_Kind::Radio: case Field_Kind::PushButton:
        case Field_Kind::Toggle: return true;
        default: return false;
    }
}

// The room a control's caption has across, as the kit draws it.
int caption_room(const Field_Template& f) {
    // The pixels taken off are those the text cannot use: on a check box or radio button the mark
    // stands in the first 20.
    switch (f.kind) {
        case Field_Kind::Label: return f.width - 2;
        case Field_Kind::CheckBox: case Field_Kind::Radio: return f.width - 20;
        default: return f.width - 8;
    }
}

// The fit of a control's caption at the current text scale.
Caption_Fit caption_fit(const Field_Template& f) {
    // A control's own font goes before the dialog's. For the others the scale must have been set
    // by the caller, as layout_faults does.
    const double base = f.font_points > 0 ? dialog_text_scale(f.font_points) : text_scale;
    return fit_caption_text(f.label, caption_room(f), f.height, base, f.kind == Field_Kind::Label);
}

bool caption_fits(const Field_Template& f) { return !is_caption(f) || caption_fit(f).fits; }

// The box of a control that its drawing can ink: of a label only the band of its text (one
// line centred down the box, wrapped lines from its top), of a check box or radio button
// the band of its mark and text.
Box inked_box(const Field_Template& f) {
    Box b = box(f);
    if (f.kind == Field_Kind::CheckBox || f.kind == Field_Kind::Radio) {
        // The band is one line of text but at least 13 pixels, centred and kept within the
        // control. At height 20 with a line of 14 it runs from 3 to 17, so a close neighbour above
        // or below is not reported for touching empty space.
        const int band = std::min(f.height, std::max(13, caption_fit(f).line_height));
        b.y0 = f.y + (f.height - band) / 2;
        b.y1 = b.y0 + band;
        return b;
    }
    // Other kinds count with their whole box, and so does a label of blanks, which has no text to
    // measure.
    if (f.kind != Field_Kind::Label || f.label.find_first_not_of(' ') == std::string::npos) return b;
    const Caption_Fit fit = caption_fit(f);
    // The band is as high as the lines that the fit gave, cut to the label's height so that it
    // does not reach beyond the control.
    const int band = std::min(f.height, static_cast<int>(fit.lines.size()) * fit.line_height);
    b.y0 = fit.lines.size() > 1 ? f.y : f.y + (f.height - band) / 2;
    b.y1 = b.y0 + band;
    return b;
}

}  // namespace

Caption_Fit fit_caption_text(const std::string& text, int room_w, int room_h, double scale, bool may_wrap) {
    constexpr double smallest = 0.5;
    // Shrinking stops at half size; a text that is smaller from the start is tried at its own
    // scale alone.
    const double floor = std::min(scale, smallest);
    // The same rule as cw(), but for the scale being tried and without touching the file-wide one.
    auto cell = [](double s) {
        return s == 1.0 ? font_cell_width
                        : static_cast<int>(std::ceil(std::max(font_cell_width * s, 0.6 * dialog_font_pixels * s)));
    };
    auto wrap = [&](std::size_t per_line) {
        std::vector<std::string> lines(1);
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t b = text.find_first_not_of(' ', i);
            if (b == std::string::npos) break;
            std::size_t e = text.find(' ', b);
            if (e == std::string::npos) e = text.size();
            const std::string word = text.substr(b, e - b);
            std::string& last = lines.back();
            // Words are added while the line is short enough, with the blanks between them as
            // written. "Save all files" at 8 characters a line gives "Save all" and "files". A
            // word longer than the line gets a line to itself, which is then too long.
            const std::string joined = last.empty() ? word : last + text.substr(i, b - i) + word;
            if (joined.size() <= per_line || last.empty()) last = joined;
            else lines.push_back(word);
            i = e;
        }
        return lines;
    };
    Caption_Fit fit;
    // Only a box made for two lines of the text at its own size wraps.
    may_wrap = may_wrap && room_h >= 2 * static_cast<int>(std::lround(font_cell_height * scale));
    // Tries the text's own size first and then goes down by 0.05. The max makes the last step land
    // exactly on the floor, where the loop ends, so the largest size that fits is the one
    // returned.
    for (double s = scale;; s = std::max(floor, s - 0.05)) {
        fit.scale = s;
        fit.line_height = static_cast<int>(std::lround(font_cell_height * s));
        const std::size_t per_line = static_cast<std::size_t>(std::max(room_w, 0) / cell(s));
        fit.lines = {text};
        // One line is preferred to several at the same size. An empty text fits even when there is
        // no room at all.
        if (text.size() <= per_line) return fit;
        if (may_wrap && room_h >= 2 * fit.line_height && per_line > 0) {
            std::vector<std::string> lines = wrap(per_line);
            // A single long word can still be wider than the room, so the lines have to be tested
            // for width as well as for height.
            const bool across = std::all_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.size() <= per_line; });
            if (across && static_cast<int>(lines.size()) * fit.line_height <= room_h) {
                fit.lines = std::move(lines);
                return fit;
            }
            // At the smallest size the wrapped lines are kept although they do not fit, so the
            // caller gets the nearest thing to a fit.
            if (s <= floor) fit.lines = std::move(lines);
        }
        if (s <= floor) break;
    }
    // Reached only when the smallest size has failed; lines and scale then hold that last attempt.
    fit.fits = false;
    return fit;
}

std::vector<std::string> layout_faults(const Dialog_Template& d) {
    // The check must measure with the scale the layout was made with, or a dialog with a larger
    // font would be judged by the kit's own size.
    const Text_Scale scale(d.font_size);
    std::vector<std::string> out;
    const std::string dn = "dialog " + std::to_string(d.id) + ": ";
    const Box all{0, 0, d.width, d.height};
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const Field_Template& f = d.fields[i];
        const Box b = box(f);
        if (f.width <= 0 || f.height <= 0) out.push_back(dn + name_of(f, i) + " has no size");
        if (!inside(b, all)) out.push_back(dn + name_of(f, i) + " is clipped by the dialog");
        // Captions are tested with shrinking and wrapping allowed; for the rest, such as a group's
        // title or a trackbar's end texts, the plain width has to do.
        if (!caption_fits(f) || (!is_caption(f) && text_need(f) > f.width))
            out.push_back(dn + "the text of " + name_of(f, i) + " is clipped");
        if (f.kind == Field_Kind::Label || f.kind == Field_Kind::CheckBox || f.kind == Field_Kind::Radio ||
            f.kind == Field_Kind::PushButton || f.kind == Field_Kind::Text)
            if (f.height < scaled(font_cell_height)) out.push_back(dn + "the text of " + name_of(f, i) + " is clipped");
        // Starts after i, so a pair is looked at once and a control is not compared with itself.
        for (std::size_t j = i + 1; j < d.fields.size(); ++j) {
            const Field_Template& g = d.fields[j];
            // Overlap is judged by what is drawn, while clipping above goes by the whole box; a
            // tall label may reach over its neighbour with empty space alone.
            const Box c = inked_box(g);
            const Box fb = inked_box(f);
            if (!overlap(fb, c)) continue;
            const bool fg = f.kind == Field_Kind::Group, gg = g.kind == Field_Kind::Group;
            // A control wholly inside a group box, below its title, belongs to it.
            // (A group without a title has only its frame line, 7 pixels down.)
            auto member = [](const Box& in, const Box& frame, const Field_Template& group) {
                // With a title, contents may start 18 - 4 = 14 pixels below the top of the group,
                // without one 8 pixels below it, and they must stay one pixel inside the other
                // three sides.
                const bool titled = group.label.find_first_not_of(' ') != std::string::npos;
                return inside(in, Box{frame.x0 + 1, frame.y0 + (titled ? group_title - 4 : 8), frame.x1 - 1, frame.y1 - 1});
            };
            // Tried both ways round, since either of the two may be the group, and a group may
            // itself lie in another one.
            if ((fg && member(c, fb, f)) || (gg && member(fb, c, g))) continue;
            out.push_back(dn + name_of(f, i) + " overlaps " + name_of(g, j));
        }
    }
    return out;
}

}  // namespace gui
