/*
 * Prints atom lists as text tables and stores them as fixed-size binary records. The text path
 * lists positions, then gives each anisotropic tensor in its own convention followed by the
 * converted ones; every convention is brought to beta before the principal axes are worked out,
 * which needs a cell. The binary path writes the count and then one record per atom, and reading
 * takes the fields back in the same order. atom_record, read_atom and Atom_Binary_Size describe a
 * single layout, so a change to one needs the same change in the others.
 */
#include "atoms/atom_listing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cell/cell_conversions.h"
#include "geometry3d/eigen_and_systems.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// 2 pi^2 turns beta values into U on the cell axes; 8 pi^2 turns an isotropic U into B.
constexpr float two_pi2 = 19.7392088f;
constexpr float eight_pi2 = 78.95683f;

void six_row(int unit, std::string_view word, const Six& v) {
    rt::write(unit, "(t16,a,t20,6f12.6)", word, v);
}

// Expects beta values, so callers holding U or B convert first. With 10 on the diagonal of
// Cr_Orth_cel, a beta_11 of 0.00197392 becomes 0.0001 after the division and 0.01 A**2 after the
// change of axes, an R.M.S. of 0.1 A.
void principal_axes(int unit, const Six& beta, const Cell_Type& cell) {
    Mat3 m{};
    // The six values come in the order 11, 22, 33, 12, 13, 23; each off-diagonal one is placed
    // twice to keep the matrix symmetric.
    m[0] = {beta[0], beta[3], beta[4]};
    m[1] = {beta[3], beta[1], beta[5]};
    m[2] = {beta[4], beta[5], beta[2]};
    for (auto& r : m)
        for (float& x : r) x /= two_pi2;
    const Mat3& c = cell.Cr_Orth_cel;
    Mat3 uc{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // uc = C m C^T, with C the crystal-to-orthonormal matrix. The eigenvalues are
            // mean-square displacements in A**2 only in an orthonormal frame, so this must come
            // before the diagonalization.
            float s = 0.0f;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    s += c[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
                         m[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] *
                         c[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
            uc[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s;
        }
    Vec3 values{};
    Mat3 vectors{};
    Diagonalize_3x3_Jacobi(uc, values, vectors);
    rt::write_record(unit, "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
    for (std::size_t k = 0; k < 3; ++k) {
        const float e = values[k];
        // Eigenvectors are stored as columns: the k-th one is read down column k, not along row k.
        const Vec3 v{vectors[0][k], vectors[1][k], vectors[2][k]};
        // A negative eigenvalue has no real square root, so its row carries a warning in place of
        // the R.M.S. value.
        if (e >= 0.0f)
            rt::write(unit, "(t16,f10.5,a,3(1x,f10.5),a,f10.5)", e, "          ---(", v, ")", std::sqrt(e));
        else
            rt::write(unit, "(t16,f10.5,a,3(1x,f10.5),a)", e, "          --- ", v, "   -> Matrix U non-positive definite!");
    }
    // A third of the trace, which the rotation to principal axes leaves unchanged. Eigenvalues
    // 0.01, 0.02 and 0.03 give Uequiv 0.02 and Bequiv about 1.579.
    const float ueq = (values[0] + values[1] + values[2]) / 3.0f;
    rt::write(unit, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
    rt::write(unit, "(a,f8.4)", "               Isotropic temperature factor Bequiv(A**2): ", eight_pi2 * ueq);
    rt::write_record(unit, "");
}

}  // namespace

// Modes other than 0 and 1 print the title without the position table; the anisotropic part does
// not depend on the mode. Without a cell, only the conversions between U and B are printed.
void Write_Atom_List(const Atom_List_Type& atoms, int mode, int unit, const Cell_Type* cell) {
    // The count may exceed the records held, as after Deallocate_Atom_List, so the loops stop at
    // the smaller of the two.
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    if (atoms.N_Atoms == 0) {
        rt::write_record(unit, "");
        rt::write_record(unit, "  => No atoms provided!");
        rt::write_record(unit, "");
        return;
    }
    rt::write_record(unit, "");
    rt::write_record(unit, "        Atoms information:");
    rt::write_record(unit, "        ------------------");
    rt::write_record(unit, "");
    if (mode == 0) {
        rt::write_record(unit, "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
        rt::write_record(unit, "    " + std::string(75, '='));
    } else if (mode == 1) {
        rt::write_record(unit, "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
        rt::write_record(unit, "    " + std::string(102, '='));
    }
    if (mode == 0 || mode == 1) {
        for (int i = 0; i < n; ++i) {
            const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
            const std::string info(ftext::trim_right(a.Info));
            // A blank Info adds nothing, so the line does not end in two spare spaces.
            const std::string tail = info.empty() ? std::string() : "  " + info;
            std::string line;
            if (mode == 0)
                line = rt::format("(t5,a,t16,a,t21,5f10.4,i9)", ftext::pad(a.Label, 20), ftext::pad(a.Chem_Symbol, 2),
                                  a.Coords, a.Biso, a.Occ, a.Mult);
            else
                line = rt::format("(t5,a,t16,a,t21,7f10.4,t96,a,t97,i9)", ftext::pad(a.Label, 20),
                                  ftext::pad(a.Chem_Symbol, 2), a.Coords, a.Biso, a.Occ, a.Moment, a.Charge,
                                  a.Active ? " " : "-", a.Mult);
            // The remark is appended after formatting, so its length cannot disturb the numeric
            // columns.
            rt::write_record(unit, line + tail);
        }
    }
    const bool any_aniso =
        std::any_of(atoms.Atoms.begin(), atoms.Atoms.begin() + n, [](const Atom_Type& a) { return a.Thermal_Kind == "aniso"; });
    if (!any_aniso) return;
    rt::write_record(unit, "");
    rt::write_record(unit, "");
    rt::write_record(unit, "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
    rt::write_record(unit, "    " + std::string(85, '='));
    for (int i = 0; i < n; ++i) {
        const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        if (a.Thermal_Kind != "aniso") continue;
        const std::string& kind = a.Aniso_Kind;
        // An atom marked anisotropic but with another kind, such as the default "none", gets no
        // row, because its six numbers have no known convention.
        if (kind != "beta" && kind != "u_ij" && kind != "b_ij") continue;
        rt::write(unit, "(t5,a,t16,a,t20,6f12.6)", ftext::pad(a.Label, 20), ftext::pad(kind, 4), a.U);
        if (kind == "beta") {
            if (cell) {
                six_row(unit, "U_ij", Betas_To_U(a.U, *cell));
                six_row(unit, "B_ij", Betas_To_B(a.U, *cell));
                principal_axes(unit, a.U, *cell);
            }
        } else if (kind == "u_ij") {
            // U and B differ only by a constant factor, so this row needs no cell, unlike the beta
            // row below.
            six_row(unit, "B_ij", U_To_B(a.U));
            if (cell) {
                const Six b = U_To_Betas(a.U, *cell);
                six_row(unit, "Beta", b);
                principal_axes(unit, b, *cell);
            }
        } else {
            six_row(unit, "U_ij", B_To_U(a.U));
            if (cell) {
                const Six b = B_To_Betas(a.U, *cell);
                six_row(unit, "Beta", b);
                principal_axes(unit, b, *cell);
            }
        }
    }
}

namespace {

// A logical takes four bytes, with -1 for true; read_atom tests only the lowest bit, so a true
// stored as 1 is accepted as well.
void put_logical(rt::RecordWriter& w, bool b) { w.put(static_cast<std::int32_t>(b ? -1 : 0)); }

// Texts take fixed widths and numbers four bytes each: 38 bytes up to Mult, 48 for the
// coordinates, 32 for Occ and Biso, 9 for the two kinds, 100 for U, 32 from Charge to Free_Count,
// 300 for the free values and 40 for Info, which makes the 599 of Atom_Binary_Size.
rt::RecordWriter atom_record(const Atom_Type& a) {
    rt::RecordWriter w;
    w.put_text(a.Label, 20);
    w.put_text(a.Chem_Symbol, 2);
    w.put_text(a.Scatt_Symbol, 4);
    put_logical(w, a.Active);
    w.put(static_cast<std::int32_t>(a.Atomic_Number));
    w.put(static_cast<std::int32_t>(a.Mult));
    w.put(a.Coords);
    w.put(a.Coords_Sigma);
    w.put(a.Coords_Mult);
    w.put(a.Coords_Code);
    w.put(a.Occ);
    w.put(a.Occ_Sigma);
    w.put(a.Occ_Mult);
    w.put(static_cast<std::int32_t>(a.Occ_Code));
    w.put(a.Biso);
    w.put(a.Biso_Sigma);
    w.put(a.Biso_Mult);
    w.put(static_cast<std::int32_t>(a.Biso_Code));
    w.put_text(a.Aniso_Kind, 4);
    w.put_text(a.Thermal_Kind, 5);
    w.put(a.U);
    w.put(a.U_Sigma);
    w.put(a.U_Equiv);
    w.put(a.U_Mult);
    w.put(a.U_Code);
    w.put(a.Charge);
    w.put(a.Moment);
    w.put(a.Table_Index);
    w.put(static_cast<std::int32_t>(a.Free_Count));
    w.put(a.Free_Values);
    w.put(a.Free_Mult);
    w.put(a.Free_Code);
    w.put_text(a.Info, 40);
    return w;
}

// Fields must be taken in exactly the order atom_record puts them, since the bytes carry no names
// or separators.
void read_atom(rt::RecordReader& r, Atom_Type& a) {
    std::int32_t l = 0;
    r.get_text(a.Label, 20);
    r.get_text(a.Chem_Symbol, 2);
    r.get_text(a.Scatt_Symbol, 4);
    r.get(l);
    a.Active = (l & 1) != 0;
    r.get(a.Atomic_Number);
    r.get(a.Mult);
    r.get(a.Coords);
    r.get(a.Coords_Sigma);
    r.get(a.Coords_Mult);
    r.get(a.Coords_Code);
    r.get(a.Occ);
    r.get(a.Occ_Sigma);
    r.get(a.Occ_Mult);
    r.get(a.Occ_Code);
    r.get(a.Biso);
    r.get(a.Biso_Sigma);
    r.get(a.Biso_Mult);
    r.get(a.Biso_Code);
    r.get_text(a.Aniso_Kind, 4);
    r.get_text(a.Thermal_Kind, 5);
    r.get(a.U);
    r.get(a.U_Sigma);
    r.get(a.U_Equiv);
    r.get(a.U_Mult);
    r.get(a.U_Code);
    r.get(a.Charge);
    r.get(a.Moment);
    r.get(a.Table_Index);
    r.get(a.Free_Count);
    r.get(a.Free_Values);
    r.get(a.Free_Mult);
    r.get(a.Free_Code);
    r.get_text(a.Info, 40);
    // The Wyckoff letter is not part of the record, so it is set back to its default.
    a.Wyckoff_Letter.assign(1, '.');
}

// One item of known size: a record of a sequential unit, or bytes of a stream.
bool read_item(int unit, std::size_t size, rt::RecordReader& r, bool& stream) {
    r = rt::RecordReader{};
    if (!stream) {
        // The unit is first tried as a sequential one. Only a unit error whose message mentions a
        // stream switches to byte reading; any other failure, such as the end of the file, is
        // final. The flag belongs to the caller, so later items go straight to the stream.
        const rt::IoResult res = rt::read_unformatted(unit, r);
        // A longer record is accepted and its extra bytes ignored; a shorter one fails before any
        // field is taken from it.
        if (res.ok()) return r.bytes.size() >= size;
        if (res.iostat != rt::iostat_unit_error || res.message.find("stream") == std::string::npos) return false;
        stream = true;
    }
    r.bytes.resize(size);
    return rt::read_stream(unit, r.bytes.data(), size).ok();
}

}  // namespace

void Write_Atom_List_Binary(const Atom_List_Type& atoms, int unit) {
    rt::RecordWriter count;
    count.put(static_cast<std::int32_t>(atoms.N_Atoms));
    rt::write_unformatted(unit, count);
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    for (int i = 0; i < n; ++i) rt::write_unformatted(unit, atom_record(atoms.Atoms[static_cast<std::size_t>(i)]));
}

void Read_Atom_List_Binary(Atom_List_Type& atoms, int unit, bool& ok) {
    ok = true;
    bool stream = false;
    rt::RecordReader r;
    // If the count itself cannot be read, the list is left exactly as the caller passed it.
    if (!read_item(unit, 4, r, stream)) {
        ok = false;
        return;
    }
    std::int32_t n = 0;
    r.get(n);
    atoms.N_Atoms = n;
    if (n == 0) return;
    // Records are added as they are read, so that a damaged count cannot claim memory
    // the file does not back; after a failure the rest of a plausible list stays at
    // its default values.
    constexpr std::int32_t Atom_Binary_Max_Count = 1000000;
    atoms.Atoms.clear();
    // The reservation is capped at 65536 records; a longer list grows as its records arrive.
    atoms.Atoms.reserve(static_cast<std::size_t>(std::clamp(n, 0, 65536)));
    for (int i = 0; i < n; ++i) {
        if (!read_item(unit, Atom_Binary_Size, r, stream)) {
            ok = false;
            if (n <= Atom_Binary_Max_Count) {
                // With a count of 10 and a failure on the fourth record, three atoms are as read
                // and seven are defaults, so N_Atoms still agrees with the size while ok is false.
                atoms.Atoms.resize(static_cast<std::size_t>(n));
            } else {
                // A count that no list of this size could hold: the records were never
                // obtained, so the list is left empty rather than shorter than its count.
                atoms.Atoms.clear();
                atoms.N_Atoms = 0;
            }
            return;
        }
        // The atom is added only once its bytes are in hand, so a failed read leaves no
        // half-filled record.
        atoms.Atoms.emplace_back();
        read_atom(r, atoms.Atoms.back());
    }
}

}  // namespace odx
