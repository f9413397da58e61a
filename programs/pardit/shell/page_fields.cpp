// Field helpers of the pages.
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "gui/kit.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"

namespace pardit {

namespace {
// The value each real field of a dialog shows, as its text reads, by (dialog, field).
std::map<std::pair<int, int>, double> shown;
int current_dialog() { return gui::WInfoDialog(gui::CurrentDialog); }
}  // namespace

void Clear_Shown_Reals(int dialog) {
    for (auto it = shown.begin(); it != shown.end();)
        it = it->first.first == dialog ? shown.erase(it) : std::next(it);
}

void Put_Real(int field, double value, std::string_view format) {
    gui::WDialogPutReal(field, value, format);
    const std::string text = rt::format(format, value);
    shown[{current_dialog(), field}] = std::strtod(text.c_str(), nullptr);
}

void Put_Real(int field, double value) {
    gui::WDialogPutReal(field, value);
    double v = value;
    gui::WDialogGetReal(field, v);  // as the kit's own format shows it
    shown[{current_dialog(), field}] = v;
}

void Get_Real(int field, float& value) {
    double v = value;
    gui::WDialogGetReal(field, v);
    const auto it = shown.find({current_dialog(), field});
    if (it != shown.end() && it->second == v) return;  // as shown: every digit kept
    value = static_cast<float>(v);
}

bool Radio_Selected(int field) {
    bool on = false;
    gui::WDialogGetRadioButton(field, on);
    return on;
}

std::string Field_Text(int field) {
    std::string text;
    gui::WDialogGetString(field, text);
    return text;
}

}  // namespace pardit
