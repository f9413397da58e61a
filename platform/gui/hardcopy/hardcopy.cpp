// Hard copy: start, options, the end that writes the device's file, the options dialog and
// the printing of text files.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/drawing/draw_core.h"
#include "gui/hardcopy/hardcopy_devices.h"
#include "gui/core/kit_calls.h"
#include "gui/hardcopy/kit_hardcopy.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_text.h"
#include "runtime/system.h"

namespace gui {

using detail::Call;

namespace {

// Keeps a single hard copy at a time in the model's drawing state and turns the finished picture
// into a file. IGrHardcopy with a file name sets up an off-screen surface under hardcopy_bitmap
// and marks the copy open; the same call with "S" runs finish, which hands the recorded primitives
// or the pixels to the writer for the chosen device. The device must be selected before the copy
// is opened, while the orientation and background options are read when it ends. Text files take a
// separate path: they are read into lines and written as PostScript without opening a copy.
Hardcopy_State& hc() { return model().draw.hardcopy; }

// True for the devices written from recorded primitives. HardcopyBitmap is the one selectable
// device left out, as it is saved from the raster.
bool vector_device(int d) {
    return d == HardcopyPostScript || d == HardcopySVG || d == HardcopyDXF || d == HardcopyCGM || d == HardcopyPrinter ||
           d == HardcopyWMF || d == HardcopyMetafile;
}

// GUI_PRINT_FILE wins over the fallback; a variable that is set but empty counts as unset.
std::string printer_file(const std::string& fallback) {
    const char* f = std::getenv("GUI_PRINT_FILE");
    return f && *f ? f : fallback;
}

// Passes a PostScript file to lp when lp is on PATH; the journal says what happened.
void send_to_printer(Call& c, const std::string& file) {
    // A status of -1 is journalled as a missing lp, 0 as printed and any other value as a failure;
    // the file is left in place in each case.
    const int status = rt::run_program({"lp", file});
    c.s("printer", status == -1 ? "no lp: file kept" : status == 0 ? "lp" : "lp failed");
}

// Without the dark-background option, a copy is printed on white paper: the background
// becomes white and white drawing becomes black.
void paper_colours(std::vector<Draw_Op>& ops, Raster& r, std::uint32_t background) {
    // The else matters: a background polygon turned white must not go on to be turned black. With
    // background 0x000080, a polygon of that colour becomes 0xFFFFFF, a white line becomes
    // 0x000000 and a red line stays red.
    for (Draw_Op& op : ops) {
        if (op.colour == background && op.kind == Draw_Op::Polygon && background != 0xFFFFFFu) op.colour = 0xFFFFFF;
        else if (op.colour == 0xFFFFFF && op.kind != Draw_Op::Polygon) op.colour = 0x000000;
    }
    for (std::uint32_t& p : r.pixels) {
        if (p == background) p = 0xFFFFFF;
        else if (p == 0xFFFFFF) p = 0x000000;
    }
}

// Takes the picture out of the shared state and closes the copy before writing, so a failed write
// is refused but does not block the next copy.
void finish(Call& c) {
    Kit_Model& m = model();
    Hardcopy_State& h = hc();
    auto it = m.bitmaps.find(hardcopy_bitmap);
    // Copied before the erase below, which invalidates the iterator. A bitmap that has gone gives
    // an empty raster.
    Raster raster = it != m.bitmaps.end() ? it->second.raster : Raster{};
    std::vector<Draw_Op> ops = std::move(h.ops);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // copy.
    h.ops.clear();
    h.open = false;
    m.bitmaps.erase(hardcopy_bitmap);
    const std::uint32_t background = m.draw.background();
    if (h.options[HardcopyBackground] != HardcopyDarkKept && m.draw.background_set && background != 0xFFFFFFu)
        paper_colours(ops, raster, background);
    // Any value other than HardcopyPortrait, an unset 0 included, prints landscape, in line with
    // what InfoHardcopy reports.
    const hardcopy::Page page{raster.width, raster.height, h.options[HardcopyOrientation] == HardcopyPortrait};
    std::string error;
    switch (h.device) {
        case HardcopyPostScript:
        case HardcopyPrinter: error = hardcopy::write_postscript(ops, page, h.filename); break;
        case HardcopySVG: error = hardcopy::write_svg(ops, page, h.filename); break;
        case HardcopyDXF: error = hardcopy::write_dxf(ops, page, h.filename); break;
        case HardcopyCGM: error = hardcopy::write_cgm(ops, page, h.filename); break;
        case HardcopyWMF: error = hardcopy::write_wmf(ops, page, h.filename); break;
        case HardcopyMetafile: error = hardcopy::write_emf(ops, page, h.filename); break;
        // The bitmap device ends here, saved from pixels rather than primitives.
        default: error = draw::save_image(raster, h.filename);
    }
    c.i("device", h.device).s("filename", h.filename).i("primitives", static_cast<int>(ops.size()));
    // The printer device shares the PostScript writer; its file goes to lp only once it has been
    // written without error.
    if (!error.empty()) c.refuse(ErrFile, error);
    else if (h.device == HardcopyPrinter) send_to_printer(c, h.filename);
}

}  // namespace

// The first failing check refuses the call and leaves the device as it was. A change during an
// open copy is refused because recording was switched on or off for the old device, while finish
// picks the writer by the current one.
void IGrHardcopySelect(int option, int device) {
    Call c("IGrHardcopySelect");
    c.i("option", option).i("device", device);
    const bool known = device == HardcopyPostScript || device == HardcopySVG || device == HardcopyBitmap ||
                       device == HardcopyDXF || device == HardcopyCGM || device == HardcopyPrinter ||
                       device == HardcopyWMF || device == HardcopyMetafile;
    if (option != 1) c.refuse(ErrBadValue, "option 1 selects the device");
    else if (!known) c.refuse(ErrBadValue, "no hard-copy device " + std::to_string(device));
    else if (hc().open) c.refuse(ErrBadValue, "a hard copy is open");
    else hc().device = device;
    c.done();
}

void IGrHardcopyOptions(int option, int value) {
    Call c("IGrHardcopyOptions");
    c.i("option", option).i("value", value);
    // The range check also guards the index into options. A width or height of 0 is accepted and
    // means the size of the surface.
    if (option < 1 || option > 127) c.refuse(ErrBadValue, "no hard-copy option " + std::to_string(option));
    else if ((option == HardcopyWidth || option == HardcopyHeight) && (value < 0 || value > max_window_extent))
        c.refuse(ErrBadValue, "bad hard-copy size");
    else hc().options[static_cast<std::size_t>(option)] = value;
    c.done();
}

// Reports the value in effect rather than the stored one: a size of 0 becomes that of the target
// surface, or 800 by 600 without one, and an orientation of 0 becomes landscape. An option out of
// range gives 0.
int InfoHardcopy(int option) {
    if (option < 1 || option > 127) return 0;
    const Hardcopy_State& h = hc();
    if (option == HardcopyWidth || option == HardcopyHeight) {
        int v = h.options[static_cast<std::size_t>(option)];
        if (v == 0) {
            const Surface* s = detail::target();
            v = s ? (option == HardcopyWidth ? s->raster.width : s->raster.height) : (option == HardcopyWidth ? 800 : 600);
        }
        return v;
    }
    if (option == HardcopyOrientation && h.options[static_cast<std::size_t>(option)] == 0) return HardcopyLandscape;
    return h.options[static_cast<std::size_t>(option)];
}

void IGrHardcopy(std::string_view filename) {
    Kit_Model& m = model();
    Hardcopy_State& h = hc();
    const std::string name = ktext::adjustl(filename);
    // A lone "S" or "s" ends the copy, so it cannot serve as a file name.
    if (name == "S" || name == "s") {
        Call c("IGrHardcopy");
        c.s("filename", filename);
        if (!h.open) c.refuse(ErrBadValue, "no hard copy open");
        else finish(c);
        c.done();
        return;
    }
    Call c("IGrHardcopy");
    c.s("filename", filename).i("device", h.device);
    std::string file = name;
    // Only the printer may go without a name; for other devices a blank one is refused below.
    if (file.empty() && h.device == HardcopyPrinter) file = printer_file("korvane_print.ps");
    if (h.open) c.refuse(ErrBadValue, "a hard copy is open");
    else if (file.empty()) c.refuse(ErrFile, "no file name");
    else {
        // The copy takes the selected surface's drawing state and size (or options 1 and 2).
        const Surface* from = detail::target();
        const int w = InfoHardcopy(HardcopyWidth), hgt = InfoHardcopy(HardcopyHeight);
        Surface& s = m.bitmaps[hardcopy_bitmap];
        // Drops whatever an earlier copy left under this key before the drawing state is taken
        // over.
        s = Surface{};
        if (from) s.g = from->g;
        s.raster.resize(std::max(1, w), std::max(1, hgt));
        s.g.plot_mode = PlotNormal;
        // Without recording, a vector device would have no primitives to write in finish.
        s.g.d.recording = vector_device(h.device);
        h.ops.clear();
        h.filename = file;
        h.width = s.raster.width;
        h.height = s.raster.height;
        h.open = true;
        c.i("width", h.width).i("height", h.height).s("file", file);
    }
    c.done();
}

// The answer comes from the front of the file_answers queue, one item per call. An empty queue
// means OK with the name unchanged; no words, or "cancel" first, means cancel. Otherwise the words
// are joined by single spaces, so "my" and "plot.ps" give "my plot.ps".
void WHardcopyOptions(std::string& filename, int mode) {
    Kit_Model& m = model();
    Call c("WHardcopyOptions");
    c.s("filename", filename).i("mode", mode).i("device", hc().device);
    m.exit_button = CommonOK;
    if (!m.file_answers.empty()) {
        const Script_Item item = m.file_answers.front();
        m.file_answers.pop_front();
        if (item.words.empty() || item.words[0] == "cancel") m.exit_button = CommonCancel;
        else {
            std::string joined;
            for (const std::string& w : item.words) joined += (joined.empty() ? "" : " ") + w;
            filename = joined;
        }
    }
    // The print dialog (mode 2) chooses the printer: an OK selects the printer device.
    if (mode == 2 && m.exit_button == CommonOK && !hc().open) hc().device = HardcopyPrinter;
    c.s("chosen", filename).i("answer", m.exit_button).done();
}

// Uses up one queued answer like WHardcopyOptions, but only tells cancel from OK; other words
// change nothing.
void WHardcopyOptionsText() {
    Kit_Model& m = model();
    Call c("WHardcopyOptionsText");
    c.i("device", hc().device);
    m.exit_button = CommonOK;
    if (!m.file_answers.empty()) {
        const Script_Item item = m.file_answers.front();
        m.file_answers.pop_front();
        if (item.words.empty() || item.words[0] == "cancel") m.exit_button = CommonCancel;
    }
    c.i("answer", m.exit_button).done();
}

void IGrHardcopyTextFile(std::string_view filename) {
    Call c("IGrHardcopyTextFile");
    const std::string name = ktext::adjustl(filename);
    c.s("filename", name);
    std::ifstream in(name);
    if (name.empty() || !in) {
        c.refuse(ErrFile, "cannot read " + name);
        c.done();
        return;
    }
    std::vector<std::string> lines;
    // Option 101 is the length at which lines are cut; below 20 they are left whole.
    const int width = hc().options[101] >= 20 ? hc().options[101] : 0;
    for (std::string line; std::getline(in, line);) {
        // Lines of a CR LF file keep their CR after getline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& ch : line)
            if (ch == '\t') ch = ' ';
        if (width > 0)
            while (static_cast<int>(line.size()) > width) {
                lines.push_back(line.substr(0, static_cast<std::size_t>(width)));
                line.erase(0, static_cast<std::size_t>(width));
            }
        lines.push_back(line);
    }
    const std::string out = printer_file(name + ".ps");
    // Any value other than HardcopyLandscape prints portrait, the opposite default to that of
    // pictures.
    const bool portrait = hc().options[HardcopyOrientation] != HardcopyLandscape;
    const std::string error = hardcopy::write_text_postscript(lines, portrait, name, out);
    c.s("file", out).i("lines", static_cast<int>(lines.size()));
    if (!error.empty()) c.refuse(ErrFile, error);
    else send_to_printer(c, out);
    c.done();
}

}  // namespace gui
