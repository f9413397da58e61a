/*
 * Prints a phase's starting atom tables to Out_Unit, choosing the blocks printed for each atom by
 * its type number and species text. The three atom listings first have the multiplicities worked
 * out, which fills Site_Mult and Occupancy_Ratio, and then walk the phase's atoms by 1-based
 * number, stopping at NATS. Atom parameters and their codes are printed as slices of two parallel
 * tables, numbered from column 1. The rigid-body listing also changes what it prints: after an
 * atom's values are out in degrees, its angles are rewritten in radians, and a flag for each phase
 * keeps that from happening twice.
 */
#include "report/setup_special_atoms.h"

#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "control_file/read_phase_atoms.h"
#include "report/setup_listing.h"
#include "report/setup_phase_listing.h"
#include "runtime/format.h"
#include "atoms/site_images.h"
#include "state/refinement_arrays.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

// Kept in double, so that an angle is multiplied in double precision and rounded to float once,
// when it is stored.
constexpr double Degrees_To_Radians = 0.017453292519943295;

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// Turns 1-based column numbers into a view of the atom's own storage: first 19 and count 7 give
// indices 18 to 24. Nothing is checked here, so the caller must keep first + count - 1 within
// N_Atom_Columns.
std::span<const float> cols(const std::array<float, N_Atom_Columns>& a, int first, int count) {
    return std::span<const float>(a.data() + first - 1, static_cast<std::size_t>(count));
}

// Site multiplicity and occupancy ratio of every atom of the phase.
void multiplicities(int phase) {
    // Phase and atom numbers count from 1 and the arrays from 0, hence the - 1 in the subscripts.
    // Site_Mult and Occupancy_Ratio share the index of Atom_Records, not an index within the
    // phase.
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int first = First_Atom_Of_Phase(phase);
    const float big_m = static_cast<float>(r.Space_Group.Multip);
    for (int i = first; i < first + r.Nat && i <= NATS; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        const auto& v = a.Atom_Parameter_Table;
        // Images within the listing tolerance count once: coordinates rounded to three
        // decimals keep their special position, a split site off a mirror stays general.
        // With a match to 1e-5 an atom at 0.3333 0.6667 z of P -3 m 1 (site 2d) would get
        // the general multiplicity 12 and an occupancy ratio six times too small.
        const int m = odx::Merged_Site_Multiplicity({v[0], v[1], v[2]}, r.Space_Group, odx::Listing_Site_Tolerance);
        Site_Mult[static_cast<std::size_t>(i - 1)] = m;
        // Scales the occupancy by general over site multiplicity. With a general multiplicity of
        // 12, a site multiplicity of 2 and an occupancy of 0.16667, the ratio is 0.16667 * 12 / 2
        // = 1.0. A multiplicity of 0 gives a ratio of 0 instead of a division by zero.
        Occupancy_Ratio[static_cast<std::size_t>(i - 1)] = m > 0 ? a.Occ() * big_m / static_cast<float>(m) : 0.0f;
    }
}

// Prints one slice of the parameters and, below it, the same slice of the codes, so that each code
// stands under its parameter. The two formats come from the caller and must each have room for
// count numbers after the text.
void pairs(const char* label, const Atom_Record& a, int first, int count, const char* values, const char* codes) {
    rt::write(Out_Unit, values, label, cols(a.Atom_Parameter_Table, first, count));
    rt::write(Out_Unit, codes, "Codes: ", cols(a.Atom_Code_Table, first, count));
}

// Columns 6 to 12, which end just before the betas.
void magnetic_parameters(const Atom_Record& a) { pairs("Mag Par ", a, 6, 7, "(16x,a,7f10.5)", "(17x,a,7f10.2)"); }
// Columns 13 to 18. The form-factor blocks and the dependence lines of the listings below start
// right after them, at column 19.
void betas(const Atom_Record& a) { pairs("Betas: ", a, 13, 6, "(17x,a,6f10.5)", "(17x,a,6f10.2)"); }

// Explains the form-factor coefficients the caller has just printed, choosing the text by the
// atom's species. The names in each list follow the order of the columns from 19 on, so a change
// in that order has to be made here too.
void form_factor_description(const Atom_Record& a) {
    const std::string species = Trimmed_Text(a.Typ);
    // An Spc outside the record table would read past it: such an atom lists an empty record.
    const Multipole_Record* rec =
        a.Spc >= 1 && a.Spc <= NATS ? &Multipole_Records[static_cast<std::size_t>(a.Spc - 1)] : nullptr;
    // Stands in for the record when Spc is out of range, so that the explanation is still printed,
    // with default values. It has to live as long as m, which may refer to it.
    const Multipole_Record none{};
    const Multipole_Record& m = rec ? *rec : none;
    auto lines = [](std::initializer_list<const char*> t) {
        for (const char* s : t) out(std::string("  ") + s);
    };
    if (species == "MULT") {
        lines({" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
               "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
               "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
               "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
               "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"});
        rt::write(Out_Unit, "(2x,a,6i3)", " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", m.Radial_Exponents);
    } else if (species == "DIPO") {
        lines({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
               "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
        rt::write(Out_Unit, "(2x,a,i3)", " Radial Model (n):", m.Radial_Exponents[0]);
    } else if (species == "QUAD") {
        lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
               "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)", "     Phi(21-), A(20+), Phi(20+), Zeff"});
        rt::write(Out_Unit, "(2x,a,i3)", " Radial Model (n):", m.Radial_Exponents[0]);
    } else if (species == "HXAP") {
        lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
               "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
               "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
        rt::write(Out_Unit, "(2x,a,i3)", " Radial Model (n):", m.Radial_Exponents[0]);
    } else if (species == "DISP") {
        lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
               "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)", "     Phi(00+), Zeff(p),  Zeff(s)"});
        rt::write(Out_Unit, "(2x,a,2i3)", " Radial Model (np, ns):", m.Radial_Exponents[0], m.Radial_Exponents[1]);
    } else {
        // Species other than the five above have no orbital axes to describe, so they leave before
        // the axes text.
        return;
    }
    // The local axes are given either as text naming the atoms that define them or as a rotation
    // by an angle about an axis; the record holds which form applies.
    if (m.Frame_Flag) {
        out("   Local cartesian axes obtained from the following info: ");
        out("   -> V1 V2  Atoms 1->4 : " + Trimmed_Text(m.Frame_Text));
    } else {
        out("   Rotation to local cartesian axes: ");
        rt::write(Out_Unit, "(15x,a,f8.4,a,3f8.4)", " -> Angle: ", m.Rotation_Angle, "    -> Axis: ", m.Rotation_Axis);
    }
}

}  // namespace

// Chooses the column heads by the phase's codes; the rows are printed elsewhere and must keep to
// these columns. The order of the tests matters: Jbt = -1 with Hel = 2 has to be tried before
// plain Jbt = -1, and Isy = -2 counts only when neither |Jbt| = 5 nor Jbt = -1 applies.
void Write_Magnetic_Atom_Headers(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const char* first = " => Initial parameters ==>";
    const char* second;
    const char* third;
    if (std::abs(r.Jbt) == 5) {
        second = " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ";
        third = "                            THETA       PHI       P11       P13       P14       P15       P12";
    } else if (r.Jbt == -1 && r.Hel == 2) {
        second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi";
        third = "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase";
    } else if (r.Jbt == -1) {
        second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr";
        third = "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase";
    } else if (r.Isy == -2) {
        // Here the moment columns hold coefficients of basis vectors, so the opening text is
        // replaced as well.
        first = " => Initial parameters (Ci-> Coefficients of basis vectors) ==>";
        second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ";
        third = "                              C4        C5        C6        C7        C8       C9     MagPhase";
    } else {
        second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr";
        third = "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase";
    }
    out("");
    out(first);
    out(second);
    out(third);
}

void Write_Modulated_Atoms(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    // Has to come before the loop, which prints Site_Mult for each atom.
    multiplicities(phase);
    out("");
    out(" => Initial parameters ==>");
    out(" Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
    const int first = First_Atom_Of_Phase(phase);
    for (int i = first; i < first + r.Nat && i <= NATS; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        rt::write(Out_Unit, "(1x,a6,1x,a4,3x,i4,2x,i2,1x,5f10.5,2i4,i5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), a.Mag[0],
                  a.Vek[0], cols(a.Atom_Parameter_Table, 1, 5), a.N_type(), a.Nki, Site_Mult[static_cast<std::size_t>(i - 1)]);
        rt::write(Out_Unit, "(17x,a,5f10.2)", "Codes: ", cols(a.Atom_Code_Table, 1, 5));
        // The type number decides what follows the first two lines: 4 gives two blocks of seven
        // form-factor columns (19 to 32), 2 gives the betas, 0 gives nothing, and other values
        // give the magnetic parameters.
        if (a.N_type() == 4) {
            for (int k = 0; k < 2; ++k) pairs("Formf: ", a, 19 + 7 * k, 7, "(17x,a,7f10.5)", "(17x,a,7f10.5)");
        } else if (a.N_type() == 2) {
            betas(a);
        } else if (a.N_type() != 0) {
            magnetic_parameters(a);
        }
        // An atom holds Max_Moment_Blocks dependence lines within its columns: a larger
        // Nki would read past the atom's parameters and codes.
        for (int d = 1; d <= std::min(a.Nki, Max_Moment_Blocks); ++d) {
            // Each dependence line takes seven columns after the betas: d = 1 starts at 19 and d =
            // 2 at 26.
            const int slot = 12 + 7 * d;
            // A second limit beside Max_Moment_Blocks: the line is dropped if its seven columns
            // would not all fit in the atom's tables.
            if (slot + 6 > N_Atom_Columns) break;
            rt::write(Out_Unit, "(17x,a,7f10.5,2i4)", "depla: ", cols(a.Atom_Parameter_Table, slot, 7),
                      a.Dep(d), a.Dvek(d));
            rt::write(Out_Unit, "(17x,a,7f10.2)", "Codes: ", cols(a.Atom_Code_Table, slot, 7));
        }
    }
}

void Write_Multipolar_Atoms(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    multiplicities(phase);
    out("");
    out(" => Initial parameters ==>");
    out(" Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
    const int first = First_Atom_Of_Phase(phase);
    for (int i = first; i < first + r.Nat && i <= NATS; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        // The site block of an atom goes out before its parameter row, and only when Sym is 1.
        if (Run_Flags.Sym == 1) Write_Atom_Site_Block(phase, i);
        rt::write(Out_Unit, "(1x,a6,1x,a4,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), a.Mag[0],
                  a.Vek[0], cols(a.Atom_Parameter_Table, 1, 5), a.N_type(), a.Spc, Site_Mult[static_cast<std::size_t>(i - 1)]);
        rt::write(Out_Unit, "(17x,a,5f10.2)", "Codes: ", cols(a.Atom_Code_Table, 1, 5));
        const int nt = a.N_type();
        // Type 0 has nothing beyond the position, thermal and occupancy columns.
        if (nt == 0) continue;
        // The type numbers combine blocks: 3 prints magnetic parameters and betas, 5 prints betas
        // and form factors, while 1, 2 and 4 print one kind each.
        if (nt == 1 || nt == 3) magnetic_parameters(a);
        if (nt == 2 || nt == 3 || nt == 5) betas(a);
        if (nt == 4 || nt == 5) {
            const std::string species = Trimmed_Text(a.Typ);
            // MULT has 32 coefficients and needs five blocks of seven (columns 19 to 53), since
            // four would hold only 28. The other species use two blocks, columns 19 to 32.
            const int g = species == "MULT" ? 5 : 2;
            for (int k = 0; k < g; ++k) pairs("Formf: ", a, 19 + 7 * k, 7, "(17x,a,7f10.5)", "(17x,a,7f10.5)");
            if (species == "SASH") {
                Write_SASH_Lines(a);  // as in the nuclear listing
            } else {
                form_factor_description(a);
            }
        }
    }
}

// Lists sixteen parameters for each atom on two rows, with the codes under each, and then converts
// the angles in place. Printing comes first so that the first listing shows degrees; any later
// reader of these parameters finds radians.
void Write_Rigid_Body_Atoms(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    multiplicities(phase);
    for (const char* t : {"", " => Initial parameters ==>", "",
                          " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
                          "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
                          "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
                          "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY", "",
                          " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
                          "                               P9       P10       P11       P12       P13       P14       P15       P16",
                          ""})
        out(t);
    const int first = First_Atom_Of_Phase(phase);
    // Read once before the loop, so that every atom of the phase is treated alike.
    const bool already = Rigid_Body_Angles_In_Radians[static_cast<std::size_t>(phase - 1)];
    for (int i = first; i < first + r.Nat && i <= NATS; ++i) {
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        auto& v = a.Atom_Parameter_Table;
        const int m = Site_Mult[static_cast<std::size_t>(i - 1)];
        // A value other than 0 selects the row formats that print P7, P8, P10, P11, P15 and P16
        // with three decimals, as suits degrees, instead of five.
        const int deg = a.Vek[0];
        if (deg == 0) {
            rt::write(Out_Unit, "(1x,a6,1x,a4,12x,8f10.5,2i5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), cols(v, 1, 8), a.Spc, m);
            rt::write(Out_Unit, "(17x,a,8f10.2)", "Codes: ", cols(a.Atom_Code_Table, 1, 8));
            rt::write(Out_Unit, "(17x,a,8f10.5)", " P9--> ", cols(v, 9, 8));
        } else {
            rt::write(Out_Unit, "(1x,a6,1x,a4,12x,6f10.5,2f10.3,2i5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), cols(v, 1, 8),
                      a.Spc, m);
            rt::write(Out_Unit, "(17x,a,8f10.2)", "Codes: ", cols(a.Atom_Code_Table, 1, 8));
            rt::write(Out_Unit, "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)", " P9--> ", cols(v, 9, 8));
        }
        // Seven codes, for P9 to P15: P16 is printed in the row above without a code.
        rt::write(Out_Unit, "(17x,a,7f10.2)", "Codes: ", cols(a.Atom_Code_Table, 9, 7));
        // Conversion needs a Vek[0] of at least 1 and a phase not yet converted. Without the
        // second test a repeated listing would scale again, taking 90 to 1.5708 and then to
        // 0.0274.
        if (deg < 1 || already) continue;
        // Takes the parameter number as the listing prints it, so P7 is index 6.
        auto to_radians = [&v](int p) {
            v[static_cast<std::size_t>(p - 1)] = static_cast<float>(v[static_cast<std::size_t>(p - 1)] * Degrees_To_Radians);
        };
        // P7, P8 and P15 are the angles Theta, Phi and Chi of the whole body, and only the atom
        // whose label number is one has them converted.
        if (Label_Number_Is_One(a.Atom))
            for (int p : {7, 8, 15}) to_radians(p);
        // P10 and P11 are both angles for codes 0 and 3. Code 2 has an angle in P10 only, as in
        // the rho, phi, zeta form of the heading, so P11 must stay unscaled. With other codes
        // neither is touched.
        if (a.Mag[0] == 0 || a.Mag[0] == 3) {
            to_radians(10);
            to_radians(11);
        } else if (a.Mag[0] == 2) {
            to_radians(10);
        }
        if (Run_Flags.Cry != 3 || !ILI.allocated) continue;  // ILI never allocated would be read through no storage
        const int nre = std::min<int>(Run_Flags.Nre, static_cast<int>(ILI.size()));
        // Two numberings meet in this loop: t is the place in the list of refined parameters and
        // indexes VL_Ch and DVX, while n is the parameter number held in ILI and indexes NAMPAR,
        // VLIM1 and VLIM2.
        for (int t = 1; t <= nre; ++t) {
            const int n = ILI[static_cast<std::size_t>(t - 1)];
            if (n < 1 || !NAMPAR.allocated || static_cast<std::size_t>(n - 1) >= NAMPAR.size()) continue;  // a parameter past NAMPAR would read past the names
            const std::string name = Padded_Text(NAMPAR[static_cast<std::size_t>(n - 1)], 20);
            // Angles are recognised by name: those that begin with PhiIn, or that have hRGB as
            // characters two to five. The padding to 20 characters keeps substr within the text
            // even for an empty name.
            const bool angular = name.rfind("PhiIn", 0) == 0 || name.substr(1, 4) == "hRGB";
            if (!angular || !VL_Ch.allocated || static_cast<std::size_t>(t - 1) >= VL_Ch.size() ||  // an index past VL_Ch would read past the limits
                VL_Ch[static_cast<std::size_t>(t - 1)] != 0)
                continue;
            // The whole list is scanned again for each atom that gets this far, so the mark is
            // what keeps the limits from being scaled twice. Limits of 0 and 180 become 0 and
            // 3.1416 once.
            VL_Ch[static_cast<std::size_t>(t - 1)] = 1;
            float& low = VLIM1[static_cast<std::size_t>(n - 1)];
            float& high = VLIM2[static_cast<std::size_t>(n - 1)];
            float& step = DVX[static_cast<std::size_t>(t - 1)];
            low = static_cast<float>(low * Degrees_To_Radians);
            high = static_cast<float>(high * Degrees_To_Radians);
            step = static_cast<float>(step * Degrees_To_Radians);
            rt::write(Out_Unit, "(15x,a,a,a)", "WARNING! (Angular parameters changed internally to radians: ", Trimmed_Text(name), ")");
            rt::write(Out_Unit, "(15x,a,a,3f10.4)", "Limits and step for Simulated Annealing: ", Trimmed_Text(name), low, high, step);
        }
    }
    // Set even if no atom of the phase had angles to convert.
    Rigid_Body_Angles_In_Radians[static_cast<std::size_t>(phase - 1)] = true;
}

// Prints nothing unless |Jdi| is 2. The sign only selects the sentence that names the convention;
// the matrix is printed as stored either way, each row followed by its component of the origin
// shift.
void Write_Multiple_Cell_Transformation(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (std::abs(r.Jdi) != 2) return;
    const Cell_Transformation_Record& t = Cell_Transformation[static_cast<std::size_t>(phase - 1)];
    out(" => Transformation Matrix for Multiple Cell coordinate calculations: ");
    out(r.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                   : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
    for (int i = 0; i < 3; ++i) rt::write(Out_Unit, "(3f6.1,f8.5)", t.M[static_cast<std::size_t>(i)], t.Origin_Shift[static_cast<std::size_t>(i)]);
}

}  // namespace korvane
