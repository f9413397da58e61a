/*
 * Turns one group of the magnetic database into readable listings or unformatted records on an
 * output unit. Each writer first gathers the group into a record and writes nothing when the
 * arrays are not allocated or the number is out of range. From the record, operators, lattice
 * vectors and Wyckoff sites are turned into fixed-width texts, the BNS block first and the OG
 * block after it for type 4. The full listing alone can move the Wyckoff triplets to another
 * setting, and it packs several texts on a line through a buffer that must be flushed before it
 * returns.
 */
#include "magnetic/magnetic_database_listings.h"

#include <cmath>
#include <optional>

#include "geometry3d/math3d.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_space_group_record.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace odx {
using namespace ftext;

namespace {

// Collects items in pending until a line call writes them, with its own text appended, as one
// record. A heading written while items are pending would therefore land at the end of their row,
// which is why blocks begin with a line of two blanks.
struct Listing {
    int unit = 6;
    std::string pending;
    void item(std::string_view s) { pending += s; }
    void line(std::string_view s) {
        rt::write(unit, "(a)", pending + std::string(s));
        pending.clear();
    }
    // The last items stay on an open line: the caller's next write continues it.
    void leave_pending() {
        // With nothing pending no write is made at all, so a full last row leaves no extra empty
        // output behind.
        if (!pending.empty()) rt::write_partial(unit, pending);
        pending.clear();
    }
};

// Right-justifies s in w columns after dropping its trailing blanks: "x,y,z " in 8 columns gives
// three blanks and then x,y,z. A longer text keeps its first w characters, so columns stay
// aligned.
std::string right(std::string_view s, std::size_t w) {
    std::string t(trim_right(s));
    if (t.size() >= w) return t.substr(0, w);
    return std::string(w - t.size(), ' ') + t;
}

std::string i3(int v) { return rt::format("(i3)", v); }
std::string i4(int v) { return rt::format("(i4)", v); }

// The numerators are converted before dividing, as integer division would lose the fractions:
// (1,0,2) over 4 gives (0.25, 0, 0.5).
Vec3 frac(const Vec3i& n, int d) {
    float dd = static_cast<float>(d);
    return Vec3{static_cast<float>(n[0]) / dd, static_cast<float>(n[1]) / dd, static_cast<float>(n[2]) / dd};
}

// Group num gathered from the database arrays; none while the arrays do not exist.
std::optional<Magnetic_Database_Group> group_at(int num) {
    // The allocation test comes first because the record is read from arrays that are null until
    // they are allocated. Group numbers count from 1.
    if (!Database_Allocated || num < 1 || num > Magnetic_Group_Count) return std::nullopt;
    return Magnetic_Database_Record(num);
}

// Label, padded number, blank and symbol take at most 4 + 12 + 1 + 14 = 31 columns, so they fit in
// the 34 of the result. The fixed width lets the BNS and OG texts be joined with the second one
// starting at a fixed column. With trimmed_numbers the number is not padded, and the symbol
// follows it after one blank.
std::string symbols_text(const Magnetic_Database_Group& g, bool bns, bool trimmed_numbers) {
    std::string number = bns ? g.BNS_Number_Text : g.OG_Number_Text;
    std::string t = std::string(bns ? "BNS:" : " OG:") + (trimmed_numbers ? number : Pad_Text(number, 12)) + " " +
                    std::string(trim_right(bns ? g.BNS_Symbol : g.OG_Symbol));
    return Pad_Text(t, 34);
}

// R, G and shift each replace the matching part of the triplet when not null. The caller can thus
// print a transformed triplet through the same path as a stored one.
std::string triplet_text(const Magnetic_Database_Triplet& t, bool mxyz, const Mat3i* R = nullptr,
                         const Mat3i* G = nullptr, const Vec3* shift = nullptr) {
    const Mat3i& r = R ? *R : t.Position_Matrix;
    const Mat3i& g = G ? *G : t.Moment_Matrix;
    Vec3 s = shift ? *shift : frac(t.Shift, t.Shift_Denominator);
    std::string text;
    if (mxyz) Magnetic_Operator_To_Text(r, g, s, text, true);  // "x,y,z mx,my,mz +1"
    else Magnetic_Operator_To_Text(r, g, s, text);               // "(x,y,z;u,v,w)"
    return Cut_Text(text, 35);
}

std::string transformation_text(const Magnetic_Database_Group& g) {
    std::string t;
    Operator_To_Transformation_Text(g.BNS_To_OG_Matrix, frac(g.BNS_To_OG_Origin, g.BNS_To_OG_Denominator), t, 30);
    return std::string(trim_right(t));
}

// Prints four operators to a row, each 34 columns wide. With 6 operators, 1 to 4 make a full line
// while 5 and 6 stay pending until the caller's next line call. The loop also stops at the end of
// ops, so a count larger than the list reads nothing beyond it.
void operators(Listing& out, const Magnetic_Database_Group& g, int num, const std::vector<Magnetic_Database_Operator>& ops) {
    for (int k = 1; k <= g.Operator_Count && k <= static_cast<int>(ops.size()); ++k) {
        const auto& o = ops[static_cast<std::size_t>(k - 1)];
        std::string text = Database_Point_Operator_Text(num, o.Point_Op, o.Time_Reversal, frac(o.Translation, o.Denominator));
        out.item("   #" + i3(k) + ": " + right(text, 25));
        if (k % 4 == 0) out.line("  ");
    }
}

// With a unit given, each vector gets its own line, followed by its decimal components. Otherwise
// four go to a row, and a last row of fewer than four stays pending, as with the operators.
void lattice(Listing& out, bool with_unit, const std::vector<Magnetic_Database_Lattice_Vector>& lat, int n) {
    for (int v = 1; v <= n && v <= static_cast<int>(lat.size()); ++v) {
        Vec3 t = frac(lat[static_cast<std::size_t>(v - 1)].Vector, lat[static_cast<std::size_t>(v - 1)].Denominator);
        std::string text;
        Translation_To_Text(t, text, 30);
        if (with_unit) {
            out.line("   #" + i3(v) + ": " + right(text, 20) + "    " + rt::format("(3f8.4)", t[0], t[1], t[2]));
        } else {
            out.item("   #" + i3(v) + ": " + right(text, 20));
            if (v % 4 == 0) out.line("  ");
        }
    }
}

// Q holds the new basis vectors as columns, q the new origin.
struct Setting {
    // While this is false, the matrices and origin stay zero and must not be used; sites then
    // prints the stored triplets.
    bool on = false;
    Mat3 Q{}, Qinv{};
    Vec3 q{};
};

// Lists the sites of one description. The counts, multiplicities and letters are shared, and og
// selects just the triplet list. The transformation in s is applied to each triplet as it is
// printed, so the record itself is not changed.
void sites(Listing& out, bool with_unit, const Magnetic_Database_Group& g, bool og, std::string_view label,
           const Setting& s) {
    // Ends a row the lattice listing may have left pending; otherwise it writes a line of two
    // blanks.
    out.line("  ");
    out.line(std::string(label) + i3(g.Wyckoff_Site_Count));
    for (int j = 1; j <= g.Wyckoff_Site_Count && j <= static_cast<int>(g.Sites.size()); ++j) {
        const auto& site = g.Sites[static_cast<std::size_t>(j - 1)];
        out.line("  ");
        out.line("   Wyckoff site #" + i3(j) + ": " + i4(site.Position_Count) + i4(site.Multiplicity) +
                 std::string(1, site.Letter));
        const auto& list = og ? site.OG : site.BNS;
        for (int p = 1; p <= site.Position_Count && p <= static_cast<int>(list.size()); ++p) {
            const auto& t = list[static_cast<std::size_t>(p - 1)];
            std::string text;
            if (s.on) {
                Mat3i R{}, G{};
                Mat3 r{}, m{};
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) {
                        r[a][b] = static_cast<float>(t.Position_Matrix[a][b]);
                        m[a][b] = static_cast<float>(t.Moment_Matrix[a][b]);
                    }
                // Plain row-by-column product in float, since Qinv may hold fractions even when Q
                // is integral.
                auto mm = [](const Mat3& x, const Mat3& y) {
                    Mat3 z{};
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b) z[a][b] = x[a][0] * y[0][b] + x[a][1] * y[1][b] + x[a][2] * y[2][b];
                    return z;
                };
                // Change of basis: the matrix goes to Qinv * R * Q, and the moment matrix in the
                // same way. The origin shift does not enter here, because it affects the
                // translation part alone.
                Mat3 r2 = mm(mm(s.Qinv, r), s.Q), m2 = mm(mm(s.Qinv, m), s.Q);
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) {
                        // Rounding to the nearest integer removes float noise from the products:
                        // 0.9999999 becomes 1, where a plain cast would give 0.
                        R[a][b] = static_cast<int>(std::lround(r2[a][b]));
                        G[a][b] = static_cast<int>(std::lround(m2[a][b]));
                    }
                Vec3 sh = frac(t.Shift, t.Shift_Denominator);
                // The new translation is Qinv * (t + (R - 1) * q). For an inversion with t = 0, q
                // = (1/4,0,0) and Q the unit matrix, the x part is (-1 - 1) * 0.25 = -0.5 before
                // the reduction to the cell. The stored matrix r is used here, not the transformed
                // one, since q is given in the old basis.
                Vec3 v{};
                for (int a = 0; a < 3; ++a) {
                    v[a] = sh[a];
                    for (int b = 0; b < 3; ++b) v[a] += (r[a][b] - (a == b ? 1.0f : 0.0f)) * s.q[b];
                }
                Vec3 tt{};
                for (int a = 0; a < 3; ++a) tt[a] = s.Qinv[a][0] * v[0] + s.Qinv[a][1] * v[1] + s.Qinv[a][2] * v[2];
                tt = Reduce_Vector_To_Cell(tt);
                text = triplet_text(t, Use_Mxmymz_Operators, &R, &G, &tt);
            } else {
                text = triplet_text(t, Use_Mxmymz_Operators);
            }
            if (with_unit) {
                out.line("   #" + i3(p) + ": " + text);
            } else {
                out.item("   #" + i3(p) + ": " + right(text, 35));
                // Triplets are 35 columns wide, so a row takes three of them, 132 columns in all,
                // instead of the four used for operators.
                if (p % 3 == 0) out.line("  ");
            }
        }
    }
}

}  // namespace

// The point-operator number is an index into the database's own lists (hexagonal for
// the BNS families 143 to 194), not into the reference lists of the rotation look-ups,
// which are numbered in another order; and the windowed calculator leaves the module's
// hexagonal flag as it finds it. The list is therefore chosen from the group itself:
// through the flag a hexagonal group would be named from the cubic list (3z as 2y).
std::string Database_Point_Operator_Text(int group, int point_op, int time_reversal, const Vec3& tr, std::size_t length) {
    std::string symbol;
    const bool listed = Database_Allocated && group >= 1 && group <= Magnetic_Group_Count;
    // The flag is consulted when the group cannot be looked up. It affects the result just for a
    // group number outside the range while the database is allocated; without the database the
    // symbol stays empty whatever the flag says.
    bool hex = listed ? Database_Group_Is_Hexagonal(group) : Hexagonal_Reference_Flag;
    // The symbol lists exist only while the database does: read otherwise, a null array.
    if (Database_Allocated && hex && point_op >= 1 && point_op <= 24) symbol = Hex_Point_Op_Symbol(point_op - 1);
    // Operator numbers count from 1 and the arrays from 0, hence the minus one. A number outside
    // the list leaves the symbol empty but still prints the translation.
    if (Database_Allocated && !hex && point_op >= 1 && point_op <= 48) symbol = Point_Op_Symbol(point_op - 1);
    std::string text = "(" + symbol + " | " + Fraction_Text(tr[0]) + "," + Fraction_Text(tr[1]) + "," +
                       Fraction_Text(tr[2]) + ")";
    // Time reversal is marked by a prime after the closing bracket.
    if (time_reversal == -1) text += "'";
    return Cut_Text(text, length);
}

// Lists a group in its standard setting, or in the one given by P and org. Both pointers are
// needed for a new setting; with one of them null the standard listing is written. The kind
// chooses which description has its Wyckoff sites listed.
void write_magnetic_data(int num, std::optional<int> lun, const Mat3* P, const Vec3* org, std::optional<bool> direct,
                         std::optional<std::string_view> kind_in) {
    const auto gp = group_at(num);
    if (!gp) return;
    const auto& g = *gp;
    Listing out;
    out.unit = lun.value_or(6);
    // The layout depends on whether a unit was passed, not on its value: passing 6 explicitly
    // gives one item per line, while omitting it gives packed rows on the same unit.
    const bool with_unit = lun.has_value();
    // Three characters are kept and trailing blanks dropped, so "OG " compares equal to "OG". The
    // comparison is case-sensitive, and for type 4 a kind that is neither BNS nor OG lists no
    // Wyckoff sites.
    std::string kind = kind_in ? std::string(kind_in->substr(0, std::min<std::size_t>(3, kind_in->size()))) : "BNS";
    kind = std::string(trim_right(kind));
    // The other types have no OG triplets, so a request for OG falls back to the common
    // description.
    if (g.Magnetic_Type != 4) kind = "BNS";
    const bool t4 = g.Magnetic_Type == 4;

    Setting s;
    std::string setting_text;
    if (P && org) {
        // P holds the new basis vectors as rows, while Setting wants them as columns.
        Mat3 Pt{};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) Pt[a][b] = (*P)[b][a];
        Mat3 inv{};
        int fail = 0;
        // The inverse is computed for both directions, so a singular P is caught before any part
        // of the listing is written. The message goes to unit 6, whatever unit the listing uses.
        Invert_3x3_Flagged(Pt, inv, fail);
        if (fail != 0) {
            rt::write(6, "(a)", std::string(" => Inversion Matrix Failed in: write_magnetic_data!"));
            return;
        }
        s.on = true;
        if (direct.value_or(true)) {
            s.Q = Pt;
            s.q = *org;
        } else {
            // For the inverse direction, x = Pt * x' + org is solved for x', giving inv as the
            // matrix and -inv * org as the origin. With Pt twice the unit matrix and org =
            // (0.5,0,0), the new origin is (-0.25,0,0).
            s.Q = inv;
            for (int a = 0; a < 3; ++a) s.q[a] = -(inv[a][0] * (*org)[0] + inv[a][1] * (*org)[1] + inv[a][2] * (*org)[2]);
        }
        Invert_3x3_Flagged(s.Q, s.Qinv, fail);
        // Turned back to the row layout of P for the text routine, which takes an integer matrix.
        Mat3i QT{};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) QT[a][b] = static_cast<int>(std::lround(s.Q[b][a]));
        Operator_To_Transformation_Text(QT, s.q, setting_text, 30, true);
        setting_text = std::string(trim_right(setting_text));
    }

    out.line(" ");
    out.line("");
    out.line(" Group Ordering Number (BNS): " + i4(num));
    out.line("         Magnetic Group type: " + i4(g.Magnetic_Type));
    out.line("      Magnetic Group Symbols: " + symbols_text(g, true, false) + symbols_text(g, false, false));

    // In the standard setting, operators and lattice translations are listed for every description
    // the group has, whatever the kind.
    if (!s.on) {
        if (t4) out.line("       OG-BNS transformation: " + transformation_text(g));
        out.line("");
        if (t4) {
            out.line("   ----------------------------------- ");
            out.line("   Belov-Neronova-Smirnova Description ");
            out.line("   ----------------------------------- ");
        } else {
            out.line("   ------------------------- ");
            out.line("   Common BNS-OG Description ");
            out.line("   ------------------------- ");
        }
        out.line("");
        out.line(std::string(t4 ? "   Number of BNS operators: " : "   Number of operators: ") + i3(g.Operator_Count));
        operators(out, g, num, g.BNS_Operators);
        out.line("  ");
        out.line(std::string(t4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ") +
                 i3(g.BNS_Lattice_Count));
        lattice(out, with_unit, g.BNS_Lattice, g.BNS_Lattice_Count);
        if (kind == "BNS")
            sites(out, with_unit, g, false, t4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ", s);
        if (!t4) {
            // Flushes a last row of fewer than three triplets, which would otherwise be lost with
            // the local Listing.
            out.leave_pending();
            return;
        }
        // Closes a BNS row still pending, so that the OG heading starts on a line of its own.
        out.line("  ");
        out.line("");
        out.line("   ------------------------------- ");
        out.line("   Opechowski-Guccione Description ");
        out.line("   ------------------------------- ");
        out.line("");
        out.line("   Number of OG operators: " + i3(g.Operator_Count));
        operators(out, g, num, g.OG_Operators);
        out.line("  ");
        out.line("  Number of OG lattice translations: " + i3(g.OG_Lattice_Count));
        lattice(out, with_unit, g.OG_Lattice, g.OG_Lattice_Count);
        if (kind == "OG") sites(out, with_unit, g, true, "  Number of OG Wyckoff positions: ", s);
        out.line("  ");
        return;
    }

    // In a new setting just the Wyckoff sites are listed, headed by the transformation; operators
    // and lattice translations are left out.
    if (kind == "BNS") {
        out.line("");
        out.line("   ----------------------------------------------------------- ");
        out.line(t4 ? "   Belov-Neronova-Smirnova Description in non-standard setting "
                    : "   Common BNS/OG Description in non-standard setting ");
        out.line("   ----------------------------------------------------------- ");
        out.line("");
        out.line("   The operators are transformed from the standard setting to: " + setting_text);
        sites(out, with_unit, g, false, t4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ", s);
    }
    if (!t4) {
        out.leave_pending();
        return;
    }
    if (kind == "OG") {
        out.line("");
        out.line("   --------------------------------------------------------- ");
        out.line("   Opechowski-Guccione Description in a non-standard setting ");
        out.line("   --------------------------------------------------------- ");
        out.line("");
        out.line("   The operators are transformed from the standard setting to: " + setting_text);
        sites(out, with_unit, g, true, "  Number of OG Wyckoff positions: ", s);
    }
    // Also writes out the last pending row of triplets, so type 4 needs no leave_pending.
    out.line("  ");
}

// Compact listing in the standard setting, one item per line, with each count written ahead of its
// list. Triplets are always in the "(x,y,z;u,v,w)" form, whatever Use_Mxmymz_Operators says. Type
// 4 adds the transformation after the type and the OG blocks at the end.
void Write_Magnetic_Data_Short(int num, int lun) {
    const auto gp = group_at(num);
    if (!gp) return;
    const auto& g = *gp;
    auto w = [lun](const std::string& s) { rt::write(lun, "(a)", s); };
    auto t = [](const std::string& s) { return std::string(trim_right(s)); };
    w("Group Number:" + rt::format("(i5)", num) + " " + t(symbols_text(g, true, true)) + " " + t(symbols_text(g, false, true)));
    w("Group Type:" + rt::format("(i5)", g.Magnetic_Type));
    if (g.Magnetic_Type == 4) w(transformation_text(g));
    auto ops = [&](const std::vector<Magnetic_Database_Operator>& list, const char* label) {
        w(label + i4(g.Operator_Count));
        for (int k = 0; k < g.Operator_Count && k < static_cast<int>(list.size()); ++k) {
            const auto& o = list[static_cast<std::size_t>(k)];
            w(Database_Point_Operator_Text(num, o.Point_Op, o.Time_Reversal, frac(o.Translation, o.Denominator)));
        }
    };
    auto lat = [&](const std::vector<Magnetic_Database_Lattice_Vector>& list, int n, const char* label) {
        w(label + i4(n));
        for (int k = 0; k < n && k < static_cast<int>(list.size()); ++k) {
            std::string text;
            Translation_To_Text(frac(list[static_cast<std::size_t>(k)].Vector, list[static_cast<std::size_t>(k)].Denominator), text, 30);
            w(t(text));
        }
    };
    auto wyck = [&](bool og, const char* label) {
        w(label + i4(g.Wyckoff_Site_Count));
        for (int j = 0; j < g.Wyckoff_Site_Count && j < static_cast<int>(g.Sites.size()); ++j) {
            const auto& site = g.Sites[static_cast<std::size_t>(j)];
            w("Wyckoff site #" + i3(j + 1) + ": " + i4(site.Position_Count) + i4(site.Multiplicity) + std::string(1, site.Letter));
            for (const auto& tr : og ? site.OG : site.BNS) w(triplet_text(tr, false));
        }
    };
    ops(g.BNS_Operators, "# Operators:");
    lat(g.BNS_Lattice, g.BNS_Lattice_Count, "# Lattice vectors:");
    wyck(false, "# Wyckoff sites:");
    if (g.Magnetic_Type == 4) {
        ops(g.OG_Operators, "# Operators (OG) :");
        lat(g.OG_Lattice, g.OG_Lattice_Count, "# Lattice vectors (OG):");
        wyck(true, "# Wyckoff sites (OG):");
    }
}

// Writes the content of the short listing as unformatted records in the same order. A reader must
// follow this order: the type tells whether a transformation and OG blocks are present, and each
// count tells how many records follow.
void Write_Magnetic_Data_Records(int num, int lun) {
    const auto gp = group_at(num);
    if (!gp) return;
    const auto& g = *gp;
    auto rec_int = [lun](int v) {
        rt::RecordWriter r;
        r.put(v);
        rt::write_unformatted(lun, r);
    };
    auto rec_text = [lun](const std::string& s, std::size_t width) {
        rt::RecordWriter r;
        r.put_text(s, width);
        rt::write_unformatted(lun, r);
    };
    rec_int(num);
    rec_int(g.Magnetic_Type);
    rec_text(symbols_text(g, true, false), 34);
    rec_text(symbols_text(g, false, false), 34);
    if (g.Magnetic_Type == 4) {
        std::string t = transformation_text(g);
        // Written at its own trimmed length, so this record varies in size from group to group,
        // unlike the other texts, which have fixed widths.
        rec_text(t, t.size());
    }
    auto ops = [&](const std::vector<Magnetic_Database_Operator>& list) {
        rec_int(g.Operator_Count);
        for (int k = 0; k < g.Operator_Count && k < static_cast<int>(list.size()); ++k) {
            const auto& o = list[static_cast<std::size_t>(k)];
            rec_text(Database_Point_Operator_Text(num, o.Point_Op, o.Time_Reversal, frac(o.Translation, o.Denominator)), 30);
        }
    };
    auto lat = [&](const std::vector<Magnetic_Database_Lattice_Vector>& list, int n) {
        rec_int(n);
        for (int k = 0; k < n && k < static_cast<int>(list.size()); ++k) {
            std::string text;
            Translation_To_Text(frac(list[static_cast<std::size_t>(k)].Vector, list[static_cast<std::size_t>(k)].Denominator), text, 30);
            rec_text(text, 30);
        }
    };
    auto wyck = [&](bool og) {
        rec_int(g.Wyckoff_Site_Count);
        for (int j = 0; j < g.Wyckoff_Site_Count && j < static_cast<int>(g.Sites.size()); ++j) {
            const auto& site = g.Sites[static_cast<std::size_t>(j)];
            // Count, multiplicity and letter share one record, while the values written through
            // rec_int take a record each. The triplets follow as records of 35 characters.
            rt::RecordWriter r;
            r.put(site.Position_Count);
            r.put(site.Multiplicity);
            r.put_text(std::string(1, site.Letter), 1);
            rt::write_unformatted(lun, r);
            for (const auto& tr : og ? site.OG : site.BNS) rec_text(triplet_text(tr, false), 35);
        }
    };
    ops(g.BNS_Operators);
    lat(g.BNS_Lattice, g.BNS_Lattice_Count);
    wyck(false);
    if (g.Magnetic_Type == 4) {
        ops(g.OG_Operators);
        lat(g.OG_Lattice, g.OG_Lattice_Count);
        wyck(true);
    }
}

}  // namespace odx
