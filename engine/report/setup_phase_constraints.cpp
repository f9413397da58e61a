/*
 * Lists one phase's propagation vectors, its distance, angle and moment constraints and its
 * symmetry modes, reading the shared set-up records by a phase number that counts from 1. Full
 * detail goes to Out_Unit, and the constraint blocks also put a shorter copy on Sum_Unit.
 * Write_Propagation_Vectors does more than print, since it refills the phase's entry of
 * K_Equivalent_To_Minus_K. Symmetry modes come out as a vector table, whose atom labels are
 * checked against the phase, followed by an amplitude table. Tables stop at the entries really
 * held, so a heading can announce more than follows.
 */
#include "report/setup_phase_constraints.h"

#include <cstdlib>
#include <string>

#include "reflections/propagation_vectors.h"
#include "report/setup_listing.h"
#include "runtime/format.h"
#include "spacegroups/reference_rotations.h"
#include "state/run_log.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// Index and rotation text of an operator code: 1..24 the cubic list (minus: +24), above
// 24 the hexagonal list; codes without an entry show index 0 and no text.
void operator_line(int code, const odx::Vec3& t) {
    // The magnitude chooses the list and the sign chooses the half of it. Code 0 enters neither
    // branch and is printed as index 0 with a blank text.
    const int a = std::abs(code);
    int n = 0;
    std::string text;
    if (a >= 1 && a <= 24) {
        // Code 3 reads entry 3 and code -3 reads entry 27, so the cubic list has to reach entry
        // 48. The number printed is this entry, not the code.
        n = code > 0 ? a : a + 24;
        text = odx::Cubic_Reference_Operations()[static_cast<std::size_t>(n - 1)].Text;
    } else if (a > 24) {
        // Code 30 gives 30 - 24 = 6 and code -30 gives 30 - 12 = 18. Code -37 would give 25, past
        // the hexagonal entries used here, so the test below turns it into index 0.
        n = code > 0 ? code - 24 : a - 12;
        if (n >= 1 && n <= 24)
            text = odx::Hexagonal_Reference_Operations()[static_cast<std::size_t>(n - 1)].Text;
        else
            n = 0;
    }
    rt::write(Out_Unit, "(a,i2,a,a14,a,3f8.4,a)", "     (", n, ") ", Trimmed_Text(text), " + {", t, "}");
}

// Prints the rows in one pass and checks their atom labels in a second, so the warnings follow the
// finished table instead of breaking it up. A label missing from the phase is reported once for
// each row that carries it, in the listing and through Write_Message.
void mode_table(int phase, const std::vector<Mode_Vector>& rows, int count, bool magnetic) {
    const int first = First_Atom_Of_Phase(phase);
    const int nat = Phase_Records[static_cast<std::size_t>(phase - 1)].Nat;
    auto line = [](const Mode_Vector& m, bool coefficient) {
        const std::string head = rt::format("(i8,8x,a6,8x,a12,2x,3f10.6)", m.Nm, Padded_Text(m.Atm, 6), Padded_Text(m.Irrep, 12),
                                            m.Components);
        // The table shows the coefficient; the warning repeats the same row without it.
        return coefficient ? head + rt::format("(f12.6)", m.Coeff) : head;
    };
    const int n = std::min<int>(count, static_cast<int>(rows.size()));
    for (int i = 0; i < n; ++i) out(line(rows[static_cast<std::size_t>(i)], true));
    for (int i = 0; i < n; ++i) {
        const Mode_Vector& m = rows[static_cast<std::size_t>(i)];
        bool found = false;
        // Atom numbers run from 1 through all phases, so the search covers only this phase's
        // block, first to first + nat - 1, and stops at NATS to stay inside the atom table. Both
        // labels are trimmed, so padding cannot cause a false warning.
        for (int a = first; a < first + nat && a <= NATS && !found; ++a)
            found = Trimmed_Text(Atom_Records[static_cast<std::size_t>(a - 1)].Atom) == Trimmed_Text(m.Atm);
        if (found) continue;
        out("");
        out(magnetic ? "  W A R N I N G! The following basis vector contribution not applied "
                     : "  W A R N I N G! The following polarisation vector contribution not applied ");
        out(line(m, false));
        const std::string label = Padded_Text(m.Atm, 6);
        out("  The atom label " + label + " is not in the asymmetric unit! ");
        Write_Message("  W A R N I N G! The atom label " + label + " is not in the asymmetric unit! ");
    }
}

// Values and codes are taken from the phase's slots for the first pattern. A count of zero or less
// leaves just the headings.
void amplitude_table(int phase, int first, int count, const char* title) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][0];
    out("");
    out(title);
    rt::write(Out_Unit, "(a,i4)", "       Number of independent modes: ", count);
    out("");
    out("   Amplitude_Name         Amplitude_value      Refinement_code     ");
    for (int j = 1; j <= count; ++j) {
        // Both first and j count from 1 while k counts from 0, hence the - 2. With first = 1 and j
        // = 1, k equals Last_Fixed_Slot, the slot right after the fixed ones; with first = 5 it
        // lies four further on.
        const auto k = static_cast<std::size_t>(Last_Fixed_Slot + first + j - 2);
        if (k >= s.Value.size()) break;  // a slot past the values held would read past the phase slots
        const std::string name = k < r.Parameter_Labels.size() ? r.Parameter_Labels[k] : "";
        rt::write(Out_Unit, "(6x,a14,3x,f14.6,10x,f10.4)", Padded_Text(name, 14), s.Value[k], s.Code[k]);
    }
}

}  // namespace

void Write_Propagation_Vectors(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int nvk = std::min<int>(r.Nvk, static_cast<int>(r.Propagation_Vectors.size()));
    // A phase without vectors leaves its K_Equivalent_To_Minus_K entry untouched.
    if (r.Nvk == 0) return;
    std::vector<bool> used(static_cast<std::size_t>(std::max(nvk, 0)), true);
    auto& equivalent = K_Equivalent_To_Minus_K[static_cast<std::size_t>(phase - 1)];
    // Resized and cleared on each call, so flags from a longer earlier list cannot remain. The
    // flags outlive this listing, unlike those in used.
    equivalent.assign(static_cast<std::size_t>(std::max(nvk, 0)), 0);
    // An empty lattice symbol is treated as primitive, because the equivalence depends on the
    // lattice: in P, (1/2, 0, 0) and its negative differ by a whole reciprocal-lattice vector.
    const std::string lattice = r.Space_Group.SPG_lat.empty() ? "P" : r.Space_Group.SPG_lat;
    for (int i = 0; i < nvk; ++i)
        equivalent[static_cast<std::size_t>(i)] =
            odx::Is_K_Equivalent_To_Minus_K(r.Propagation_Vectors[static_cast<std::size_t>(i)].Value, lattice) ? 1 : 0;
    const bool augmented = r.Minus_K_Flag == "Y";
    // In an augmented list the second half holds the [-K] vectors. One that is equivalent to its
    // own negative repeats its partner in the first half: of four vectors, just the third and
    // fourth can be marked. The mark affects the printed text; no vector is removed from the
    // record.
    if (augmented)
        for (int j = nvk / 2; j < nvk; ++j)
            if (equivalent[static_cast<std::size_t>(j)] == 1) used[static_cast<std::size_t>(j)] = false;
    if (!augmented) {
        rt::write(Out_Unit, "(/,a,i3)", " => Number of propagation vectors [K] = ", r.Nvk);
    } else {
        rt::write(Out_Unit, "(/,a,/)", " => The list of [K] vectors has been augmented with [-K]");
        rt::write(Out_Unit, "(/,a,i3,a)", " => Number of propagation vectors [K]+[-K] = ", r.Nvk,
                  " -> The effective number may be lower if some Ks are equivalent to -K");
    }
    for (int i = 0; i < nvk; ++i) {
        const Propagation_Vector& k = r.Propagation_Vectors[static_cast<std::size_t>(i)];
        rt::write(Out_Unit, "(a,i3,3f8.4,a)", " => Vector [K]: ", i + 1, k.Value,
                  used[static_cast<std::size_t>(i)] ? "" : " -> Not used (eq. to a previous k-vector)");
        rt::write(Out_Unit, "(a,i3,3f8.2)", "          Code: ", i + 1, k.Code);
    }
}

// Each block is opened by its own count in the phase record, and a count of zero skips it,
// headings included. The symmetry operations go to Out_Unit alone, which is why the distance and
// angle blocks end with a pointer to it on Sum_Unit.
void Write_Phase_Constraints(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (r.Dis != 0) {
        rt::write(Out_Unit, "(/,a,i3,/)", " => Constraints on distances for phase", phase);
        rt::write(Sum_Unit, "(a,i3)", " => Constraints on distances for phase", phase);
        const int n = std::min<int>(r.Dis, static_cast<int>(r.Distance_Restraints.size()));
        for (int i = 0; i < n; ++i) {
            const Distance_Restraint& d = r.Distance_Restraints[static_cast<std::size_t>(i)];
            const std::string line = "    Distance between " + Trimmed_Text(d.Label_1) + " and " + Trimmed_Text(d.Label_2) + " is " +
                                     rt::format("(f9.5,a,f9.5)", d.Distance, " with standard error: ", d.Sigma);
            out(line);
            out(" -> The following operation will be applied to the second atom:");
            out("    ITnum  Rotation part       Associated Translation");
            operator_line(d.Symmetry_Code, d.Translation);
            rt::write(Sum_Unit, "(a)", line);
        }
        rt::write(Sum_Unit, "(a)", "    (See output file *.OUT for symmetry details)");
    }
    if (r.Ang != 0) {
        rt::write(Out_Unit, "(/,a,i3,/)", " => Constraints on angles for phase", phase);
        rt::write(Sum_Unit, "(a,i3)", " => Constraints on angles for phase", phase);
        const int n = std::min<int>(r.Ang, static_cast<int>(r.Angle_Restraints.size()));
        for (int i = 0; i < n; ++i) {
            const Angle_Restraint& a = r.Angle_Restraints[static_cast<std::size_t>(i)];
            const std::string line = "    Angle between atoms " + Padded_Text(a.Label_1, 6) + ", " + Padded_Text(a.Label_2, 6) + " and " +
                                     Padded_Text(a.Label_3, 6) + " is " +
                                     rt::format("(f9.5,a,f9.5)", a.Angle, " with standard error: ", a.Sigma);
            out(line);
            out(" -> The following operation will be applied to the second and third atoms:");
            out("    ITnum  Rotation part       Associated Translation");
            // An angle carries two operations, index 0 for the second atom and index 1 for the
            // third; the first atom stays where it is.
            operator_line(a.Symmetry_Code[0], a.Translation[0]);
            operator_line(a.Symmetry_Code[1], a.Translation[1]);
            rt::write(Sum_Unit, "(a)", line);
        }
        rt::write(Sum_Unit, "(a)", "    (See output file *.OUT for symmetry details)");
    }
    if (r.Mom != 0) {
        rt::write(Out_Unit, "(/,a,i3,/)", " => Constraints on magnetic moments for phase", phase);
        rt::write(Sum_Unit, "(a,i3)", " => Constraints on magnetic moments for phase", phase);
        const int n = std::min<int>(r.Mom, static_cast<int>(r.Moment_Restraints.size()));
        for (int i = 0; i < n; ++i) {
            const Moment_Restraint& m = r.Moment_Restraints[static_cast<std::size_t>(i)];
            // Moments have no symmetry operation to list, so both units receive the same text.
            for (int unit : {Out_Unit, Sum_Unit}) {
                rt::write(unit, "(a,a,a,f8.3,a,f8.5)", "    Moment of ", Trimmed_Text(m.Label), " is ", m.Moment,
                          " with standard error: ", m.Sigma);
                rt::write(unit, "(a)", "");
            }
        }
    }
}

void Write_Symmetry_Modes(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (std::abs(r.Jbt) != 6) return;
    // Static because rows returns a reference: the empty table must still exist after the lambda
    // has returned. A phase beyond the end of a table then lists no rows.
    static const std::vector<Mode_Vector> none;
    auto rows = [phase](const std::vector<std::vector<Mode_Vector>>& t) -> const std::vector<Mode_Vector>& {
        return static_cast<std::size_t>(phase - 1) < t.size() ? t[static_cast<std::size_t>(phase - 1)] : none;
    };
    out("");
    out(" ==>  Polarisation Vectors of Symmetry Modes for each atom ");
    rt::write(Out_Unit, "(a,i4)", "      Number of vector modes: ", r.N_vector_modes);
    out("");
    out(" NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
    mode_table(phase, rows(Polarisation_Vectors), r.N_vector_modes, false);
    amplitude_table(phase, 1, r.N_Amplitudes, " ==>   Amplitudes of Symmetry Modes  ");
    if (r.Jbt == -6) {
        out("");
        out(" ==>  Basis Vectors of Magnetic Symmetry Modes for each atom ");
        rt::write(Out_Unit, "(a,i4)", "      Number of magnetic vector modes: ", r.N_magnetic_vector_modes);
        out("");
        out(" NumMode    Atom_Label    Mode_label              Mx        My        Mz       Coeff");
        mode_table(phase, rows(Magnetic_Polarisation_Vectors), r.N_magnetic_vector_modes, true);
        // Magnetic amplitudes sit in the slots straight after the others. With N_Amplitudes = 4
        // and Furth = 7 the table starts at amplitude 5 and shows three.
        amplitude_table(phase, r.N_Amplitudes + 1, r.Furth - r.N_Amplitudes, " ==>   Amplitudes of Magnetic Symmetry Modes  ");
    }
}

}  // namespace korvane
