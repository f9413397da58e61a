// The listing of a space group, its binary form and symmetry-code labels.
#include "spacegroups/spacegroup_listing.h"

#include <cmath>

#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "spacegroups/symmetry_symbols.h"

namespace odx {

namespace {

// Turns a space-group record into three outputs: a readable listing, a sequence of unformatted
// records, and short labels for a symmetry operator plus cell shift. The binary writer and reader
// form a pair: items carry no tags, so both must go through the same fields in the same order and
// with the same widths. The reader starts from a reset record, checks each count before using it
// to size a list, and rebuilds the orbit letters and multiplicities, which are not stored. The
// label function stands apart and uses no record.
void line(int unit, const std::string& label, const std::string& value) { rt::write(unit, "(a,a)", label, value); }

std::string vector_text(const Vec3& v) {
    return "(" + Fraction_Text(v[0]) + "," + Fraction_Text(v[1]) + "," + Fraction_Text(v[2]) + ")";
}

}  // namespace

// Prints the header fields in every case, then either the full operator list with symbols and
// Wyckoff orbits, or just the reduced operators. The two operator loops rely on the order of
// SymOp: the first NumOps entries are the reduced set. For C2/m, for example, the short form lists
// 2 operators and the full form all 8.
void Write_SpaceGroup_Info(const Space_Group_Type& spg, int unit, bool full) {
    rt::write(unit, "(a)", " ");
    rt::write(unit, "(a)", "        Information on Space Group: ");
    rt::write(unit, "(a)", "        --------------------------- ");
    rt::write(unit, "(a)", " ");
    rt::write(unit, "(a,i4)", " =>   Number of Space group: ", spg.NumSpg);
    line(unit, " =>  Hermann-Mauguin Symbol: ", spg.SPG_Symb);
    line(unit, " =>             Hall Symbol: ", spg.Hall);
    line(unit, " => Generalized Hall Symbol: ", spg.gHall);
    line(unit, " =>    Table Setting Choice: ", spg.Info);
    line(unit, " =>            Setting Type: ", spg.SG_setting);
    line(unit, " =>          Crystal System: ", spg.CrystalSys);
    line(unit, " =>              Laue Class: ", spg.Laue);
    line(unit, " =>             Point Group: ", spg.PG);
    line(unit, " =>         Bravais Lattice: ", spg.Bravais);
    line(unit, " =>          Lattice Symbol: ", spg.SPG_latsy);
    rt::write(unit, "(a,i4)", " =>  Reduced Number of S.O.: ", spg.NumOps);
    rt::write(unit, "(a,i4)", " =>    General multiplicity: ", spg.Multip);
    line(unit, " =>          Centrosymmetry: ", spg.Centre);
    rt::write(unit, "(a,i4)", " =>  Generators (exc. -1&L): ", spg.Num_gen);
    const auto& a = spg.R_Asym_Unit;
    rt::write(unit, "(a,f8.4,a,f8.4)", " =>         Asymmetric unit: ", a[0][0], " <= x <= ", a[0][1]);
    rt::write(unit, "(a,f8.4,a,f8.4)", "                             ", a[1][0], " <= y <= ", a[1][1]);
    rt::write(unit, "(a,f8.4,a,f8.4)", "                             ", a[2][0], " <= z <= ", a[2][1]);
    // Code 1 is acentric and has no inversion centre to report; codes 0 and 2 both have one.
    if (spg.Centred != 1) line(unit, " =>               Centre at: ", vector_text(spg.Centre_coord));
    // Centring vectors appear even in the short listing for lattice letter Z, since that letter
    // does not tell which translations apply.
    if (full || spg.SPG_lat == "Z") {
        rt::write(unit, "(a)", spg.SPG_lat == "Z" ? " => Non-conventional Centring vectors:" : " => Centring vectors:");
        // Bounded by both the count and the vector's length, so a record whose NumLat exceeds its
        // stored translations is not read past the end.
        for (int i = 0; i < spg.NumLat && i < static_cast<int>(spg.Latt_trans.size()); ++i)
            rt::write(unit, "(a,i0,a,a)", " => Latt(", i + 1, "): ", vector_text(spg.Latt_trans[i]));
    }
    if (full) {
        rt::write(unit, "(a)", " ");
        rt::write(unit, "(a)", " => List of all Symmetry Operators and Symmetry Symbols");
        rt::write(unit, "(a)", " ");
        for (int i = 0; i < spg.Multip && i < static_cast<int>(spg.SymOp.size()); ++i) {
            // Falls back to a text generated from the operator when the record has fewer texts
            // than operators.
            std::string text = i < static_cast<int>(spg.SymopSymb.size()) ? spg.SymopSymb[i] : Operator_To_Text(spg.SymOp[i]);
            std::string sym = Symmetry_Symbol(spg.SymOp[i].Rot, spg.SymOp[i].Tr);
            std::string t = text;
            // Pads short texts so that the symbols line up; longer ones are left whole.
            if (t.size() < 30) t.resize(30, ' ');
            rt::write(unit, "(a,i0,a,a,a,a)", " => SYMM(", i + 1, "): ", t, "Symbol: ", sym);
        }
        // On a record built from the settings table, reading the count and the slots fetches the
        // setting's shared data; the const access here copies nothing into the record.
        if (spg.Wyckoff.Num_Orbit > 0) {
            rt::write(unit, "(a)", " ");
            line(unit, " => Special Wyckoff Positions for ", spg.SPG_Symb);
            rt::write(unit, "(a)", " ");
            for (int k = 0; k < spg.Wyckoff.Num_Orbit; ++k) {
                const auto& o = spg.Wyckoff.Orbit[k];
                rt::write(unit, "(i6,tr1,a,tr3,a)", o.Multp, o.Site, o.Str_Orig);
                std::string rest;
                // Starts at 1 because the representative is already on the line above; an orbit
                // with a single text therefore gets no second line.
                for (int j = 1; j < o.Norb; ++j) {
                    rest += o.Str_Orbit[j];
                    rest += "   ";
                }
                if (!rest.empty()) rt::write(unit, "(tr12,a)", rest);
            }
        }
    } else {
        rt::write(unit, "(a)", " ");
        rt::write(unit, "(a)", " => List of S.O. without inversion and lattice centring translations");
        rt::write(unit, "(a)", " ");
        for (int i = 0; i < spg.NumOps && i < static_cast<int>(spg.SymOp.size()); ++i) {
            std::string text = i < static_cast<int>(spg.SymopSymb.size()) ? spg.SymopSymb[i] : Operator_To_Text(spg.SymOp[i]);
            rt::write(unit, "(a,i0,a,a)", " => SYMM(", i + 1, "): ", text);
        }
    }
    rt::write(unit, "(a)", " ");
}

// ------------------------------------------------------------ binary form
void Write_SpaceGroup_Binary(const Space_Group_Type& spg, int unit) {
    // Packs all items of one call into a single record, so each call here must be matched by one
    // read of the same size.
    auto put = [&](auto&&... items) {
        rt::RecordWriter w;
        (w.put(items), ...);
        rt::write_unformatted(unit, w);
    };
    auto text = [&](const std::string& s, std::size_t width) {
        rt::RecordWriter w;
        w.put_text(s, width);
        rt::write_unformatted(unit, w);
    };
    put(spg.NumSpg);
    text(spg.SPG_Symb, 20);
    text(spg.Hall, 16);
    text(spg.CrystalSys, 12);
    text(spg.Laue, 5);
    text(spg.PG, 5);
    text(spg.Info, 5);
    text(spg.SG_setting, 90);
    put(spg.Hexa ? -1 : 0);  // a logical of the file: -1 true, 0 false
    text(spg.SPG_lat, 1);
    text(spg.SPG_latsy, 2);
    put(spg.NumLat);
    {
        rt::RecordWriter w;
        // Missing translations go out as zeros, which keeps the record at exactly NumLat vectors,
        // the length the reader derives from the count.
        for (int i = 0; i < spg.NumLat; ++i) w.put(i < static_cast<int>(spg.Latt_trans.size()) ? spg.Latt_trans[i] : Vec3{});
        rt::write_unformatted(unit, w);
    }
    text(spg.Bravais, 51);
    text(spg.Centre, 80);
    put(spg.Centred);
    put(spg.Centre_coord);
    put(spg.NumOps);
    put(spg.Multip);
    put(spg.Num_gen);
    // Each operator takes two records, rotation with translation and then its text; absent entries
    // are written as defaults so that Multip pairs always follow the count.
    for (int i = 0; i < spg.Multip; ++i) {
        const Symmetry_Operator_Type op = i < static_cast<int>(spg.SymOp.size()) ? spg.SymOp[i] : Symmetry_Operator_Type{};
        rt::RecordWriter w;
        for (int j = 0; j < 3; ++j)  // column by column
            for (int k = 0; k < 3; ++k) w.put(op.Rot[k][j]);
        w.put(op.Tr);
        rt::write_unformatted(unit, w);
        text(i < static_cast<int>(spg.SymopSymb.size()) ? spg.SymopSymb[i] : std::string(), 50);
    }
    {
        rt::RecordWriter w;
        // All three minima come first, then the three maxima, unlike the [axis][min, max] layout
        // in memory.
        for (int i = 0; i < 3; ++i) w.put(spg.R_Asym_Unit[i][0]);
        for (int i = 0; i < 3; ++i) w.put(spg.R_Asym_Unit[i][1]);
        rt::write_unformatted(unit, w);
    }
    // The cast matters: Num_Orbit is a class that may refer to shared data, and the file needs the
    // plain integer.
    put(static_cast<int>(spg.Wyckoff.Num_Orbit));
    for (int k = 0; k < spg.Wyckoff.Num_Orbit; ++k) {
        const auto& o = spg.Wyckoff.Orbit[k];
        // Site and Multp are left out; the reader derives them from the orbit's index, Norb and
        // NumLat.
        put(o.Norb);
        text(o.Str_Orig, 40);
        for (int j = 0; j < o.Norb; ++j) text(j < static_cast<int>(o.Str_Orbit.size()) ? o.Str_Orbit[j] : std::string(), 40);
    }
}

void Write_SpaceGroup_Binary(int unit, const Space_Group_Type& spg) { Write_SpaceGroup_Binary(spg, unit); }

// Any failure sets `ok` to false and leaves `spg` partly filled, so callers must test `ok` before
// using the record.
void Read_SpaceGroup_Binary(int unit, Space_Group_Type& spg, bool& ok) {
    Init_SpaceGroup(spg);
    ok = true;
    // A record of a sequential unit, or the item's size in bytes of a stream unit.
    bool stream = false;
    // Once `ok` is false this returns at once, so the calls below can run in a straight line and
    // only the counts need a test of their own.
    auto record = [&](rt::RecordReader& r, std::size_t size) {
        if (!ok) return false;
        r = rt::RecordReader{};
        if (!stream) {
            const rt::IoResult res = rt::read_unformatted(unit, r);
            if (res.ok()) return true;
            // Only a unit error whose message mentions a stream leads to the second way of
            // reading; end of file or any other error ends the read.
            if (res.iostat != rt::iostat_unit_error || res.message.find("stream") == std::string::npos) {
                ok = false;
                return false;
            }
            // Kept for the rest of the call, so later items go directly to the stream read.
            stream = true;
        }
        // A stream has no record boundaries, so `size` alone decides where the next item begins; a
        // wrong size would shift everything after it.
        r.bytes.resize(size);
        if (!rt::read_stream(unit, r.bytes.data(), size).ok()) ok = false;
        return ok;
    };
    auto get = [&](auto& x) {
        rt::RecordReader r;
        if (!record(r, sizeof(x))) return;
        r.get(x);
        // Catches a record that is shorter than the item expected from it.
        if (r.overrun) ok = false;
    };
    auto text = [&](std::string& s, std::size_t width) {
        rt::RecordReader r;
        if (!record(r, width)) return;
        r.get_text(s, width);
        if (r.overrun) ok = false;
    };
    get(spg.NumSpg);
    text(spg.SPG_Symb, 20);
    text(spg.Hall, 16);
    text(spg.CrystalSys, 12);
    text(spg.Laue, 5);
    text(spg.PG, 5);
    text(spg.Info, 5);
    text(spg.SG_setting, 90);
    int hexa = 0;
    get(hexa);
    // Accepts any non-zero value as true; the writer stores -1.
    spg.Hexa = hexa != 0;
    text(spg.SPG_lat, 1);
    text(spg.SPG_latsy, 2);
    get(spg.NumLat);
    // The count must be tested before it sizes the next record and the vector.
    if (!ok || spg.NumLat < 0 || spg.NumLat > 64) {
        ok = false;
        return;
    }
    {
        rt::RecordReader r;
        if (!record(r, static_cast<std::size_t>(spg.NumLat) * sizeof(Vec3))) return;
        spg.Latt_trans.assign(spg.NumLat, Vec3{});
        for (auto& v : spg.Latt_trans) r.get(v);
        if (r.overrun) ok = false;
    }
    text(spg.Bravais, 51);
    text(spg.Centre, 80);
    get(spg.Centred);
    get(spg.Centre_coord);
    get(spg.NumOps);
    get(spg.Multip);
    get(spg.Num_gen);
    // 192 is the largest order that Group_From_Operators accepts, and the limit bounds the lists
    // allocated next.
    if (!ok || spg.Multip < 0 || spg.Multip > 192) {
        ok = false;
        return;
    }
    spg.SymOp.assign(spg.Multip, Symmetry_Operator_Type{});
    // Gives the record its own strings, so that the loop can read straight into each entry.
    spg.SymopSymb.assign(spg.Multip, std::string());
    for (int i = 0; i < spg.Multip && ok; ++i) {
        rt::RecordReader r;
        if (!record(r, 9 * sizeof(int) + sizeof(Vec3))) return;
        // The outer index is the column, as in the writer; swapping the loops would transpose each
        // rotation.
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.get(spg.SymOp[i].Rot[k][j]);
        r.get(spg.SymOp[i].Tr);
        if (r.overrun) ok = false;
        text(spg.SymopSymb[i], 50);
    }
    {
        rt::RecordReader r;
        if (!record(r, 6 * sizeof(float))) return;
        for (int i = 0; i < 3; ++i) r.get(spg.R_Asym_Unit[i][0]);
        for (int i = 0; i < 3; ++i) r.get(spg.R_Asym_Unit[i][1]);
        if (r.overrun) ok = false;
    }
    // Read through a plain int because `get` takes the byte count from the variable's type, and
    // the counter class is larger than the stored integer.
    int norbit = spg.Wyckoff.Num_Orbit;
    get(norbit);
    spg.Wyckoff.Num_Orbit = norbit;
    // The slots are indexed without a bounds check, so the count must not exceed 26.
    if (!ok || spg.Wyckoff.Num_Orbit < 0 || spg.Wyckoff.Num_Orbit > Max_Wyckoff_Orbits) {
        ok = false;
        return;
    }
    for (int k = 0; k < spg.Wyckoff.Num_Orbit && ok; ++k) {
        auto& o = spg.Wyckoff.Orbit[k];
        get(o.Norb);
        if (!ok || o.Norb < 0 || o.Norb > 192) {
            ok = false;
            return;
        }
        text(o.Str_Orig, 40);
        o.Str_Orbit.assign(o.Norb, std::string());
        for (auto& s : o.Str_Orbit) text(s, 40);
        // Index 0 gives "a" and index 25 gives "z"; the limit on the orbit count keeps the letter
        // in that range.
        o.Site = std::string(1, static_cast<char>('a' + k));
        // With 4 texts and 2 centring translations the multiplicity is 8; a translation count of 0
        // is treated as 1.
        o.Multp = o.Norb * std::max(spg.NumLat, 1);
    }
}

// ------------------------------------------------------------ code labels
void Symmetry_Code_Label(int n, const Vec3& t, std::string& text, std::size_t length) {
    text.clear();
    if (n <= 0) return;
    text = "_" + std::to_string(n);
    bool zero = true;
    for (float v : t)
        if (std::nearbyint(v) != 0.0f) zero = false;
    if (!zero) {
        text += ".";
        for (float v : t) {
            long k = std::lround(v) + 5;
            // One character per axis covers shifts from -5 to 4; a shift of 5 would need two
            // digits and becomes "*".
            text += (k >= 0 && k <= 9) ? static_cast<char>('0' + k) : '*';
        }
    } else if (text == "_1") {
        text.clear();
    }
    // A length of 0 means no limit; otherwise the end is cut, so "_12.655" at length 5 becomes
    // "_12.6".
    if (length > 0 && text.size() > length) text.resize(length);
}

}  // namespace odx
