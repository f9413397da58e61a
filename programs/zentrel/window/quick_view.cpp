// The quick view of the profile files of a folder: one file at a time in a child window
// of its own, with its curves and ticks, zoom by the mouse, and the file shown handed to
// the main window.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/windows/kit_child_status.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr int Toolbar_QuickView = 30105, Progress_Dialog = 120;
constexpr int Cmd_Directory = ids::cmd_select_the_directory_of_prf_files, Cmd_Previous = ids::cmd_previous_file, Cmd_Next = ids::cmd_next_file, Cmd_To_Main = ids::cmd_set_prf_file_to_main_window, Cmd_Close = ids::cmd_close_quickview_prf_window;

std::string QuickView_Directory;
// Two parallel lists: an entry of one belongs to the entry of the other at the same position. They
// hold only the files that could be read during the scan.
std::vector<std::string> QuickView_Files, QuickView_Temperatures;
// QuickView_Count is the length of the lists, with 0 meaning that nothing can be shown.
// QuickView_Index counts from 1, so list accesses subtract 1.
int QuickView_Count = 0, QuickView_Index = 0;
// The data of the last file read, not a copy per file: each read overwrites this pattern and
// QuickView_Prf, and each drawing uses what is in them.
odx::Diffraction_Pattern QuickView_Pattern;
Prf_Profile QuickView_Prf;
// Limits in data units, in the order xmin, xmax, ymin, ymax. The first is the whole file, the
// second the view chosen by the mouse and redrawn after a resize, and the third the limits of the
// last drawing, which the cursor conversion depends on.
std::array<float, 4> QuickView_Full_View{}, QuickView_View{}, QuickView_Drawn{};
bool Band_Active = false;
// Two opposite corners of the zoom band, x1, y1, x2, y2, in window units. The first pair stays
// where the button went down and the second follows the cursor.
float Band[4]{};

// Leaves the quick view as the selected window, as status() does too. Code that goes on to work on
// another window has to select it afterwards.
void toolbar_state(int id, bool on) {
    gui::WindowSelect(QuickView_Window);
    gui::WToolbarSetState(id, gui::ItemEnabled, on ? 1 : 0);
}

void status(int part, const std::string& text) {
    gui::WindowSelect(QuickView_Window);
    gui::WindowStatusBarString(part, text);
}

std::string temperature_text(float t) {
    // The text is exactly 40 characters long when both numbers fit their 8 places: 16 + 8 + 6 + 8
    // + 2. For example 300 K is shown with 26.84 C.
    return ftext::fit("   Temperature: " + rt::format("(f8.2)", t) + " K -- " + rt::format("(f8.2)", t - 273.16f) + " C", 40);
}

// Fonts 1 to 4 become 101 to 104. Values outside are brought to the nearest end: 0 gives 101 and 9
// gives 104.
int table_font(int font) { return 100 + std::clamp(font, 1, 4); }

// At least three digits, zero-filled; a scan of up to 2000 files needs four.
std::string counter(int n) { return rt::format("(i0.3)", n); }

// Replaces the off-screen picture by an empty one of the present window size and directs the
// drawing into it. The old bitmap is destroyed first, since its handle is overwritten by the new
// one. show_bitmap must follow, to direct the drawing back to the window and make the picture
// visible.
void new_bitmap() {
    gui::WindowSelect(QuickView_Window);
    // A width or height of 0 would ask for an empty bitmap, so at least one pixel is used.
    const int w = std::max(1, gui::WInfoWindow(QuickView_Window, gui::WindowWidth));
    const int h = std::max(1, gui::WInfoWindow(QuickView_Window, gui::WindowHeight));
    if (QuickView_Bitmap > 0) gui::WBitmapDestroy(QuickView_Bitmap);
    gui::WBitmapCreate(QuickView_Bitmap, w, h);
    gui::IGrSelect(gui::SelectBitmap, QuickView_Bitmap);
}

void show_bitmap() {
    gui::WindowSelect(QuickView_Window);
    gui::IGrSelect(gui::SelectWindow, QuickView_Window);
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    gui::WBitmapPut(QuickView_Bitmap);
}

// Leaves the fill pattern at outline, so a rectangle drawn afterwards is a frame and does not
// cover the picture. The colour stays at rgb.
void filled(float x1, float y1, float x2, float y2, int rgb) {
    Set_Colour(rgb);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(x1, y1, x2, y2);
    gui::IGrFillPattern(gui::FillOutline);
}

void set_full_view() {
    const odx::Diffraction_Pattern& p = QuickView_Pattern;
    // The view is extended downwards by a fifth of the y range to make room for the ticks and the
    // difference curve. With y from 0 to 1000 it runs from -200 to 1000.
    QuickView_Full_View = {p.xmin, p.xmax, p.ymin - 0.2f * (p.ymax - p.ymin), p.ymax};
}

// The index counts from 1 and must lie within the list. The reader's message is dropped, and the
// result is the only sign of a failure.
bool read_file(int index) {
    int ierr = 0;
    std::string message;
    Read_Prf_File(QuickView_Directory + Path_Sep + QuickView_Files[std::size_t(index - 1)], QuickView_Pattern,
                  QuickView_Prf, ierr, message);
    return ierr == 0;
}

void show_file_status() {
    status(1, ftext::trimmed(QuickView_Directory) + Path_Sep + ftext::trimmed(QuickView_Files[std::size_t(QuickView_Index - 1)]) +
                  ftext::trimmed(QuickView_Temperatures[std::size_t(QuickView_Index - 1)]));
}

// Window units of the quick view from data units of the last drawing, and back.
void to_data(float gx, float gy, float& x, float& y) {
    // A straight proportion between the frame and the drawn limits. If the frame runs from 0.1 to
    // 0.9 and the drawing from 10 to 90, gx = 0.5 gives x = 50. A point outside the frame gives a
    // value outside the limits, which is how mouse() recognises it.
    const auto f = Frame_Units();
    x = QuickView_Drawn[0] + (gx - f[0]) / (f[2] - f[0]) * (QuickView_Drawn[1] - QuickView_Drawn[0]);
    y = QuickView_Drawn[2] + (gy - f[1]) / (f[3] - f[1]) * (QuickView_Drawn[3] - QuickView_Drawn[2]);
}

void draw_view(const std::array<float, 4>& v) { Plot_QuickView_Profile(v[0], v[1], v[2], v[3]); }

// Lists the folder, reads each file once to find out which are readable and to collect their
// temperatures, and then shows the first. The returns before the lists are cleared leave the
// former list in use. Once they are cleared the former list is gone, even if no file of the new
// folder can be read.
void scan_directory() {
    // The directory of the files shown is kept until another is chosen: after a cancelled
    // choice the stepping still reads its files from there.
    std::string dir;
    gui::WSelectDir(0, dir, "Select Directory to Search");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK || ftext::is_blank(dir)) return;
    dir = ftext::trimmed(dir);
    // The files are counted before they are listed, so an empty or overfull folder is refused
    // without touching the state.
    int n_prf = 0, n_kpf = 0;
    gui::IOsDirCount(dir, "*.prf", n_prf);
    gui::IOsDirCount(dir, "*.kpf", n_kpf);
    if (n_prf + n_kpf == 0) {
        Show_Error_Box("No PRF/KPF file in the selected directory ");
        return;
    }
    if (n_prf + n_kpf > Max_Store_Slots) {
        Show_Error_Box("More than 2000 PRF/KPF files in the selected directory");
        return;
    }
    std::vector<std::string> names, kpf;
    int count = 0;
    gui::IOsDirInfo(dir, "*.prf", names, count);
    gui::IOsDirInfo(dir, "*.kpf", kpf, count);
    // The *.kpf names are put behind the *.prf names, and stepping goes through them in that
    // order.
    names.insert(names.end(), kpf.begin(), kpf.end());
    // From here on the new folder replaces the old one: directory, lists and count change
    // together, since file paths are built from the directory and the list.
    QuickView_Directory = dir;
    QuickView_Files.clear();
    QuickView_Temperatures.clear();
    QuickView_Count = 0;
    gui::WDialogLoad(Progress_Dialog);
    gui::WDialogRangeInteger(1221, 1, static_cast<int>(names.size()));
    gui::WDialogShow(gui::Modeless);
    std::string unreadable;
    for (std::size_t j = 0; j < names.size(); ++j) {
        gui::WDialogSelect(Progress_Dialog);
        gui::WDialogPutProgressBar(1221, static_cast<int>(j) + 1);
        int ierr = 0;
        std::string message;
        // Every file is read into the one shared pattern, so after the loop it holds the last file
        // tried, whether or not that one was readable.
        Read_Prf_File(dir + Path_Sep + names[j], QuickView_Pattern, QuickView_Prf, ierr, message);
        if (ierr != 0) {
            unreadable = ftext::fit(unreadable + "\r" + names[j], 250);
        } else {
            QuickView_Files.push_back(names[j]);
            QuickView_Temperatures.push_back(temperature_text(QuickView_Pattern.sample_temperature));
            ++QuickView_Count;
        }
    }
    gui::WDialogSelect(Progress_Dialog);
    gui::WDialogUnload();
    // Puts the present picture back into the window once the progress dialog is gone.
    if (QuickView_Bitmap > 0) show_bitmap();
    if (!ftext::is_blank(unreadable)) Show_Info_Box("Unkown format files:\r" + ftext::trimmed(unreadable), "Attention");
    if (QuickView_Count == 0) {
        // With an empty list no file can be stepped to or handed over, so these three commands are
        // switched off. The count of 0 also stops step() and the mouse buttons.
        for (int id : {Cmd_Previous, Cmd_Next, Cmd_To_Main}) toolbar_state(id, false);
        Show_Error_Box("No valid PRF file in the selected directory");
        return;
    }
    QuickView_Index = 1;
    toolbar_state(Cmd_Previous, false);
    toolbar_state(Cmd_Next, QuickView_Count > 1);
    toolbar_state(Cmd_To_Main, true);
    // The loop above left the data of the last file in memory, so the first one is read again
    // before it is drawn.
    read_file(1);
    show_file_status();
    status(2, "( 1 / " + counter(QuickView_Count) + " )");
    set_full_view();
    QuickView_View = QuickView_Full_View;
    draw_view(QuickView_View);
    Switch_Messages(gui::MouseMove, true);
    Switch_Messages(gui::MouseButDown, true);
    // Button releases are of interest only while a zoom band is being drawn. mouse() switches them
    // on at the press and off again at the release.
    Switch_Messages(gui::MouseButUp, false);
}

void step(int by) {
    // With no file read there is no name to index: the list is empty.
    if (QuickView_Count == 0) return;
    // Stepping past either end stays on the end file, which is then read and drawn again: with 5
    // files, +1 from 5 gives 5.
    QuickView_Index = std::clamp(QuickView_Index + by, 1, QuickView_Count);  // an index outside 1..QuickView_Count would read past the file names
    toolbar_state(Cmd_Previous, QuickView_Index > 1);
    toolbar_state(Cmd_Next, QuickView_Index < QuickView_Count);
    read_file(QuickView_Index);
    show_file_status();
    status(2, "( " + counter(QuickView_Index) + " / " + counter(QuickView_Count) + " )");
    set_full_view();
    QuickView_View = QuickView_Full_View;
    // Stepping keeps the zoom of the last drawing.
    draw_view(QuickView_Drawn);
}

// Hands the shown file to the main plot. It replaces the PRF profile already loaded there, after a
// question, or else goes into a new slot at the end of the store. Nothing in the store changes
// before the plot mode, the x-space check and the question or the free slot have all passed.
void to_main() {
    const std::string mode = ftext::trimmed(Plot_Mode);
    // Any mode that begins with "multi" is accepted. substr is also valid on a shorter or an empty
    // mode and then gives just what is there.
    if (!(mode == "single" || mode == "none" || mode.substr(0, 5) == "multi")) {
        gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1,
                         "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
        return;
    }
    gui::WindowSelect(gui::root_window);
    int flag = 0;
    std::string message;
    // The check may convert the pattern to the main plot's x-space: the quick view keeps
    // its file as read, in the limits it is drawn in.
    odx::Diffraction_Pattern pattern = QuickView_Pattern;
    // The profile data is copied along with the pattern, because the check receives both and may
    // change them.
    Prf_Profile prf = QuickView_Prf;
    Check_Profile_XSpace(pattern, prf, flag, message);
    // The main window was selected for the check. The quick view is selected again before any
    // message or return.
    gui::WindowSelect(QuickView_Window);
    if (flag != 0) {
        Show_Error_Box(ftext::trimmed(message));
        return;
    }
    if (ProfilePRFloaded) {
        // A loaded PRF profile must have a slot number from 1 up. A 0 here means that the flag and
        // the slot contradict each other, and the program stops instead of overwriting slot 0.
        if (ProfilePRFactive == 0) rt::stop_program(1, "Fault /zentl_win_qvprf/ihand_winqvprf/20");
        gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 2,
                         "The main window contain a PRF profile:\r\r" +
                             ftext::trimmed(Store_Profile[std::size_t(ProfilePRFactive)].file_name) +
                             "\r\rDo you want overwrite this profile?",
                         "Warning");
        // Any answer other than Yes, closing the box included, leaves the loaded profile as it is.
        if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonYes) return;
        Copy_Pattern(pattern, Store_Pattern[std::size_t(ProfilePRFactive)]);
        Copy_Prf_Profile(prf, Store_Profile[std::size_t(ProfilePRFactive)]);
    } else {
        // A full store has no slot left: the copy would write past its last record.
        if (nperfiles >= Max_Store_Slots) {
            Show_Error_Box("The maximum number of profiles has been attained!");
            return;
        }
        ProfilePRFloaded = true;
        // The slots count from 1, so the count is raised first and then names the new slot: with 3
        // profiles loaded the copy goes to slot 4.
        ++nperfiles;
        Copy_Pattern(pattern, Store_Pattern[std::size_t(nperfiles)]);
        Copy_Prf_Profile(prf, Store_Profile[std::size_t(nperfiles)]);
    }
    Plot_ReMake();
}

// Undoes the opening: the menu command becomes available again and the bitmap is released. The
// handle is set to 0 because the other functions take a value above 0 as an existing bitmap. With
// QuickView_Open false, Redraw_QuickView does nothing.
void close_window() {
    gui::WindowSelect(gui::root_window);
    gui::WMenuSetState(ids::cmd_quick_view_prf, gui::ItemEnabled, 1);
    if (QuickView_Bitmap > 0) gui::WBitmapDestroy(QuickView_Bitmap);
    QuickView_Bitmap = 0;
    gui::WindowCloseChild(QuickView_Window);
    QuickView_Open = false;
}

// Shows the cursor position and handles the zoom: the left button draws a band, its release zooms
// to it, and button 3 returns to the whole file.
void mouse() {
    const float gx = static_cast<float>(Message.gx), gy = static_cast<float>(Message.gy);
    // The band is drawn straight into the window and not into the bitmap, so the window needs the
    // same units as the message coordinates and the frame.
    gui::IGrSelect(gui::SelectWindow, QuickView_Window);
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    if (Message_Type == gui::MouseMove) {
        float x, y;
        to_data(gx, gy, x, y);
        // Outside the drawn limits the two fields are blanked, so that no position of an earlier
        // move stays there.
        if (x >= QuickView_Drawn[0] && x <= QuickView_Drawn[1] && y >= QuickView_Drawn[2] && y <= QuickView_Drawn[3]) {
            status(3, "X= " + ftext::trimmed(rt::format("(f12.4)", x)));
            status(4, "Y= " + ftext::trimmed(rt::format("(f12.1)", y)));
        } else {
            status(3, " ");
            status(4, " ");
        }
        if (Band_Active) {
            gui::IGrColourName("Yellow");
            // In XOR mode, drawing the same rectangle a second time removes it. The old band must
            // therefore be drawn again with its old corners before they change, and then the new
            // one.
            gui::IGrRectangle(Band[0], Band[1], Band[2], Band[3]);
            Band[2] = gx;
            Band[3] = gy;
            gui::IGrRectangle(Band[0], Band[1], Band[2], Band[3]);
        }
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 1) {
        // After a scan that read no file the pattern in memory is the part of the last
        // unreadable file read before its error: zooming or the full view would draw it
        // under the status of the file shown before.
        if (QuickView_Count == 0) return;
        Switch_Messages(gui::MouseButUp, true);
        Band_Active = true;
        // Both corners start at the cursor, so the band begins with no size and the first move has
        // a rectangle to take away.
        Band[0] = Band[2] = gx;
        Band[1] = Band[3] = gy;
        // The XOR mode stays on across the moves until the release. The branch for moves relies on
        // it and does not set it itself.
        gui::IGrPlotMode(gui::PlotXOR);
        gui::IGrColourName("Yellow");
        gui::IGrFillPattern(gui::FillOutline);
        gui::IGrRectangle(Band[0], Band[1], Band[2], Band[3]);
    } else if (Message_Type == gui::MouseButUp && Message.value1 == 1 && Band_Active) {
        Band_Active = false;
        Switch_Messages(gui::MouseButUp, false);
        gui::IGrColourName("Yellow");
        // The last XOR drawing takes the band off the screen. It has to come before the return to
        // normal mode and before the corners are set to the release point.
        gui::IGrRectangle(Band[0], Band[1], Band[2], Band[3]);
        gui::IGrPlotMode(gui::PlotNormal);
        Band[2] = gx;
        Band[3] = gy;
        gui::IGrRectangle(Band[0], Band[1], Band[2], Band[3]);
        float x1, y1, x2, y2;
        to_data(Band[0], Band[1], x1, y1);
        to_data(Band[2], Band[3], x2, y2);
        // A band no wider than 0.02 in x counts as a click and leaves the view alone: from 40.00
        // to 40.01 nothing is zoomed. The limits are sorted, so the band may be drawn in any
        // direction.
        if (std::fabs(x1 - x2) > 0.02f)
            QuickView_View = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        else
            QuickView_View = QuickView_Drawn;
        draw_view(QuickView_View);
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 3 && QuickView_Count > 0) {
        // Not after a scan that read no file, as for the left button.
        QuickView_View = QuickView_Full_View;
        draw_view(QuickView_View);
    }
}

}  // namespace

// The picture shown while no file is loaded. It is made as a bitmap like the plots, so an exposed
// window is repaired in the same way.
void Show_QuickView_Blank() {
    new_bitmap();
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(0, 0, 1, 1);
    filled(0, 0, 1, 1, Display_Preferences.quickview_background);
    gui::IGrColourName("Black");
    gui::IGrCharJustify(gui::JustifyCentre);
    gui::WGrTextFont(101, 0, 0.02, 0.05);
    gui::IGrCharOut(0.5, 0.5, "Select the directory to view");
    // Back to left justification, so that the centred setting does not carry over to later texts.
    gui::IGrCharJustify(gui::JustifyLeft);
    show_bitmap();
}

// Draws the file in memory within the given limits into a new bitmap and then shows it. The order
// decides what lies on top: background, curves, ticks, excluded regions, and last the frame with
// its titles.
void Plot_QuickView_Profile(float xmin, float xmax, float ymin, float ymax) {
    Switch_Messages(gui::MouseMove, true);
    // Recorded here, so whoever calls for a drawing, the cursor position and the next zoom are
    // worked out from the limits actually on the screen.
    QuickView_Drawn = {xmin, xmax, ymin, ymax};
    new_bitmap();
    const odx::Diffraction_Pattern& p = QuickView_Pattern;
    const Prf_Profile& f = QuickView_Prf;
    const Display_Preferences_Type& d = Display_Preferences;
    // The zero line of the difference curve, 14 percent of the y range below the lowest point.
    // With y from 0 to 1000 it lies at -140, inside the full view that begins at -200.
    const float base = p.ymin - 0.14f * (p.ymax - p.ymin);
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    filled(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3], d.quickview_background);
    const auto fr = Frame_Units();
    filled(fr[0], fr[1], fr[2], fr[3], d.quickview_foreground);
    // From here the drawing is in data units within the frame, until the window units are set
    // again for the frame line.
    gui::IPgArea(fr[0], fr[1], fr[2], fr[3]);
    gui::IPgUnits(xmin, ymin, xmax, ymax);
    // The number of points that can be used: a negative npts counts as 0, and an npts above the
    // length of x is cut to that length.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(0, p.npts)), p.x.size());
    // Only the first 10 characters of the kind are compared. For MONO data the measured,
    // calculated and difference values are drawn as markers, without joining lines.
    const bool mono = ftext::trimmed(f.kind.substr(0, std::min<std::size_t>(10, f.kind.size()))) == "MONO";
    const std::vector<float> x(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
    if (n > 0 && p.y.size() >= n) {  // a y list shorter than the points would be read past
        const std::vector<float> y(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
        Set_Colour(d.curve_style[0].marker_colour);
        gui::IPgXYPairs(x, y, gui::StyleMarker, 221);
        if (!mono) {
            Set_Colour(d.curve_style[0].line_colour);
            gui::IPgXYPairs(x, y, gui::StyleLine);
        }
        if (p.ycalc.size() >= n) {
            const std::vector<float> yc(p.ycalc.begin(), p.ycalc.begin() + static_cast<std::ptrdiff_t>(n));
            Set_Colour(d.ycalc_colour);
            if (!mono) Line_Type(d.ycalc_line_style);
            gui::IPgXYPairs(x, yc, mono ? gui::StyleMarker : gui::StyleLine, 221);
            // Back to solid, so that the line style of the calculated curve does not carry over to
            // the difference curve and the ticks.
            gui::IGrLineType(gui::LineSolid);
            std::vector<float> dif(n);
            // The difference is moved down to the base line. With a base of -140, y = 500 and yc =
            // 480 it is drawn at -120, so values above the line mean more measured than
            // calculated.
            for (std::size_t i = 0; i < n; ++i) dif[i] = base + y[i] - yc[i];
            Set_Colour(mono ? d.ydif_colour : RGB(0, 0, 255));
            gui::IPgXYPairs(x, dif, mono ? gui::StyleMarker : gui::StyleLine, 221);
        }
    }
    std::vector<float> tx, top, bottom;
    for (int i = 0; i < f.nrefl && i < static_cast<int>(f.refl_pos.size()); ++i) {  // an nrefl above the positions held would read past refl_pos
        const float pos = f.refl_pos[std::size_t(i)];
        if (!(xmin < pos && pos < xmax)) continue;
        // Each phase gets its own row of ticks, as a fraction of the base. With a base of -140,
        // phase 1 runs from -42 to -53.9 and phase 2 from -56 to -67.9, so the rows do not
        // overlap.
        const float fr_ = 0.3f + 0.1f * static_cast<float>(f.refl_phase[std::size_t(i)] - 1);
        const float t = fr_ * base;
        // A tick that would begin at or below the lower limit is left out, and one that crosses it
        // is shortened. With ymin = -50 and the base of -140, phase 1 is drawn from -42 to -50 and
        // phase 2 not at all.
        if (t <= ymin) continue;
        float b = (fr_ + 0.085f) * base;
        if (b <= ymin) b = ymin;
        tx.push_back(pos);
        top.push_back(t);
        bottom.push_back(b);
    }
    if (!tx.empty()) {
        Set_Colour(RGB(0, 128, 0));
        gui::IPgSegments(tx, top, tx, bottom);
    }
    // The regions are filled in the colour of the plot area after the curves and ticks, so they
    // cover what was drawn there. They span the full height and are cut to the x limits: with a
    // view from 20 to 80, a region from 10 to 25 is filled from 20 to 25.
    if (d.quickview_show_excluded && f.nexcl > 0) {
        Display_Preferences.quickview_excluded_colour = d.quickview_foreground;
        gui::IGrFillPattern(gui::FillSolid);
        Set_Colour(d.quickview_foreground);
        for (int r = 0; r < std::min(f.nexcl, Max_Excluded_Regions); ++r)  // a region count above the table would read past excl_low/excl_high
            gui::IPgRectangle(std::max(xmin, f.excl_low[std::size_t(r)]), ymin, std::min(xmax, f.excl_high[std::size_t(r)]), ymax);
        gui::IGrFillPattern(gui::FillOutline);
    }
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    Set_Colour(0);
    // The frame line is drawn after the fills, which reach up to its edge and would otherwise
    // cover part of it. The fill pattern is outline at this point, so the plot inside stays
    // visible.
    gui::IGrRectangle(fr[0], fr[1], fr[2], fr[3]);
    Set_Colour(d.title_colour);
    gui::WGrTextFont(table_font(d.title_font), 0, 0.012, 0.03);
    std::string title = ftext::trimmed(p.title);
    gui::IPgTitle(title, gui::JustifyCentre);
    Set_Colour(d.label_x_colour);
    gui::WGrTextFont(table_font(d.scale_x_font), Font_Style_Bits(d.scale_x_style), 0.01, 0.025);
    gui::IPgXScale("TN");
    gui::IPgYScale("TN");
    const std::string v = ftext::trimmed(p.scattering_variable);
    // The axis titles follow the scattering variable of the file. For a variable other than these
    // three both stay empty.
    std::string xl, yl;
    if (v == "2theta") xl = "2Theta", yl = "Intensity (arb. units)";
    else if (v == "TOF") xl = "TOF (usec)", yl = "Intensity (arb. units)";
    else if (v == "mono") xl = "Intensity (arb. units)", yl = "Fcalc. - Fobs.";
    gui::IPgXTitle(xl, gui::JustifyCentre);
    gui::IPgYTitle(yl, gui::JustifyCentre);
    show_bitmap();
}

void Open_QuickView_Window() {
    gui::ChildWindowOptions o;
    o.width = 400;
    o.height = 300;
    o.title = "Quick View PRF Window";
    o.toolbar = Toolbar_QuickView;
    o.status_parts = 4;
    gui::WindowOpenChild(QuickView_Window, o);
    // The file with its temperature, the counter, and the x and y under the cursor.
    gui::ChildStatusBarWidths(QuickView_Window, {750, 80, 100, -1});
    // A count of 0 keeps the blank picture through resizes and makes stepping do nothing until a
    // folder has been scanned.
    QuickView_Count = 0;
    for (int id : {Cmd_Previous, Cmd_Next, Cmd_To_Main}) toolbar_state(id, false);
    Show_QuickView_Blank();
}

// Handles the messages of the quick view from the globals Message_Type and Message: toolbar
// commands, mouse, repair, resize and close.
void ihand_winqvprf() {
    gui::WindowSelect(QuickView_Window);
    gui::IGrSelect(gui::SelectWindow, QuickView_Window);
    switch (Message_Type) {
        case gui::MenuSelect:
            switch (Message.value1) {
                case Cmd_Directory: scan_directory(); break;
                case Cmd_Next: step(+1); break;
                case Cmd_Previous: step(-1); break;
                case Cmd_To_Main: to_main(); break;
                case Cmd_Close: close_window(); break;
                default: break;
            }
            break;
        case gui::MouseMove:
        case gui::MouseButDown:
        case gui::MouseButUp: mouse(); break;
        case gui::Expose:
            // Uncovering the window needs no new drawing, as the finished picture is kept in the
            // bitmap.
            if (QuickView_Bitmap > 0) show_bitmap();
            break;
        case gui::Resize:
            // The bitmap has the size of the window it was made for, so a resize needs a new
            // drawing and not a copy. The zoomed view is kept.
            if (QuickView_Count != 0) draw_view(QuickView_View);
            else Show_QuickView_Blank();
            break;
        case gui::CloseRequest:
            // The mouse messages are switched off only when the main window shows no plot. In any
            // other plot mode they are left as they are.
            if (ftext::trimmed(Plot_Mode) == "none") {
                Switch_Messages(gui::MouseMove, false);
                Switch_Messages(gui::MouseButUp, false);
                Switch_Messages(gui::MouseButDown, false);
            }
            close_window();
            break;
        default: break;
    }
}

// Does nothing while the window is closed or no file is listed. Otherwise the file in memory is
// drawn again with its whole range, not with the last zoom.
void Redraw_QuickView() {
    if (QuickView_Open && QuickView_Count != 0) draw_view(QuickView_Full_View);
}

}  // namespace zentrel
