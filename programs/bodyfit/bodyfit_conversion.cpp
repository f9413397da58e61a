/*
 * Fills the four working records of State for one molecule after another and lists them on the
 * output unit, which must be open by then. A molecule with a frame first gets its centre and
 * angles, is then converted from the coordinates it was read with, and ends with its rigid-body
 * blocks. One without a frame is converted and listed only. The working records are reused for the
 * next molecule, so the output of each must be written before the next one starts.
 */
#include "bodyfit/bodyfit_conversion.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "bodyfit/bodyfit_state.h"
#include "cell/cell_type.h"
#include "geometry/rotation_matrices.h"
#include "molecules/cartesian_to_fractional.h"
#include "molecules/cartesian_to_zmatrix.h"
#include "molecules/fractional_conversions.h"
#include "molecules/fractional_to_cartesian.h"
#include "molecules/molecular_crystal_listing.h"
#include "molecules/molecule_orientation.h"
#include "molecules/molecule_records.h"
#include "molecules/spherical_conversions.h"
#include "molecules/spherical_to_cartesian.h"
#include "molecules/spherical_to_zmatrix.h"
#include "molecules/zmatrix_to_cartesian.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace bodyfit {

namespace ftext = odx::ftext;

namespace {

void out(std::string_view text) { rt::write_record(Output_Unit, text); }

// A whole copy of the molecule, its per-atom arrays dimensioned first.
void copy_molecule(const odx::Molecule_Type& from, odx::Molecule_Type& to) {
    odx::New_Molecule(to, from.N_Atoms);
    to = from;
}

// Molecule n counts from 1. The order of the steps matters: the orientation is stored in the
// molecule before the conversions run, because those to and from fractional coordinates depend on
// it, and the listings come last, once it is known which conversion failed.
void convert_with_frame(int n) {
    Bodyfit_State& s = State;
    odx::Molecule_Type& m = s.Molecules[static_cast<std::size_t>(n - 1)];
    const Molecule_Frame& f = s.Frames[static_cast<std::size_t>(n - 1)];
    // Write_Rigid_Bodies finds the centre and angles through Current, so it has to be set before
    // the blocks are written.
    s.Current = n;
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    odx::Mat3 frame{};
    odx::Orientation_From_Three_Points(f.P1, f.P2, f.P3, s.Cell.Cr_Orth_cel, phi, theta, chi, &frame, 'D');

    out("");
    rt::write(Output_Unit, "(A,I2)", " => INPUT MOLECULE #", n);
    out("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
    out("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
    out("");
    out(ftext::cat({ftext::pad(" => Euler Matrix (get_euler_from_fract)", 61), "Input Points                      Fractional to Cartesian"}));
    const odx::Vec3* points[3] = {&f.P1, &f.P2, &f.P3};
    // Row i shows three things side by side: row i of the frame matrix, the point P1, P2 or P3,
    // and row i of the cell's matrix. Each takes 40 columns, 10 blank and three numbers of 10.
    for (std::size_t i = 0; i < 3; ++i) {
        rt::write(Output_Unit, "(3(10X,3F10.5))", frame[i], *points[i], s.Cell.Cr_Orth_cel[i]);
    }

    // The angles are kept in the order phi, theta, chi; the rigid-body blocks pick them by index,
    // with THETA taken from 1, PHI from 0 and CHI from 2. P3 becomes the centre, so a third point
    // 0.1 0.2 0.1 puts the origin of the molecule there.
    m.Orientation = {phi, theta, chi};
    m.Centre = f.P3;
    odx::Orientation_Matrix_From_Angles(m.TypeAngles, phi, theta, chi, m.Orientation_Matrix);
    m.Matrix_Defined = true;
    // Centre and angles now place the molecule in the crystal: the conversions to
    // fractional coordinates need to know it.
    m.In_Crystal = true;
    odx::Write_Molecule(m, Output_Unit);

    // A reference, so that the failure stays in State after the return; it starts at 0 for each
    // molecule.
    int& code = s.Conversion_Error_Code;
    code = 0;
    std::string message;
    // Clears the library's error flag first, so that a failure is charged to this conversion and
    // not to an earlier one. A failed step does not stop the following ones; if two fail, the code
    // and message of the later one remain.
    const auto step = [&](int fail_code, const std::function<void()>& conversion) {
        odx::Reset_Molecule_Error();
        conversion();
        if (odx::Molecule_Error_Flag) {
            code = fail_code;
            message = odx::Molecule_Error_Message;
        }
    };
    const std::string type = odx::Upper_Case(m.Coordinates_Type);
    const odx::Cell_Type& cell = s.Cell;
    // In each branch the description the molecule was read in is copied and the other three are
    // derived. The order counts here: the Cartesian record is made from s.Spherical, which the
    // line before has just filled.
    if (type == "F") {
        copy_molecule(m, s.Fractional);
        step(2, [&] { odx::Fractional_to_Spherical(m, cell, s.Spherical); });
        step(3, [&] { odx::Spherical_to_Cartesian(s.Spherical, s.Cartesian); });
        step(4, [&] { odx::Fractional_to_Zmatrix(m, cell, s.Zmatrix); });
    } else if (type == "C") {
        copy_molecule(m, s.Cartesian);
        step(2, [&] { odx::Cartesian_to_Spherical(m, s.Spherical); });
        step(1, [&] { odx::Cartesian_to_Fractional(m, cell, s.Fractional); });
        step(4, [&] { odx::Cartesian_to_Zmatrix(m, s.Zmatrix); });
    } else if (type == "S") {
        copy_molecule(m, s.Spherical);
        step(1, [&] { odx::Spherical_to_Fractional(m, cell, s.Fractional); });
        step(3, [&] { odx::Spherical_to_Cartesian(m, s.Cartesian); });
        step(4, [&] { odx::Spherical_to_ZMatrix(m, s.Zmatrix); });
    } else if (type == "Z") {
        copy_molecule(m, s.Zmatrix);
        step(2, [&] { odx::Zmatrix_to_Spherical(m, s.Spherical); });
        step(1, [&] { odx::Zmatrix_to_Fractional(m, cell, s.Fractional); });
        step(3, [&] { odx::Zmatrix_to_Cartesian(m, s.Cartesian); });
    }
    // A failed conversion is reported in the output and on the screen, but the run goes on with
    // the other descriptions.
    if (code != 0) {
        const std::string text(ftext::trim_right(message));
        out("");
        rt::write(Output_Unit, "(A,I2)", " => ERROR for Molecule #", n);
        out(ftext::cat({"   ", text}));
        out("");
        rt::write_record(rt::screen_unit, "");
        rt::write(rt::screen_unit, "(A,I2)", " => ERROR for Molecule #", n);
        rt::write_record(rt::screen_unit, ftext::cat({"    ", text}));
        rt::write_record(rt::screen_unit, "");
    }
    out("");
    rt::write(Output_Unit, "(A,I2)", " => OUTPUT MOLECULE #", n);
    // Pairs each record with its failure code. With code 4 the first three are listed and the
    // Z-matrix is left out; with 0 nothing matches and all four appear.
    const std::pair<int, const odx::Molecule_Type*> listed[] = {
        {2, &s.Spherical}, {1, &s.Fractional}, {3, &s.Cartesian}, {4, &s.Zmatrix}};
    for (const auto& [c, rec] : listed)
        if (c != code) odx::Write_Molecule(*rec, Output_Unit);
    Write_Rigid_Bodies(code);
}

// Whether a cell was read selects the route. Neither route sets Current or writes rigid-body
// blocks, since centre and angles come from a frame.
void convert_without_frame(int n) {
    Bodyfit_State& s = State;
    odx::Molecule_Type& m = s.Molecules[static_cast<std::size_t>(n - 1)];
    rt::write_list(rt::screen_unit, " => No XYZ_Frame instruction has been given for molecule #", n);
    if (s.Cell_Given) {
        rt::write_list(rt::screen_unit, " => Transformation to Z-matrix of molecule #", n);
        odx::Fractional_to_Cartesian(m, s.Cell, s.Cartesian);
        odx::Fractional_to_Zmatrix(m, s.Cell, s.Zmatrix);
        copy_molecule(m, s.Fractional);
        odx::Write_Molecule(s.Fractional, Output_Unit);
        odx::Write_Molecule(s.Cartesian, Output_Unit);
        odx::Write_Molecule(s.Zmatrix, Output_Unit);
    } else {
        rt::write_list(rt::screen_unit, " => Transformation from Z-matrix to cartesian of molecule #", n);
        odx::Zmatrix_to_Spherical(m, s.Spherical);
        odx::Zmatrix_to_Cartesian(m, s.Cartesian);
        odx::Write_Molecule(m, Output_Unit);
        odx::Write_Molecule(s.Spherical, Output_Unit);
        odx::Write_Molecule(s.Cartesian, Output_Unit);
    }
}

// Entry i (from 0) of a per-atom array, a default when the record holds fewer atoms.
template <class T>
T at(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : T{};
}

}  // namespace

void Convert_Molecules() {
    Bodyfit_State& s = State;
    if (s.Cell_Given) odx::List_Cell(s.Cell, Output_Unit);
    for (int n = 1; n <= s.N_Molecules; ++n) {
        if (s.Frames[static_cast<std::size_t>(n - 1)].Given) convert_with_frame(n);
        else convert_without_frame(n);
    }
}

// Writes one block per description. Code 1 matches no left_out value, as the fractional
// coordinates have no block of their own but appear in all three. While Current is 0 the first
// molecule supplies centre and angles.
void Write_Rigid_Bodies(int code) {
    const Bodyfit_State& s = State;
    struct Block {
        int left_out;
        const odx::Molecule_Type* rec;
        const char* title;
        const char* header;
        // Printed as the last number of the first atom's third line; 3 also makes the other atoms
        // show their connectivity.
        int kind;
        float p6;
    };
    static constexpr const char* Polar_Header =
        "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
    const Block blocks[] = {
        {2, &s.Spherical, " => Spherical internal coordinates r,the,phi", Polar_Header, 0, 1.0f},
        {3, &s.Cartesian, " => Cartesian internal coordinates xc,yc,zc", Polar_Header, 1, 1.0f},
        {4, &s.Zmatrix, " => Z-matrix type: distance - bond angle - torsion angle",
         "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND", 3, 4.0f},
    };
    // The molecule being converted: its centre and angles were set on the frame path.
    const odx::Molecule_Type& m = s.Molecules[static_cast<std::size_t>(std::max(s.Current, 1) - 1)];
    const odx::Vec3 centre = m.Centre;
    const odx::Vec3 angles = m.Orientation;
    const odx::Molecule_Type& frac = s.Fractional;
    for (const Block& b : blocks) {
        if (b.left_out == code) continue;
        const odx::Molecule_Type& r = *b.rec;
        out("");
        out(b.title);
        out("");
        out("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
        out(b.header);
        for (int i = 0; i < r.N_Atoms; ++i) {
            // Exactly four characters, so that the columns stay aligned: "H1" gains two blanks and
            // a longer label is cut.
            const std::string label = ftext::pad(at(r.Atom_Label, i), 4).substr(0, 4);
            const std::string species = ftext::pad(at(r.Atom_Species, i), 4).substr(0, 4);
            // The fractional position comes from the fractional record in every block; c holds the
            // coordinates of the block's own description.
            const odx::Vec3 x = at(frac.Atom_Coor, i);
            const odx::Vec3 c = at(r.Atom_Coor, i);
            const float biso = at(r.Atom_Biso, i);
            const float occ = at(r.Atom_Occ, i);
            // Each atom takes four lines, values and zeros in turn, so three atoms give 12 lines
            // below the headings. Only the first atom carries P6, the angles, the centre and the
            // kind.
            if (i == 0) {
                rt::write(Output_Unit, "(A4,1X,A4,2X,6F9.5,2F9.3,I3)", label, species, x, biso, occ, b.p6, angles[1],
                          angles[0], 0);
                rt::write(Output_Unit, "(11X,8F9.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
                rt::write(Output_Unit, "(2X,F9.5,2F9.3,3F9.5,2F9.3,2I6)", c[0], c[1], c[2], centre, angles[2], 0.0f, 1,
                          b.kind);
                rt::write(Output_Unit, "(2X,7F9.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            } else {
                // Both forms fill 30 columns after the occupancy (8+12+7+3 and 20+7+3), which
                // keeps the closing 0 under Spc, where the first atom has it too.
                if (b.kind == 3) {
                    const odx::Vec3i conn = at(r.Atom_Conn, i);
                    rt::write(Output_Unit, "(A4,1X,A4,2X,5F9.5,8X,3I4,7X,I3)", label, species, x, biso, occ, conn, 0);
                } else {
                    rt::write(Output_Unit, "(A4,1X,A4,2X,5F9.5,20X,A,I3)", label, species, x, biso, occ, " 0 0 0 ", 0);
                }
                rt::write(Output_Unit, "(11X,5F9.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
                rt::write(Output_Unit, "(2X,F9.5,2F9.3)", c[0], c[1], c[2]);
                rt::write(Output_Unit, "(2X,3F9.2)", 0.0f, 0.0f, 0.0f);
            }
        }
    }
}

}  // namespace bodyfit
