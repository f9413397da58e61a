/*
 * Moves the viewer through its loaded numors, frames and reciprocal-space planes, and formats or
 * reads the texts shown with a numor. The navigation functions only change Viewer_Numor_List and
 * the view switches; nothing here rebuilds or draws the map, so a new position shows after the
 * next Redraw_Detector_Map. Current_Frame has two meanings: a frame of the current numor in
 * detector space, and a plane along the viewing axis in reciprocal space. Current_Index has to
 * name the right record before a function that goes through Current_Numor_Record is called.
 */
#include "detector/navigation.h"

#include <limits>

#include "maps/detector_geometry.h"
#include "numors/current_instrument.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace zentrel {

int Find_Loaded_Numor(int numor) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    const int n = std::min(l.N_Numors, static_cast<int>(l.Numors.size()));  // more numors than loaded would read past Numors
    for (int i = 1; i <= n; ++i) {
        const odx::SXTAL_Numor_Type& r = l.Numors[static_cast<std::size_t>(i - 1)];
        if (r.numor == numor) {
            l.Current_Frame = 1;
            l.N_Frames = r.nframes;
            return i;
        }
    }
    return 0;
}

// The search starts at minus infinity, so a table of zeros still gives frame 1, and the strict
// comparison keeps the earliest frame on a tie. It runs over the columns of the count table, not
// over nframes.
int Frame_Of_Maximum_Count() {
    const odx::SXTAL_Numor_Type* n = Current_Numor_Record();
    if (!n) return 1;
    float best = -std::numeric_limits<float>::infinity();
    int frame = 1;
    for (int f = 1; f <= n->counts.cols(); ++f)
        for (int p = 1; p <= n->counts.rows(); ++p)
            if (n->counts(p - 1, f - 1) > best) {
                best = n->counts(p - 1, f - 1);
                frame = f;
            }
    return frame;
}

odx::Vec3i Grid_Maximum_Cell() {
    RecSpace_Grid_Type& g = RecSpace_Grid;
    float best = -std::numeric_limits<float>::infinity();
    odx::Vec3i cell{1, 1, 1};
    if (!g.built || g.Values.empty()) return cell;  // an unbuilt or empty grid would be read past its values
    // The loops follow the storage order of Values, h fastest, so the grid is read straight
    // through.
    for (int l = 1; l <= g.NL; ++l)
        for (int k = 1; k <= g.NK; ++k)
            for (int h = 1; h <= g.NH; ++h)
                if (g.at(h, k, l) > best) {
                    best = g.at(h, k, l);
                    cell = {h, k, l};
                }
    return cell;
}

// Numbers missing from the list are skipped one per lookup: from 100 with step +1, numor 105 is
// found on the fifth lookup, and 111 is the furthest that can be reached. At the end of the range
// the clamp repeats the end number, so if that numor is loaded the call returns true and selects
// its frame of largest count again.
bool Step_Numor(int step) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    int numor = l.Current_Numor;
    for (int lookup = 0; lookup < 11; ++lookup) {
        numor = step < 0 ? std::max(numor - 1, l.First_Numor) : std::min(numor + 1, l.Last_Numor);
        const int saved_frame = l.Current_Frame, saved_frames = l.N_Frames;
        const int i = Find_Loaded_Numor(numor);
        if (i > 0) {
            l.Current_Numor = numor;
            l.Current_Index = i;
            // Replaces the frame 1 set by Find_Loaded_Numor. Current_Index must already be stored,
            // because the search reads the record it points to.
            l.Current_Frame = Frame_Of_Maximum_Count();
            return true;
        }
        l.Current_Frame = saved_frame;
        l.N_Frames = saved_frames;
    }
    return false;
}

void Step_Frame(int button) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    switch (button) {
        case 0: l.Current_Frame = 1; break;
        case -1: l.Current_Frame = std::max(l.Current_Frame - 1, 1); break;
        case 1: l.Current_Frame = std::min(l.Current_Frame + 1, l.N_Frames); break;
        case 2: l.Current_Frame = l.N_Frames; break;
        default:
            if (Reciprocal_Mode) {
                const odx::Vec3i c = Grid_Maximum_Cell();
                // The cell is (h, k, l), and only its index along the viewing axis is a plane
                // number: for cell (4, 7, 2) viewed along L, the plane is 2.
                l.Current_Frame = View_L ? c[2] : View_K ? c[1] : c[0];
            } else {
                l.Current_Frame = Frame_Of_Maximum_Count();
            }
    }
}

namespace {
// Tests L, then K, then H, the same order as the map extraction, so the plane count belongs to the
// axis that is drawn.
int planes_of_view() {
    const RecSpace_Grid_Type& g = RecSpace_Grid;
    return View_L ? g.NL : View_K ? g.NK : g.NH;
}
// Keeps exactly one switch true; an axis outside 0..2 changes nothing, which is how the default -1
// of Toggle_Projection keeps the view.
void set_axis(int axis) {
    if (axis < 0 || axis > 2) return;
    View_H = axis == 0;
    View_K = axis == 1;
    View_L = axis == 2;
}
}  // namespace

void Accept_View(int axis) {
    set_axis(axis);
    Viewer_Numor_List.N_Frames = planes_of_view();
    Viewer_Numor_List.Current_Frame = 1;
}

void Toggle_Projection(int axis) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    Projection_Mode = !Projection_Mode;
    if (Reciprocal_Mode) set_axis(axis);
    l.Current_Frame = 1;
    if (Projection_Mode) {
        // A projection is a single picture, so there is nothing to step through. The sum in
        // Build_Current_Map takes its range from the numor record, not from N_Frames.
        l.N_Frames = 1;
    } else if (!Reciprocal_Mode) {
        const odx::SXTAL_Numor_Type* n = Current_Numor_Record();
        l.N_Frames = n ? n->nframes : 0;
    } else {
        l.N_Frames = planes_of_view();
    }
}

namespace {
// A frame or value past the numor's table (a numor with fewer frames values than its
// scan type needs) would be read outside it: 0 instead.
float frame_value(const odx::SXTAL_Numor_Type& n, int v, int f) {
    if (f < 1 || v > n.frame_values.rows() || f > n.frame_values.cols()) return 0.0f;  // a frame outside the table would read past frame_values
    return n.frame_values(v - 1, f - 1);
}
}  // namespace

std::string Frame_Angles_Text(const odx::SXTAL_Numor_Type& n, int frame) {
    // The record holds the angles as phi, chi, omega, gamma, while the text gives gamma, omega,
    // chi, phi. Angles that the scan type does not move keep these values for every frame.
    float phi = n.angles[0], chi = n.angles[1], omega = n.angles[2], gamma = n.angles[3];
    const std::string st = std::string(odx::ftext::strip_right(n.scan_type, " \r\n"));
    if (st == "omega") {
        omega = frame_value(n, 4, frame);
    } else if (st == "phi") {
        phi = frame_value(n, 4, frame);
    } else if (st == "q-scan") {
        gamma = frame_value(n, 4, frame);
        omega = frame_value(n, 5, frame);
        chi = frame_value(n, 6, frame);
        phi = frame_value(n, 7, frame);
    }
    return std::string(odx::ftext::strip_right(rt::format("(4F12.4)", gamma, omega, chi, phi), " \r\n"));
}

std::string Reflection_Text(const odx::SXTAL_Numor_Type& n) {
    if (std::string(odx::ftext::strip_right(n.scan_type, " \r\n")) == "q-scan")
        return rt::format("(A,3F5.1,A,3F5.1,A)", " => Q-scan: (", n.hmin[0], n.hmin[1], n.hmin[2], ") --> (", n.hmax[0],
                          n.hmax[1], n.hmax[2], ")");
    // Rounds instead of truncating, so an index stored as 1.9997 prints as 2 and not as 1.
    return rt::format("(A,3I4,A)", " ===> hkl: (", Nearest(n.hmin[0]), Nearest(n.hmin[1]), Nearest(n.hmin[2]), ")");
}

std::string UB_Text(const odx::Mat3& ub, const std::string& sep) {
    std::string t;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) t += sep;
        t += rt::format("(3F10.6)", ub[i][0], ub[i][1], ub[i][2]);
    }
    return t;
}

bool Read_UB_Text(const std::string& text, const std::string& sep) {
    // The first and last separators bound the middle row: with ";" in "a;b;c" they are at 1 and 3,
    // and the middle is the one character from 2. With a single separator the middle row is empty
    // and the read returns false.
    const std::size_t first = text.find(sep), last = text.rfind(sep);
    std::string rows[3];
    if (first == std::string::npos) {
        rows[2] = text;
    } else {
        rows[0] = text.substr(0, first);
        rows[1] = last > first ? text.substr(first + sep.size(), last - first - sep.size()) : std::string();
        rows[2] = text.substr(last + sep.size());
    }
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        std::string r = rows[i];
        // Commas, tabs and line breaks become blanks, so "0.1,0.2,0.3" reaches GETNUM as
        // blank-separated numbers.
        for (char& ch : r)
            if (ch == '\r' || ch == '\n' || ch == ',' || ch == '\t') ch = ' ';
        std::vector<float> v;
        std::vector<int> iv;
        int count = 0;
        odx::GETNUM(r, v, iv, count);
        if (count < 3 || static_cast<int>(v.size()) < 3) {  // a line of fewer than three numbers would be read past v
            all = false;
            continue;
        }
        for (int j = 0; j < 3; ++j) User_UB[i][j] = v[static_cast<std::size_t>(j)];
    }
    if (all) User_UB_Set = true;
    return all;
}

void Set_Viewer_Geometry(const odx::SXTAL_Numor_Type& n) {
    if (!Detector_Known) return;
    odx::Set_Current_UB(n.wavelength, User_UB_Set ? User_UB : n.ub);
    if (Use_Instrument_File) {
        odx::Set_Detector_Geometry();
        return;
    }
    std::string name = std::string(odx::ftext::strip_right(Viewer_Instrument.substr(0, 12), " \r\n"));
    // The list's "SCKnew" reads its numors as "SCK" on the detector of 128 x 128 pixels of
    // 1 mm: its pixels are those of the new detector, not of the old 32 x 32 one.
    if (name == "SCK" && Detector_Map.nx == 128 && Detector_Map.ny == 128) name = "SCKnew";
    // Only the spellings listed match, and any other name gets the same values as SCK.
    if (name == "sck" || name == "SCK" || name == "scb" || name == "SCB")
        odx::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
    else if (name == "scknew" || name == "SCKNEW" || name == "SCKnew")
        odx::Set_Detector_Geometry(488.0f, 1.0f, 1.0f, 128, 128, 2);
    else if (name == "scd" || name == "SCD")
        odx::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
    else
        odx::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

}  // namespace zentrel
