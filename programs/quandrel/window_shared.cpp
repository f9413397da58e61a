/*
 * Builds the cell report in one shared text buffer, puts it into a dialog field, and holds small
 * helpers for platform, text, file names and viewers. Show_Cell_Metrics empties Output_Text, sends
 * each line through Append_Output_Line, which keeps the size limit, and then hands over the whole
 * text. The buffer keeps its lines between calls, so a new report has to clear it first.
 */
#include "quandrel/window_shared.h"

#include <algorithm>

#include "gui/kit.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace quandrel {

void Set_Platform_Tag() {
    Platform_Tag.assign(4, ' ');
    Directory_Separator = ' ';
    Platform_Tag = gui::IOsSystem() == gui::OsWindows ? "WIND" : "UNIX";
    Directory_Separator = gui::IOsDirSeparator();
}

void Clear_Output_Text() { Output_Text.clear(); }

// Each comma becomes one blank, so the length is unchanged; "1,,2" gives two words, not three,
// because the empty place between the commas vanishes.
std::string Blank_Separated(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

void Append_Output_Line(std::string_view line) {
    std::string piece(odx::ftext::trim_right(line));
    piece += "\r\n";
    // Tested before the subtraction below, which is unsigned and would wrap if the text were
    // longer than the limit. With 65495 characters held, a line of 10 makes a piece of 12, and 5
    // of them go in.
    if (Output_Text.size() >= Output_Text_Length) return;
    Output_Text += piece.substr(0, Output_Text_Length - Output_Text.size());
}

namespace {

void matrix_rows(const odx::Mat3& left, const char* left_format, const odx::Mat3& right, const char* right_format) {
    for (int i = 0; i < 3; ++i) {
        std::string line = rt::format(left_format, left[i][0], left[i][1], left[i][2]);
        line += "      ";
        line += rt::format(right_format, right[i][0], right[i][1], right[i][2]);
        Append_Output_Line(line);
    }
}

}  // namespace

void Show_Cell_Metrics(const odx::Cell_Type& cell) {
    Clear_Output_Text();
    const odx::Vec3& l = cell.lengths;
    const odx::Vec3& a = cell.angles;
    const odx::Vec3& rl = cell.rlengths;
    const odx::Vec3& ra = cell.rangles;
    Append_Output_Line(" => Direct cell parameters:");
    Append_Output_Line(rt::format("(a,f12.4,a,f12.4,a,f12.4)", "         a = ", l[0], "      b = ", l[1], "      c = ", l[2]));
    Append_Output_Line(rt::format("(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", a[0], "   beta = ", a[1], "  gamma = ", a[2]));
    Append_Output_Line(rt::format("(a,f12.4)", "                        Direct Cell Volume = ", cell.volume));
    Append_Output_Line("");
    Append_Output_Line(" => Reciprocal cell parameters:");
    Append_Output_Line(rt::format("(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]));
    Append_Output_Line(rt::format("(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]));
    Append_Output_Line(rt::format("(a,f12.8)", "                    Reciprocal Cell Volume = ", cell.rvolume));
    Append_Output_Line("");
    Append_Output_Line(" => Direct and Reciprocal Metric Tensors:");
    Append_Output_Line("                   GD                                       GR");
    matrix_rows(cell.GD, "(3f12.4)", cell.GR, "(3f12.6)");
    Append_Output_Line("");
    // The frame type selects just this wording; the matrices are printed as the cell holds them,
    // and any letter but A gets the second text.
    if (cell.frame_type == 'A')
        Append_Output_Line(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y");
    else
        Append_Output_Line(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
    Append_Output_Line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
    Append_Output_Line("              Cr_Orth_cel                               Orth_Cr_cel");
    matrix_rows(cell.Cr_Orth_cel, "(3f12.4)", cell.Orth_Cr_cel, "(3f12.6)");
    Append_Output_Line("");
    Append_Output_Line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
    Append_Output_Line("                BL_M                                      BL_Minv");
    // Here the left matrix takes six decimals and the right one four, the reverse of the two pairs
    // above.
    matrix_rows(cell.BL_M, "(3f12.6)", cell.BL_Minv, "(3f12.4)");
    gui::WDialogPutString(Output_Field, odx::ftext::trim_right(Output_Text));
}

void Edit_In_Child_Window(const std::string& title, const std::string& name, bool modify) {
    // The viewer stays open while the program goes on; the program's loop closes it on its
    // own close request (gui::WViewerClosed).
    int handle = 0;
    if (modify)
        gui::WindowOpenViewer(handle, title, name, gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
    else
        gui::WindowOpenViewer(handle, title, name);
}

void Split_Command_Line_File(const std::string& arg, char separator, std::string& file,
                             std::string& code_with_directory, std::string& code) {
    file = arg.substr(0, std::min<std::size_t>(250, arg.size()));
    // With separator '/', "/data/run1.cfl" gives "/data/run1" and then "run1". Without a dot,
    // code_with_directory keeps what the caller put in it, and code is cut from that.
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos) code_with_directory = file.substr(0, dot);
    const std::size_t p = code_with_directory.rfind(separator);
    code = p == std::string::npos ? code_with_directory : code_with_directory.substr(p + 1);
}

void View_Until_Closed(const std::string& title, const std::string& name, bool modify) {
    int handle = 0;
    // This first value is dropped; the one read after the opening decides. On an error there the
    // routine returns without waiting, closing a viewer or selecting the root window.
    gui::WInfoError(gui::ErrorLast);
    if (modify)
        gui::WindowOpenViewer(handle, title, name, gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
    else
        gui::WindowOpenViewer(handle, title, name);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) return;
    gui::WMessageUntilClose();
    gui::WindowCloseChild(handle);
    gui::WindowSelect(gui::root_window);
}

}  // namespace quandrel
