// The windowed kit's readers of outside text: the event script of a session (GUI_EVENTS)
// played through the message loop against a drawing window and a dialog, and the same
// bytes read as a PNG picture and as a resource text of dialogs, menus and toolbars.
//
// Input: the script's text (snapshot items are dropped: they would write files).
#include <string>

#include "fuzz_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    std::string script;
    for (const std::string& line : fuzz::lines_of(text))
        if (line.find("snapshot") == std::string::npos) script += line + "\n";

    gui::reset_model();
    int window = 0;
    gui::ChildWindowOptions o;
    o.width = 64;
    o.height = 48;
    gui::WindowOpenChild(window, o);
    gui::Dialog_Template d;
    d.id = 1;
    for (int id = 1; id <= 6; ++id) {
        gui::Field_Template t;
        t.id = id;
        t.kind = static_cast<gui::Field_Kind>(id + 1);  // text, integer, real, check box, radio, drop-down
        t.options = {"a", "b"};
        d.fields.push_back(t);
    }
    gui::WDialogDefine(d);
    gui::WDialogLoad(1);
    gui::set_event_script(script);
    for (int i = 0; i < 10000; ++i) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::MouseButDown || type == gui::MouseMove) {
            gui::IGrSelect(gui::SelectWindow, m.win);
            gui::IGrRectangle(0.0, 0.0, m.gx, m.gy);
        }
    }
    std::string name;
    gui::WSelectFile("All|*|", gui::LoadDialog, name, "t");

    gui::Raster r;
    gui::read_png(fuzz::write_scratch("input.png", text), r);

    // The same text as a resource text: read, laid out, checked and drawn.
    gui::reset_model();
    const gui::Resource_Set set = gui::parse_resources(text, "fuzz.res");
    for (const gui::Dialog_Template& dialog : set.dialogs) {
        gui::layout_faults(dialog);
        if (static_cast<long long>(dialog.width) * dialog.height <= 4'000'000) gui::draw_dialog_template(dialog);
    }
    return 0;
}
