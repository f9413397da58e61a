// The atomistics menu: multiplicity of a position, the current structure read from a
// keyword or CIF file and its listing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "cell/cell_conversions.h"
#include "cell/cell_type.h"
#include "math/degree_trigonometry.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "tavrexcon/tavrexcon_console.h"
#include "tavrexcon/tavrexcon_menus.h"
#include "tavrexcon/tavrexcon_state.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {


// Drives the atomistics options, each of which asks its questions, calls the odx library and
// writes its results to the screen and the log. Reading a file fills the shared cell, space group
// and atom list and sums the charges of the unit cell. The structure listing and the dipole
// calculation work from that shared state, so a file has to be loaded before either has anything
// to show. The multiplicity option stands apart: it asks for its own space group and leaves the
// loaded structure alone.
void Position_Multiplicity() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Space Groups Information ", " ================================", " ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 30);
        if (ftext::is_blank(text)) return;
        odx::Space_Group_Type spg;
        // A text not accepted as a group brings the same prompt back, so the inner loop runs only
        // with a filled spg.
        if (!group_of_text(text, spg)) continue;
        for (;;) {
            Clear_Screen();
            put_block({" ", "       GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Multiplicity and Occupancy of Position ",
                   "   ===========================================", " ", " "});
            const std::string pos = ask(" Position: ", 30);
            // A blank position leaves only the inner loop and returns to the space group prompt; a
            // second blank there goes back to the menu.
            if (ftext::is_blank(pos)) break;
            for (const char* l : {" ", "     Multiplicity and Occupancy of Position ", "   ===========================================", " "}) put_log(l);
            std::vector<float> v(4);
            std::vector<int> iv(4);
            int n = 0;
            odx::GETNUM(ftext::adjustl(pos), v, iv, n);
            // Exactly three numbers make a position. With any other count the line is dropped
            // without a message and the position is asked again.
            if (n != 3) continue;
            const int m = odx::Site_Multiplicity({v[0], v[1], v[2]}, spg);
            // The casts matter: as an integer division, every special position would give 0. A
            // site of multiplicity 4 in a group with 192 general positions gives 4/192, printed as
            // 0.0208; a general position gives 1.
            const float occ = float(m) / float(spg.Multip);
            put("");
            put(rt::format("(a,i4,a,f7.4)", " Multiplicity: ", m, "     Occupancy(SHELX/Korvane) proportional to: ", occ));
            wait();
        }
    }
}

// Asks again after each refused name or failed read, and ends on a blank name or on the first file
// that is read. Structure_Read is set only after the error test, and the two charge totals are
// then rebuilt from the new atom list.
void Read_Structure_File() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ================================",
               " Reading a CFL or CIF file ...", " "});
        const std::string text = ask(" => Enter the full name of the file: ", 256);
        Structure_File_Name = text;
        if (ftext::is_blank(text)) return;
        for (const char* l : {" ", "     Atomistic Calculations ", " ================================", " Reading a CFL or CIF file ...", " "})
            put_log(l);
        const std::string name = ftext::adjustl(text);
        std::string kind;
        // The extension decides which format the reader is told to expect. The search is
        // case-sensitive and finds the text anywhere in the name; .cif is tested first, so a name
        // holding both counts as CIF.
        if (name.find(".cif") != std::string::npos) {
            kind = "CIF";
        } else if (name.find(".cfl") != std::string::npos) {
            kind = "CFL";
        } else {
            put(" => Illegal File name: " + name);
            wait();
            continue;
        }
        if (!rt::file_exists(name)) {
            put(" => File: " + name + "  does not exist!");
            wait();
            continue;
        }
        // The error state belongs to the library and outlasts a single read, so it is reset before
        // the attempt and tested straight after it.
        odx::Reset_File_Input_Error();
        odx::Structure_From_Lines(name, Structure_Cell, Structure_Space_Group, Structure_Atoms, kind);
        if (odx::Structure_File_Error_Flag) {
            put(ftext::trimmed(odx::Structure_File_Error_Message));
            wait();
            continue;
        }
        put(" => File: " + name + " successfully read!");
        Structure_Read = true;
        // Both totals restart for each file, otherwise a second structure would add to the first.
        // Both are kept as positive magnitudes: four atoms of +2 give 8 in the positive total, and
        // eight atoms of -1 give 8 in the negative one.
        Total_Positive_Charge = Total_Negative_Charge = 0.0f;
        for (int i = 0; i < Structure_Atoms.N_Atoms && i < int(Structure_Atoms.Atoms.size()); ++i) {
            const auto& a = Structure_Atoms.Atoms[std::size_t(i)];
            // A neutral atom takes the else branch and adds zero there. Mult weights each listed
            // atom by the number of its copies in the cell.
            if (a.Charge > 0.01f) {
                Total_Positive_Charge += float(a.Mult) * a.Charge;
            } else {
                Total_Negative_Charge += float(a.Mult) * std::fabs(a.Charge);
            }
        }
        wait();
        return;
    }
}

// Shows the loaded structure in three pages: cell, space group, then atoms with the charge totals.
// Each listing is produced twice, once for the screen unit and once for the log unit.
void Show_Structure() {
    Clear_Screen();
    put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ================================",
           " Showing Cell, Space Group and Atom positions ...", " "});
    if (!Structure_Read) {
        put_block({"", " => A CIF or CFL file must read before using this option! ", ""});
        wait();
        return;
    }
    for (const char* l : {" ", "     Atomistic Calculations ", " ================================", " Showing Cell, Space Group and Atom positions ...",
                          " ", "", " => UNIT CELL information: ", ""})
        put_log(l);
    put_block({"", " => UNIT CELL information: ", ""});
    odx::List_Cell(Structure_Cell, rt::screen_unit);
    odx::List_Cell(Structure_Cell, log_unit);
    // The wait has to come before the next Clear_Screen, which would otherwise wipe the page
    // before it is read.
    wait();
    Clear_Screen();
    put_block({"", " => SPACE GROUP information: ", ""});
    odx::Write_SpaceGroup_Info(Structure_Space_Group, rt::screen_unit, true);
    odx::Write_SpaceGroup_Info(Structure_Space_Group, log_unit, true);
    wait();
    Clear_Screen();
    put_block({"", " => ATOMS information: ", ""});
    odx::Write_Atom_List(Structure_Atoms, 1, rt::screen_unit);
    odx::Write_Atom_List(Structure_Atoms, 1, log_unit);
    // The lines are formatted once so that screen and log agree. The minus sign is put back here
    // because the negative total is stored as a magnitude.
    const std::vector<std::string> totals = {"", rt::format("(a,f12.4)", " => Total positive charge per unit cell: ", Total_Positive_Charge),
                                             rt::format("(a,f12.4)", " => Total negative charge per unit cell: ", -Total_Negative_Charge), ""};
    for (const auto& l : totals) put(l);
    for (const auto& l : totals) put_log(l);
    wait();
}


// Angle in degrees between two vectors; the message and the wait for a null vector.
float Angle_Between_Vectors(const odx::Vec3& u, const odx::Vec3& v) {
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const float lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Each length is a divisor below, so a nearly null vector has to be caught first. The caller
    // receives 0 and still prints its own angle line.
    if (lu < 1.0e-5f || lv < 1.0e-5f) {
        put(" -> One of the directions is [0 0 0] ... retry!");
        wait();
        return 0.0f;
    }
    // rounding can push the cosine past +-1, where acos gives a NaN angle on the screen
    const float c = std::clamp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv), -1.0f, 1.0f);
    // For (1,0,0) and (1,1,0) the cosine is 1/1.41421 = 0.70711, which gives 45 degrees.
    return odx::Acos_Deg_sp(c);
}

// The current structure as point charges in one closed unit cell: positions on faces,
// edges and corners completed by their periodic copies sharing the charge.
void Ionic_Polarisation() {
    Clear_Screen();
    put_block({" ", "               GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "                     Atomistic Calculations ",
           " =======================================================================",
           " Calculating the ionic polarisation of a single symmetrized unit cell...", " "});
    // An empty atom list starts as false, and a single atom with a charge of 0.001 or less in
    // magnitude is enough to refuse the calculation.
    bool charged = Structure_Atoms.N_Atoms > 0;
    // N_Atoms beyond the Atoms list would read past it
    for (int i = 0; i < Structure_Atoms.N_Atoms && i < int(Structure_Atoms.Atoms.size()); ++i)
        charged = charged && std::fabs(Structure_Atoms.Atoms[std::size_t(i)].Charge) > 0.001f;
    if (!charged) {
        put(" => Calculation of P impossible. No charges have been provided! ");
        wait();
        return;
    }
    for (const char* l : {" ", "                     Atomistic Calculations ", " =======================================================================",
                          " Calculating the ionic polarisation of a single symmetrized unit cell...", " "})
        put_log(l);
    // Sums and counts of the points of each sign, gathered over all atoms; they become the two
    // geometric centres after the loop.
    odx::Vec3 plus{}, minus{};
    int nplus = 0, nminus = 0;
    // Coordinates pass through float arithmetic, so a boundary is recognised within 1e-5 of 0.
    // Only 0 is tested and not 1, which suits orbit points held in the range from 0 up to, but not
    // including, 1.
    auto zero = [](float x) { return std::fabs(x) < 1.0e-5f; };
    // N_Atoms beyond the Atoms list would read past it
    for (int i = 0; i < Structure_Atoms.N_Atoms && i < int(Structure_Atoms.Atoms.size()); ++i) {
        const auto& atom = Structure_Atoms.Atoms[std::size_t(i)];
        const float q = atom.Charge;
        int m = 0;
        std::vector<odx::Vec3> orbit;
        odx::Orbit_Of_Point(atom.Coords, Structure_Space_Group, m, orbit);
        // a multiplicity above the orbit held would copy past the orbit list
        std::vector<odx::Vec3> points(orbit.begin(), orbit.begin() + std::min<std::size_t>(std::size_t(std::max(m, 0)), orbit.size()));
        std::vector<float> qeff(points.size(), 0.0f);
        // The count is fixed before the loop because the loop appends to points. Running up to the
        // growing size would treat the copies as orbit points and split them again: (1,0,0) still
        // has two zero coordinates.
        const std::size_t orbit_size = points.size();
        for (std::size_t k = 0; k < orbit_size; ++k) {
            const odx::Vec3 p = points[k];
            const bool zx = zero(p[0]), zy = zero(p[1]), zz = zero(p[2]);
            std::vector<odx::Vec3> copies;
            float share = q;
            // The tests run from most to fewest zeros, since a corner also satisfies the edge and
            // face tests. A corner is shared by eight cells, so it keeps q/8 and gains the seven
            // other corners.
            if (zx && zy && zz) {
                share = q / 8.0f;
                copies = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
            } else if (zx && zy) {
                // An edge point belongs to four cells. With q = 2, the point (0,0,0.3) becomes
                // four points at z = 0.3, on the four edges parallel to c, with 0.5 each.
                share = q / 4.0f;
                copies = {{p[0] + 1, p[1], p[2]}, {p[0], p[1] + 1, p[2]}, {p[0] + 1, p[1] + 1, p[2]}};
            } else if (zx && zz) {
                share = q / 4.0f;
                copies = {{p[0] + 1, p[1], p[2]}, {p[0], p[1], p[2] + 1}, {p[0] + 1, p[1], p[2] + 1}};
            } else if (zy && zz) {
                share = q / 4.0f;
                copies = {{p[0], p[1] + 1, p[2]}, {p[0], p[1], p[2] + 1}, {p[0], p[1] + 1, p[2] + 1}};
            } else if (zx) {
                // A face point is shared by two cells, so it keeps half the charge and the
                // opposite face receives the other half.
                share = q / 2.0f;
                copies = {{p[0] + 1, p[1], p[2]}};
            } else if (zy) {
                share = q / 2.0f;
                copies = {{p[0], p[1] + 1, p[2]}};
            } else if (zz) {
                share = q / 2.0f;
                copies = {{p[0], p[1], p[2] + 1}};
            }
            // The share times the number of points, original included, is always q, so completing
            // the cell leaves its charge unchanged. An interior point has no copies and keeps all
            // of q.
            qeff[k] = share;
            for (const auto& c : copies) {
                points.push_back(c);
                qeff.push_back(share);
            }
        }
        const int n = int(points.size());
        std::string label = std::string(odx::ftext::trim_right(atom.Label)) + ",  Charge: ";
        // Cut or left-padded to exactly 15 characters, so that the columns line up from atom to
        // atom.
        label = label.size() >= 15 ? label.substr(0, 15) : std::string(15 - label.size(), ' ') + label;
        both(rt::format("(a,a,f8.2,a,i3)", " => Atom: ", label, q, "     Modified Multiplicity:", n));
        odx::Vec3 offset{};
        for (int k = 0; k < n; ++k) {
            const auto& p = points[std::size_t(k)];
            both(rt::format("(a,3f9.5,a,f9.5)", " => (x,y,z): ", p[0], p[1], p[2], "  Qeff=", qeff[std::size_t(k)]));
            // Measured from the cell centre, a set placed evenly about it averages to zero, as the
            // eight corners do with their offsets of +0.5 and -0.5.
            for (int c = 0; c < 3; ++c) offset[std::size_t(c)] += p[std::size_t(c)] - 0.5f;
            // The check at the start leaves no charge of 0.001 or less, so even an eighth share
            // stays above 1e-4 in magnitude and the else branch receives only negative charges.
            if (qeff[std::size_t(k)] > 1.0e-5f) {
                for (int c = 0; c < 3; ++c) plus[std::size_t(c)] += p[std::size_t(c)];
                ++nplus;
            } else {
                for (int c = 0; c < 3; ++c) minus[std::size_t(c)] += p[std::size_t(c)];
                ++nminus;
            }
        }
        both(rt::format("(a,3f10.5,a)", "    Average of vector positions w.r.to (1/2,1/2,1/2): (", offset[0] / float(n), offset[1] / float(n),
                        offset[2] / float(n), " )"));
    }
    odx::Vec3 cp{}, cm{}, frac{};
    for (int c = 0; c < 3; ++c) {
        // Without points of one sign, its centre is set to the origin instead of dividing by zero.
        cp[std::size_t(c)] = nplus > 0 ? plus[std::size_t(c)] / float(nplus) : 0.0f;
        cm[std::size_t(c)] = nminus > 0 ? minus[std::size_t(c)] / float(nminus) : 0.0f;
        // This is the dipole in fractional components: the positive charge per cell, summed when
        // the file was read, times the vector from the negative to the positive centre. With 8
        // electrons and a shift of 0.05 along c, the third component is 0.4.
        frac[std::size_t(c)] = Total_Positive_Charge * (cp[std::size_t(c)] - cm[std::size_t(c)]);
    }
    odx::Vec3 mu = odx::Vector_To_Cartesian("D", frac, Structure_Cell);
    // Rounding noise is set to zero before the length is taken. After this lmu is either 0 or
    // above 1e-4, so the tests against 1e-5 separate the two cases clearly.
    for (float& x : mu)
        if (std::fabs(x) <= 1.0e-4f) x = 0.0f;
    const float lmu = std::sqrt(mu[0] * mu[0] + mu[1] * mu[1] + mu[2] * mu[2]);
    // Without a dipole an arbitrary direction avoids a division by zero; P is then 0, so the
    // printed polarisation vector is zero as well.
    const odx::Vec3 u = lmu > 1.0e-5f ? odx::Vec3{mu[0] / lmu, mu[1] / lmu, mu[2] / lmu} : odx::Vec3{0, 0, 1};
    const odx::Vec3 dc = odx::Vector_To_Cartesian("D", {cp[0] - cm[0], cp[1] - cm[1], cp[2] - cm[2]}, Structure_Cell);
    const float d = std::sqrt(dc[0] * dc[0] + dc[1] * dc[1] + dc[2] * dc[2]);
    // Converts electrons per square Angstrom to microcoulombs per square centimetre. A dipole of
    // 1.6 in a cell of 64 cubic Angstrom gives 1602.1765 * 1.6 / 64 = 40.05.
    const float P = 1602.1765f * lmu / Structure_Cell.volume;
    const std::vector<std::string> lines = {
        "",
        rt::format("(a,3f8.4,a)", " => Geometric centre of Q+ (fract. coordinates)       :(", cp[0], cp[1], cp[2], " )"),
        rt::format("(a,3f8.4,a)", " => Geometric centre of Q- (fract. coordinates)       :(", cm[0], cm[1], cm[2], " )"),
        rt::format("(a,f8.4)", " => Distance between  Q+  and  Q- (Angstrom)          : ", d),
        rt::format("(a,g11.4)", " => Ionic Dipolar Moment/UnitCell  (Coulomb.Metre)    :  ", 1.6021766e-29f * lmu),
        rt::format("(a,f8.4)", " => Ionic Dipolar Moment/UnitCell  (electron.Angstrom): ", lmu),
        rt::format("(a,3f8.4,a)", " => Cartesian Dipolar Moment vector(electron.Angstrom):(", mu[0], mu[1], mu[2], " )"),
        rt::format("(a,f8.4)", " => Ionic Polarization/UnitVolume  (uCoulomb/cm^2)    : ", P),
        rt::format("(a,3f8.4,a)", " => Cartesian Polarization vector  (uCoulomb/cm^2)    :(", P * u[0], P * u[1], P * u[2], " )")};
    for (const auto& l : lines) put(l);
    for (const auto& l : lines) put_log(l);
    if (lmu > 1.0e-5f) {
        const char* axes[3] = {" => Angle of Polarisation vector with a-axis          :", " => Angle of Polarisation vector with b-axis          :",
                               " => Angle of Polarisation vector with c-axis          :"};
        for (int c = 0; c < 3; ++c) {
            odx::Vec3 e{};
            // A unit step along one cell axis, converted to Cartesian components, gives the
            // direction of that axis even in an oblique cell; its length cancels in the angle.
            e[std::size_t(c)] = 1.0f;
            const float angle = Angle_Between_Vectors(odx::Vector_To_Cartesian("D", e, Structure_Cell), mu);
            both(rt::format("(a,f7.1,a)", axes[c], angle, " degrees"));
        }
    }
    wait();
}

}  // namespace

// Redraws the menu after each option and ignores an unknown answer. A blank answer or 0 returns to
// the caller.
void Atomistics_Menu() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ==============================", " ", " ",
               " [0] Back...", " ", " [1] Multiplicity of an atom position", " [2] Read a CFL or CIF file to load a crystal structure",
               " [3] Show current structure information",
               " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell", " "});
        const std::string a = menu_answer();
        if (a.empty() || a == "0") return;
        if (a == "1") Position_Multiplicity();
        else if (a == "2") Read_Structure_File();
        else if (a == "3") Show_Structure();
        else if (a == "4") Ionic_Polarisation();
    }
}

}  // namespace tavrexcon
