// Pattern blocks of a phase in the control file: profile or integrated-intensity lines,
// second-wavelength and shape lines, peak shifts, size and strain models, TLS and
// special reflections; then propagation vectors, chiral fractions and soft constraints.
#include <algorithm>
#include <cmath>
#include <map>

#include "control_file/read_control_file.h"
#include "control_file/write_pcr_lines.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace korvane::pcr_write {

namespace {

// Bundles what the line writers need for one phase in one pattern, so they all take a single
// argument. The members r, pp, s and q are references: a Block copies no record and must not
// outlive what it points to. Both phase and pattern count from 1, so a use as a vector index
// subtracts 1.
struct Block {
    int phase, pattern;
    const Phase_Record& r;
    const Phase_Pattern_Record& pp;
    const Phase_Pattern_Slots& s;
    const Pattern_Record& q;
};

// A header line, then the values and codes of consecutive slots.
struct Table_Line {
    const char* header;
    // Slots are numbered from 1, while the Value and Code vectors behind them start at 0. The cell
    // codes in slots 6 to 11 are therefore taken as begin() + 5 up to begin() + 11.
    int first;
    int count;
};

// Slot_Range_Lines takes the last slot itself, not one past it, hence the - 1. An entry with first
// 64 and count 6 writes slots 64 to 69. The count has to agree with the column names in the
// header, since nothing here compares the two.
void table(const Block& b, const std::vector<Table_Line>& lines, const char* vf, const char* cf) {
    for (const Table_Line& t : lines) {
        Line(t.header);
        Slot_Range_Lines(b.s, t.first, t.first + t.count - 1, vf, cf);
    }
}

// The cell and its information text; in the editor's file a blank text leaves the line
// ending after gamma (3X writes nothing when no character follows).
template <class Cell>
void cell_line(const Cell& cell, const std::string& info) {
    // The text is trimmed before the test, so one made up of blanks alone counts as empty, too.
    if (Editor_Reading_Rules && Trim(info).empty())
        Fmt("(6F11.6)", cell);
    else
        Fmt("(6F11.6,3X,a)", cell, Trim(info));
}

// Writes one of two layouts. A nonzero N_Domains gives one scale factor followed by the domain
// fractions; zero gives up to 24 separate scale factors. Both draw on the same slots, so slot 2 is
// the first domain fraction in one layout and Sc2 in the other.
void scale_lines_integrated(const Block& b) {
    const Phase_Record& r = b.r;
    Fmt("(a,i3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", b.pattern);
    // Slots of the scale and of the fractions of domains 1 to 23.
    static const std::vector<int> fraction_slots = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                                    27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    const int n = r.N_Domains;
    if (n != 0) {
        Line("!  Scale Factor + Domain Fractions ");
        // A count outside 1 to Max_Domains ends the function here, after the heading and before
        // any value. It also keeps the vector size and the indexes into fraction_slots within
        // range.
        if (n < 1 || n > Max_Domains) return;
        std::vector<float> f(static_cast<std::size_t>(n), 0.0f);
        float sum = 0.0f;
        // The loop stops before n because only n - 1 fractions have a slot. Fraction 1 sits in
        // slot 2, fraction 5 in slot 12 and fraction 6 in slot 20, so the slot has to come from
        // the list and cannot be computed from d.
        for (int d = 1; d < n; ++d) {
            f[static_cast<std::size_t>(d - 1)] = Value(b.s, fraction_slots[static_cast<std::size_t>(d - 1)]);
            sum += f[static_cast<std::size_t>(d - 1)];
        }
        // The last fraction is whatever the others leave of 1. With n = 3 and stored fractions 0.5
        // and 0.3 it becomes 0.2; with n = 1 the loop above does not run and it is 1. It is not
        // clamped, so stored fractions adding up to more than 1 make it negative.
        f[static_cast<std::size_t>(n - 1)] = 1.0f - sum;
        // Writes a heading, a value line and a code line for fractions d1 to d2. The first group
        // also carries the scale factor from slot 1 in front. One digit is enough for its domain
        // numbers because it ends at domain 6 at the latest.
        auto group = [&](int d1, int d2, bool first) {
            std::string head = first ? "!    Scale   " : "!";
            for (int d = d1; d <= d2; ++d)
                head += first ? rt::format("(a,i1)", "        Dom", d) : rt::format("(a,i2)", "       Dom", d);
            Line(Trim(head));
            std::string v = " ", c = " ";
            if (first) {
                v += rt::format("(G12.4)", Value(b.s, 1));
                c += rt::format("(F12.2)", Code(b.s, 1));
            }
            for (int d = d1; d <= d2; ++d) {
                v += rt::format("(F12.6)", f[static_cast<std::size_t>(d - 1)]);
                // The last fraction is derived and has no slot, hence no code: the code line of
                // the last group has one column fewer than its value line.
                if (d < n) c += rt::format("(F12.2)", Code(b.s, fraction_slots[static_cast<std::size_t>(d - 1)]));
            }
            // The editor's group from fraction 18 always carries the six codes of fractions
            // 18 to 23, the reader's last line of six.
            if (Editor_Reading_Rules && d1 == 18)
                for (int d = n; d <= 23; ++d) c += rt::format("(F12.2)", Code(b.s, fraction_slots[static_cast<std::size_t>(d - 1)]));
            Line(v);
            Line(c);
        };
        // Up to six fractions fit beside the scale factor, since the sixth is then the derived one
        // and at most five are stored.
        if (n <= 6) {
            group(1, n, true);
        } else {
            // Middle groups of six; the last one takes the rest (two to seven fractions),
            // so that the groups match the reader's lines of six values.
            group(1, 5, true);
            int d = 6;
            // Traced for n = 19: groups 1-5, 6-11, 12-17 and 18-19. For n = 18 the loop stops one
            // step earlier, because 18 - 12 + 1 is 7, and the last group is 12-18: six stored
            // fractions and the derived one. Testing against 6 instead would leave a group holding
            // nothing but the derived fraction.
            for (; n - d + 1 > 7; d += 6) group(d, d + 5, false);
            group(d, n, false);
        }
        return;
    }
    Line("!  Scale Factors ");
    // A count of 0 writes the six scale factors alone, with no count column. Any other count is
    // printed after them and decides how many further groups follow.
    const int nsf = b.pp.Num_ScaleFact;
    if (nsf == 0) {
        Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
        Slot_Lines(b.s, {1, 2, 3, 4, 5, 12}, "(6G12.4)", "(6F12.2)");
        return;
    }
    Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
    std::vector<float> v;
    // The sixth scale factor is in slot 12 because slots 6 to 11 belong to the cell parameters,
    // whose codes integrated_lines writes.
    for (int slot : {1, 2, 3, 4, 5, 12}) v.push_back(Value(b.s, slot));
    Fmt("(6G12.4,I6)", v, nsf);
    std::vector<float> c;
    for (int slot : {1, 2, 3, 4, 5, 12}) c.push_back(Code(b.s, slot));
    Fmt("(6F12.2)", c);
    // Further scale factors come in whole groups of six, however many of them are counted. With
    // nsf = 14 this group and the next are written, up to Sc18, and the third is left out.
    if (nsf >= 7) {
        Line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
        Slot_Range_Lines(b.s, 20, 25, "(6G12.4)", "(6F12.2)");
    }
    if (nsf >= 13) {
        Line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
        Slot_Range_Lines(b.s, 26, 31, "(6G12.4)", "(6F12.2)");
    }
    if (nsf >= 19) {
        Line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
        // Slot 35 is passed over here: integrated_lines writes it under x-Lambda/2.
        Slot_Lines(b.s, {32, 33, 34, 36, 37, 38}, "(6G12.4)", "(6F12.2)");
    }
}

// Writes the block of a pattern that goes by integrated intensities: scale factors or domain
// fractions, extinction, cell, then the line starting with slot 35. Write_Phase_Patterns picks
// this or profile_lines, never both, and the lines common to both kinds follow there.
void integrated_lines(const Block& b) {
    scale_lines_integrated(b);
    Line("!  Extinction Parameters ");
    Line("! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model");
    // Indexes 12 to 18 are slots 13 to 19, the seven extinction parameters. Both vectors must hold
    // at least 19 elements, as the iterators are not checked.
    std::vector<float> v(b.s.Value.begin() + 12, b.s.Value.begin() + 19);
    Fmt("(7G11.4,I4)", v, b.r.Ext_Model);
    Fmt("(7F11.2)", std::vector<float>(b.s.Code.begin() + 12, b.s.Code.begin() + 19));
    Line("!     a          b         c        alpha      beta       gamma      #Cell Info");
    cell_line(b.pp.Phase_Pattern_Cell, b.r.Cell_Info_Text);
    // The cell values come from Phase_Pattern_Cell, but their refinement codes come from slots 6
    // to 11, so a change to the cell has to keep both in step.
    Fmt("(6F11.5)", std::vector<float>(b.s.Code.begin() + 5, b.s.Code.begin() + 11));
    Line("! x-Lambda/2  +          Not yet used parameters");
    Slot_Range_Lines(b.s, 35, 39, "(5F12.5)", "(5F12.2)");
}

// Str1..Str3 and the Lorentzian size share slots with other models.
bool strain_shown(const Phase_Record& r) { return r.Str == 0 || r.Str == 3 || (r.Str == 1 && r.Strain_Model == 0); }
// False for the models that keep their own coefficients from slot 51 on: the selective broadening
// of models -9 to -2 and the tables from 15 up. For those, slot 51 is not a Lorentzian size, and
// profile_lines prints 0 in that column.
bool lorentz_size_shown(const Phase_Record& r) { return !(r.Size_Model >= 15 || (r.Size_Model >= -9 && r.Size_Model <= -2)); }

// Writes the block of a pattern fitted by profile. The order is fixed: scale and strain, widths
// and size, cell, preferred orientation with asymmetry or alpha and beta, then the optional phase
// shifts and orientation axes. Uni equal to 1 selects the time-of-flight layout, which gives other
// meanings and formats to many of the same slots.
void profile_lines(const Block& b) {
    const Phase_Record& r = b.r;
    const bool tof = b.q.Uni == 1;
    const int npr = b.pp.Npr;
    Fmt("(a,i3)", "!-------> Profile Parameters for Pattern #", b.pattern);
    const bool st = strain_shown(r);
    // The order of the columns is not the order of the slots: 1, 17, 2, then 18 to 20. With Str =
    // 1 and Strain_Model = 3, slot 18 holds S_400, so zeros are printed here and size_strain_lines
    // writes the real coefficients later. The zeros keep the number of columns constant.
    const std::vector<float> v = {Value(b.s, 1), Value(b.s, 17), Value(b.s, 2), st ? Value(b.s, 18) : 0.0f,
                                  st ? Value(b.s, 19) : 0.0f, st ? Value(b.s, 20) : 0.0f};
    const std::vector<float> c = {Code(b.s, 1), Code(b.s, 17), Code(b.s, 2), st ? Code(b.s, 18) : 0.0f,
                                  st ? Code(b.s, 19) : 0.0f, st ? Code(b.s, 20) : 0.0f};
    if (!tof) {
        Line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
        Fmt("(G12.5,5F10.5,I8)", v, r.Strain_Model);
        Fmt("(F12.5,5F10.3)", c);
    } else {
        Line("!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model");
        Fmt("(G12.5,5F9.4,I8)", v, r.Strain_Model);
        Fmt("(F12.5,5F9.2)", c);
    }
    const bool ls = lorentz_size_shown(r);
    std::vector<float> w, wc;
    for (int slot : {3, 4, 5, 15, 16, 34}) {
        w.push_back(Value(b.s, slot));
        wc.push_back(Code(b.s, slot));
    }
    // Slot 51 is added apart from the others because it may belong to a size model. With
    // Size_Model 15 it holds Y00, which must not appear as a Lorentzian size; a 0 fills the
    // column, and the value itself follows in the size table.
    w.push_back(ls ? Value(b.s, 51) : 0.0f);
    wc.push_back(ls ? Code(b.s, 51) : 0.0f);
    if (!tof) {
        Line(npr == 11 ? "!       Ul        Vl         Wl          Xl         Y        GauSiz    LorSiz Size-Model"
                       : "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
        Fmt("(7F11.6,I5)", w, r.Size_Model);
        Fmt("(7F11.3)", wc);
        if (npr == 11 && std::abs(b.pp.Irf) != 4) {
            Line("!       Ur        Vr         Wr        Etar0       Xr   ");
            // Slots 46 to 50 hold this second set of width terms here, but Gam-2 to LSiz in the
            // time-of-flight layout below.
            Slot_Range_Lines(b.s, 46, 50, "(5F11.6)", "(5F11.2)");
        }
    } else {
        const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(b.pattern - 1)];
        const bool instrument = b.q.Res != 0;
        Line("!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model");
        // The notes on instrumental values begin with an exclamation mark, as the headings do, and
        // carry sums for information only. If Sig1_i is 100 and slot 4 holds 2.5, the note shows
        // 102.5 while the value line below keeps 2.5. Writing the sum into the value line would
        // add the instrumental part again on each pass through the file.
        if (instrument && res.Res_SigGam_Table)
            Line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
        else if (instrument)
            Fmt("(a,F10.3,2F11.3,a)", "!", res.Sig2_i + Value(b.s, 3), res.Sig1_i + Value(b.s, 4), res.Sig0_i + Value(b.s, 5),
                " <- Instr. par. + shifts. Only shifts are refined");
        Fmt("(7F11.3,I4)", w, r.Size_Model);
        Fmt("(7F11.2)", wc);
        Line("!    Gam-2     Gam-1     Gam-0     LStr       LSiz  ");
        if (instrument && res.Res_SigGam_Table)
            Line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
        else if (instrument)
            Fmt("(a,F9.3,2F10.3,a)", "!", res.Gamma2_i + Value(b.s, 46), res.Gamma1_i + Value(b.s, 47),
                res.Gamma0_i + Value(b.s, 48), " <- Instr. par. + shifts. Only shifts are refined");
        Slot_Range_Lines(b.s, 46, 50, "(5F10.3)", "(5F10.2)");
    }
    Line("!     a          b         c        alpha      beta       gamma      #Cell Info");
    cell_line(b.pp.Phase_Pattern_Cell, r.Cell_Info_Text);
    Fmt("(6F11.5)", std::vector<float>(b.s.Code.begin() + 5, b.s.Code.begin() + 11));
    if (!tof) {
        if (npr == 7) {
            // Only Npr 7 has S_L and D_L, slots 41 and 42, on this line. For Npr 4 and from 8 up,
            // Write_Phase_Patterns writes the same two slots on a line of their own, so no shape
            // gets them twice.
            Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
            Slot_Lines(b.s, {12, 13, 14, 35, 36, 37, 41, 42}, "(8F9.5)", "(8F9.2)");
        } else {
            Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
            Slot_Lines(b.s, {12, 13, 14, 35, 36, 37}, "(6F9.5)", "(6F9.2)");
        }
    } else {
        const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(b.pattern - 1)];
        const bool instrument = b.q.Res != 0;
        // Npr 13 changes just the name of the last column; the value is slot 37 either way.
        Line(npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                       : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
        if (instrument && res.Res_AlfBet_Table)
            Line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
        else if (instrument)
            Fmt("(a,4F12.6,a)", "!  Instr. par. + shifts:", res.Alpha0_i + Value(b.s, 14), res.Beta0_i + Value(b.s, 35),
                res.Alpha1_i + Value(b.s, 36), res.Beta1_i + Value(b.s, 37), " <- Only shifts are refined");
        Slot_Lines(b.s, {12, 13, 14, 35, 36, 37}, "(6F12.6)", "(6F12.2)");
        // Npr 10 needs a second set of four coefficients, slots 60 to 63, after the common six.
        // Its note with the instrumental sums depends on Res alone and does not look at
        // Res_AlfBet_Table.
        if (npr == 10) {
            Line("!     alph0t      beta0t      alph1t      beta1t");
            if (instrument)
                Fmt("(a,4F12.6,a)", "!  Instr. par. + shifts:", res.Alpha0t_i + Value(b.s, 60), res.Beta0t_i + Value(b.s, 61),
                    res.Alpha1t_i + Value(b.s, 62), res.Beta1t_i + Value(b.s, 63), " <- Only shifts are refined");
            Slot_Range_Lines(b.s, 60, 63, "(4F12.6)", "(4F12.2)");
        }
    }
    if (b.pp.Ph_Shift != 0) {
        Line("!      Zero_ph      SyCos_ph      SySin_ph ");
        Slot_Range_Lines(b.s, 95, 97, "(3F14.6)", "(3F14.6)");
    }
    const int nor = b.q.Nor;
    // Below 2 there are no axis lines at all. From 2 up the heading and the rows are written, and
    // a value above 3 gets them without a count line.
    if (nor >= 2) {
        // Only the two multi-axial models have a count line.
        if (nor == 2) {
            Line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
            Fmt("(I6)", b.pp.naxes);
        } else if (nor == 3) {
            Line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
            Fmt("(2I6)", b.pp.naxes, b.pp.N_Int_steps);
        }
        Line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
        for (int i = 1; i <= std::clamp(b.pp.naxes, 0, Max_Orientation_Axes); ++i) {  // naxes past Max_Orientation_Axes would read past the axes table
            const auto& ax = b.pp.Orientation_Axes[static_cast<std::size_t>(i - 1)];
            // Each axis owns two neighbouring slots, the March coefficient and then the fraction:
            // axis 1 uses 85 and 86, axis 2 uses 87 and 88. Value and code alternate on the row,
            // unlike the separate code lines elsewhere.
            Fmt("(3F6.2,F12.4,F9.3,F12.4,F9.3)", ax[0], ax[1], ax[2], Value(b.s, 83 + 2 * i), Code(b.s, 83 + 2 * i),
                Value(b.s, 84 + 2 * i), Code(b.s, 84 + 2 * i));
        }
    }
}

// Maps ModS to the lines of its shift model, built once on the first call. D2 terms always start
// at slot 64 and D4 terms at slot 70, however few D2 terms a symmetry has; model 113 uses slot 64
// and then 70 and 71, leaving 65 to 69 out. A changed entry must keep these starting slots.
const std::map<int, std::vector<Table_Line>>& shift_tables() {
    static const std::map<int, std::vector<Table_Line>> t = [] {
        std::map<int, std::vector<Table_Line>> m;
        m[101] = {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 64, 6},
                  {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
                  {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 75, 5},
                  {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 80, 5}};
        m[102] = {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 64, 4},
                  {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
                  {"!   D4_022      D4_121      D4_301      D4_103", 75, 4}};
        // The one negative key. shift_lines searches this map before its branch for negative
        // values, which would otherwise take -102 as a count of 102 shift conditions.
        m[-102] = {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 64, 4},
                   {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
                   {"!   D4_022      D4_112      D4_310      D4_130", 75, 4}};
        m[103] = {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 64, 3},
                  {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 70, 6}};
        m[104] = {{"!   D2_200      D2_002     (Laue:4/m)", 64, 2}, {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}};
        m[105] = {{"!   D2_200      D2_002     (Laue:4/mmm) ", 64, 2}, {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}};
        m[106] = {{"!   D2_200      D2_002     (Laue:-3 R)  ", 64, 2}, {"!   D4_400      D4_004      D4_112      D4_211", 70, 4}};
        m[107] = {{"!   D2_200      D2_002     (Laue:-3m R)", 64, 2}, {"!   D4_400      D4_004      D4_112      D4_211", 70, 4}};
        m[108] = {{"!   D2_200      D2_002     (Laue:-3 H)", 64, 2}, {"!   D4_400      D4_004      D4_112", 70, 3}};
        m[109] = {{"!   D2_200      D2_002     (Laue:-3m1)", 64, 2}, {"!   D4_400      D4_004      D4_112", 70, 3}};
        m[110] = {{"!   D2_200      D2_002     (Laue:-31m)", 64, 2}, {"!   D4_400      D4_004      D4_112", 70, 3}};
        m[111] = {{"!   D2_200      D2_002     (Laue:6/m)", 64, 2}, {"!   D4_400      D4_004      D4_112", 70, 3}};
        m[112] = {{"!   D2_200      D2_002     (Laue:6/mmm)", 64, 2}, {"!   D4_400      D4_004      D4_112", 70, 3}};
        m[113] = {{"!   D2_200     (Laue: m3)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}};
        m[114] = {{"!   D2_200     (Laue: m3m)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}};
        return m;
    }();
    return t;
}

// Writes the three shift parameters with ModS, then what ModS calls for: an axis for 1 or -1, a
// table for a listed model, or a list of conditions for other values from -2 down. ModS 0, or a
// positive value without a table, adds nothing.
void shift_lines(const Block& b) {
    const Phase_Record& r = b.r;
    if (r.Sol != 1) return;  // the reader takes shift lines for Sol = 1 only
    Line("!   Shift1    Shift2    Shift3    ModS");
    // The slash in the format starts a new line, so the three values and ModS stand on the first
    // and the three codes on the second.
    Fmt("(3F10.5,i8/3F10.2)", Value(b.s, 38), Value(b.s, 39), Value(b.s, 40), r.ModS, Code(b.s, 38), Code(b.s, 39),
        Code(b.s, 40));
    const int m = r.ModS;
    if (m == 1 || m == -1) {
        Fmt("(3F8.4,12X,a)", r.Shift_Axis, " Shift-cos(1) or Shift-sin(-1) axis");
    } else if (const auto it = shift_tables().find(m); it != shift_tables().end()) {
        table(b, it->second, "(6F12.5)", "(6F12.2)");
    } else if (m <= -2) {
        // A negative ModS is a count with its sign turned: -3 writes three conditions, with their
        // parameters in slots 64 to 66. Value and code share the row with the five integers.
        Line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
        for (int i = 1; i <= std::min(-m, Max_Shift_Conditions); ++i)  // a count past Max_Shift_Conditions would read past the shift conditions
            Fmt("(13X,5I7,F12.5,F10.3)", r.Shift_Conditions[static_cast<std::size_t>(i - 1)], Value(b.s, 63 + i),
                Code(b.s, 63 + i));
    }
}

// Coefficient lines of the harmonic size models, found by the absolute value of Size_Model. The
// first line starts at slot 51; a second one goes on at 57, right after six columns.
const std::map<int, std::vector<Table_Line>>& size_tables() {
    static const std::map<int, std::vector<Table_Line>> t = {
        {15, {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 51, 6}, {"!   Y42-       Y44+        Y44-", 57, 3}}},
        {16, {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 51, 6}, {"!   Y66+ ", 57, 1}}},
        {17, {{"!   K00        K41         K61        K62         K81 ", 51, 5}}},
        {18, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 51, 6}}},
        {19, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 51, 6}}},
        {20, {{"!   Y00        Y20         Y40        Y43+        Y43- ", 51, 5}}},
        {21, {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 51, 6}, {"!   Y64+       Y64-+ ", 57, 2}}},
        {22, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 51, 6}}}};
    return t;
}

// The two sets of lines one strain model can have. size_strain_lines takes harmonic for Str 4 and
// quartic for Str 1 and -1. Both start at slot 18, so a phase holds only one of them at a time.
struct Strain_Table {
    std::vector<Table_Line> quartic, harmonic;
};

// Maps Strain_Model to its lines. A later line starts where the one before it ended: five columns
// from slot 18 are followed by slot 23, four by slot 22. Adding or dropping a column therefore
// means moving the start of the next line as well.
const std::map<int, Strain_Table>& strain_tables() {
    static const std::map<int, Strain_Table> t = [] {
        std::map<int, Strain_Table> m;
        m[-2] = {{{"!       S_400         S_040         S_004         S_220         S_202", 18, 5},
                  {"!       S_022         S_112         S_310         S_130", 23, 4}},
                 {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 18, 5},
                  {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 23, 4}}};
        m[1] = {{{"!   S_400         S_040         S_004         S_220         S_202", 18, 5},
                 {"!   S_022         S_211         S_121         S_112         S_310", 23, 5},
                 {"!   S_301         S_130         S_103         S_013         S_031", 28, 5}},
                {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 18, 5},
                 {"!     Y22-                                                         (Strain)", 23, 1}}};
        m[2] = {{{"!   S_400         S_040         S_004         S_220         S_202", 18, 5},
                 {"!       S_022         S_121         S_301         S_103", 23, 4}},
                {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 18, 5},
                 {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 23, 4}}};
        m[3] = {{{"!      S_400        S_040        S_004        S_220        S_202        S_022", 18, 6}},
                {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 18, 6}}};
        m[4] = {{{"!       S_400         S_004         S_220         S_202", 18, 4}},
                {{"!       Y00           Y20           Y40           Y44+  (Strain)", 18, 4},
                 {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 22, 4}}};
        m[5] = {{{"!       S_400         S_004         S_220         S_202", 18, 4}},
                {{"!       Y00           Y20           Y40           Y44+   (Strain)", 18, 4},
                 {"!       Y60           Y64+                               (Strain)", 22, 2}}};
        m[6] = {{{"!       S_400         S_004         S_112         S_211", 18, 4}},
                {{"!       Y00           Y20           Y40           Y43+   (Strain)", 18, 4},
                 {"!       Y43-                                             (Strain)", 22, 1}}};
        m[7] = {{{"!       S_400         S_004         S_112         S_211", 18, 4}},
                {{"!       Y00           Y20           Y40           Y43-  (Strain)", 18, 4},
                 {"!       Y60           Y63-          Y66+                (Strain)", 22, 3}}};
        // Models 8 to 12 have the same three quartic terms and differ in the harmonic ones, except
        // that 9 and 10 share those too. An edit to s3 or y9 thus reaches several models at once.
        const Table_Line s3 = {"!       S_400         S_004         S_112", 18, 3};
        const std::vector<Table_Line> y9 = {{"!       Y00           Y20           Y40           Y43-  (Strain)", 18, 4},
                                            {"!       Y60           Y63-          Y66+                (Strain)", 22, 3}};
        m[8] = {{s3},
                {{"!       Y00           Y20           Y40           Y43+   (Strain)", 18, 4},
                 {"!       Y43-                                             (Strain)", 22, 1}}};
        m[9] = {{s3}, y9};
        m[10] = {{s3}, y9};
        m[11] = {{s3},
                 {{"!       Y00           Y20           Y40           Y60     (Strain)", 18, 4},
                  {"!       Y66+          Y66-                                (Strain)", 22, 2}}};
        m[12] = {{s3},
                 {{"!       Y00           Y20           Y40           Y60      (Strain)", 18, 4},
                  {"!       Y66+                                               (Strain)", 22, 1}}};
        m[13] = {{{"!       S_400         S_220", 18, 2}},
                 {{"!         K00            K41           K61           K62           K81   (Strain)", 18, 5}}};
        m[14] = {{{"!       S_400         S_220", 18, 2}},
                 {{"!          K00           K41           K61           K81   (Strain)", 18, 4}}};
        return m;
    }();
    return t;
}

// Writes the six quadratic size coefficients from slots 51 to 56. The flag decides only whether
// the line of column names is added; the numbers are the same in both forms.
void generalised_size(const Block& b, bool with_header_line) {
    if (with_header_line) {
        Line("! Generalised size parameters (quadratic form): ");
        Line("!      h2           k2           l2          2hk          2hl          2kl");
    } else {
        Line("! Generalised size parameters (quadratic form):");
    }
    Slot_Range_Lines(b.s, 51, 56, "(6G13.5)", "(6F13.2)");
}

// Slots 21 to 32 as two pairs of value and code lines, six columns each. The heading is passed in
// because Str 3 and the general strain model name the same slots differently.
void twelve_strain(const Block& b, const char* header) {
    Line(header);
    Slot_Range_Lines(b.s, 21, 26, "(6G13.5)", "(6F13.2)");
    Slot_Range_Lines(b.s, 27, 32, "(6G13.5)", "(6F13.2)");
}

// Writes the size lines first, then the strain lines, then the Lorentzian strain. With Str 1,
// Size_Model 15, Strain_Model 3 and Npr 7 that gives two harmonic size tables (slots 51 to 56 and
// 57 to 59), one quartic table (18 to 23) and the line of slot 33.
void size_strain_lines(const Block& b) {
    const Phase_Record& r = b.r;
    const int sm = r.Size_Model, str = r.Str, m = r.Strain_Model;
    // The lines follow the reader's layout exactly, else the file read back shifts by
    // whole lines: the size model's lines only for Str < 2 or 4 (for Str 2 and 3 slots
    // 51-56 hold the quadratic size form, written once below).
    if (str < 2 || str == 4) {
        if (sm == 1 || sm == -1) {
            Fmt("(3F8.4,12X,a)", r.Size_Axis, " Platelet-Needle vector (Size)");
        } else if (sm >= -9 && sm <= -2) {
            Line("! Selective Size-Broadening:");
            Line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
            // The model number is also the count: -4 writes conditions 1 to 4, with their size
            // parameters in slots 51 to 54.
            for (int i = 1; i <= -sm; ++i) {
                const Size_Condition& c = r.Size_Conditions[static_cast<std::size_t>(i - 1)];
                Fmt("(3I3,4X,5F7.2,F12.5,F10.3)", c.N, c.R, Value(b.s, 50 + i), Code(b.s, 50 + i));
            }
        } else if (std::abs(sm) >= 15 && sm != 30) {
            // Model 30 is kept out of this branch because its slots 51 to 56 are the quadratic
            // form, which generalised_size writes further down.
            if (const auto it = size_tables().find(std::abs(sm)); it != size_tables().end())
                table(b, it->second, "(6F11.6)", "(6F11.2)");
            else  // a harmonic size code without its own table still has the reader's six coefficients
                Slot_Range_Lines(b.s, 51, 56, "(6F11.6)", "(6F11.2)");
        }
        if (str == 0) {
            if (m == 7) Fmt("(3F8.4,12X,a)", r.Strain_Axis, " Axial vector for microstrains");
            // For Str 0, slots 18 to 20 are Str1 to Str3 and already stand on the scale line, so
            // the extra parameters begin at slot 21. Model 8 itself gets none.
            if (m > 8) {
                Line("! 5 additional strain parameters (IstrainModel>8)");
                Slot_Range_Lines(b.s, 21, 25, "(5F14.5)", "(5F14.2)");
            }
        }
    }
    if (str == 2 || sm == 30) generalised_size(b, true);
    if (std::abs(str) == 1 || str == 4) {
        if (m == 0) {
            twelve_strain(b, "! 12 General strain parameters:");
        } else {
            if (str == -1) generalised_size(b, false);
            // A strain model without an entry writes no coefficient lines.
            if (const auto it = strain_tables().find(m); it != strain_tables().end()) {
                const auto& lines = str == 4 ? it->second.harmonic : it->second.quartic;
                // Model 3 is the one model with six strain columns on a line. Its headings are
                // spaced for fields of 13 characters, the others for 14.
                const bool wide = m == 3;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    // Holds for the first quartic line of model 2 alone: its codes get six
                    // decimals, while its second line and its harmonic lines keep two.
                    const bool six_decimal_codes = m == 2 && str != 4 && k == 0;
                    Line(lines[k].header);
                    Slot_Range_Lines(b.s, lines[k].first, lines[k].first + lines[k].count - 1,
                                     wide ? "(6F13.6)" : "(6F14.6)",
                                     wide ? "(6F13.2)" : six_decimal_codes ? "(6F14.6)" : "(6F14.2)");
                }
            }
        }
    }
    // With Str 3, Str1 to Str3 are still shown on the scale line, so the twelve additional
    // parameters start after them, at slot 21.
    if (str == 3) {
        generalised_size(b, false);
        twelve_strain(b, "! 12 Additional strain parameters:");
    }
    // General strain (Strain-Model 0) takes no Lorentzian strain line: the reader expects none.
    if (m != 0 && b.pp.Npr > 6) {
        Line("!  Lorentzian strain coeff.+ code ");
        // Value and code share one line here. Slot 33 comes straight after the range twelve_strain
        // writes, so the two do not overlap.
        Fmt("(2F14.5)", Value(b.s, 33), Code(b.s, 33));
    }
}

// Ends the block of a pattern with two optional lists, the TLS parameters and the special
// reflections. Both keep their numbers in slots beyond the fixed ones.
void closing_lines_of_block(const Block& b) {
    const Phase_Record& r = b.r;
    if (r.Furth != 0 && std::abs(r.Jbt) == 4) {
        Line("! TLS parameters: ");
        // The number of rows is Furth, cut off at the last slot a phase has. A negative Furth
        // gives the heading and no rows.
        for (int i = 1; i <= r.Furth && Last_Fixed_Slot + i <= N_Phase_Slots; ++i) {
            const auto s = static_cast<std::size_t>(Last_Fixed_Slot + i - 1);
            // A slot without a label gets blanks, padded to 14 characters, so the numbers stay in
            // their columns.
            const std::string name = s < r.Parameter_Labels.size() ? r.Parameter_Labels[s] : std::string();
            Fmt("(a,2F14.6)", Pad(name, 14), b.s.Value[s], b.s.Code[s]);
        }
    }
    const int n = b.pp.Nsp_Ref;
    // Any count but 0 gets the block's heading; a negative one gives no rows.
    if (n == 0) return;
    // Counts the special reflections of the earlier phases in this pattern. With counts 2 and -1
    // for phases 1 and 2, phase 3 starts at c = 2.
    int c = 0;
    // The slots run on across the phases of the pattern; a negative count takes none.
    for (int q = 1; q < b.phase; ++q) c += std::max(0, Phase(q).Pattern[static_cast<std::size_t>(b.pattern - 1)].Nsp_Ref);
    const std::string format = b.q.Uni == 1 ? "(3i4,i5,2f12.3,4(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
    Line("! Special reflections: ");
    Line("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
    for (int i = 1; i <= n; ++i) {
        // The table is one flat list ordered by pattern, then phase, then row. For pattern 1,
        // phase 2 and i = 3 the index is Special_Reflection_Rows + 2.
        const std::size_t e = static_cast<std::size_t>(((b.pattern - 1) * Special_Reflection_Phases + (b.phase - 1)) *
                                                           Special_Reflection_Rows + (i - 1));
        // The second test matters even while e is still inside the table: a row number past
        // Special_Reflection_Rows would land in the rows of the next phase.
        if (e >= Special_Reflection_Table.size() || i > Special_Reflection_Rows) break;
        const Special_Reflection_Entry& h = Special_Reflection_Table[e];
        std::vector<float> v;
        for (int j = 1; j <= 5; ++j) {
            // Every reflection takes five slots in a row. With c = 2, the first reflection of this
            // phase starts at index Last_Labelled_Slot + 10. A slot past the end of the vectors is
            // written as 0, which keeps the row at five pairs.
            const auto s = static_cast<std::size_t>(r.Last_Labelled_Slot + 5 * (c + i - 1) + j - 1);
            v.push_back(s < b.s.Value.size() ? b.s.Value[s] : 0.0f);
            v.push_back(s < b.s.Code.size() ? b.s.Code[s] : 0.0f);
        }
        Fmt(format, h.h, h.k, h.l, h.nvk, v);
    }
}

// A restraint's atom label: the engine writes the six characters of the atom table; the
// editor writes its field of four (moment labels two) and a longer label whole. Its reader
// takes distance and moment labels in fields of six, and cutting them would tie the
// restraint to another atom or to none: Fe1_a written as "Fe1_" names no atom, O1234 as
// "O123" names atom O123, and the moment of Fe1 written as "Fe" matches no magnetic atom.
std::string restraint_label(const std::string& label, std::size_t editor_width) {
    return Editor_Reading_Rules ? Label_Field(label, editor_width) : Pad(label, 6);
}

}  // namespace

// Writes one block for each contributing pattern, then the lines that belong to the phase as a
// whole: propagation vectors, chiral fractions and restraints. The order of the calls is the order
// of the lines in the file, so moving a call changes the file's layout.
void Write_Phase_Patterns(int j) {
    const Phase_Record& r = Phase(j);
    for (int p = 1; p <= std::min(Run_Flags.NPATT, Max_Phase_Patterns); ++p) {  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
        const Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
        // A phase that does not contribute to a pattern leaves no line for it, not even a heading.
        if (pp.Contribution == 0) continue;
        const Block b{j, p, r, pp, Slots(j, p), Pattern(p)};
        // Integrated-intensity blocks carry no phase-shift or multi-axial orientation lines:
        // their reader goes from the asymmetry line straight to the size and strain lines,
        // so such lines would be taken for the next block.
        if (std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4)
            integrated_lines(b);
        else
            profile_lines(b);
        if (b.q.Ratio_Sign == 1) {
            Line("!Additional U,V,W parameters for Lambda2");
            Fmt("(3F11.6,a)", Value(b.s, 43), Value(b.s, 44), Value(b.s, 45), "   <--  U2,V2,W2 for lambda(2) ");
            Fmt("(3F11.6)", Code(b.s, 43), Code(b.s, 44), Code(b.s, 45));
        }
        // Slots 41 and 42 serve several purposes. Npr 7 is left out because profile_lines has
        // already written them, and Job -1 turns them into absorption parameters whatever the
        // shape.
        if (pp.Npr == 4 || pp.Npr >= 8) {
            if (b.q.Job == -1) {
                Line("!Absorption correction parameters");
                Fmt("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", Value(b.s, 41), Code(b.s, 41), Value(b.s, 42),
                    Code(b.s, 42));
            } else {
                Line(pp.Npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
                Fmt("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", Value(b.s, 41), Code(b.s, 41),
                    Value(b.s, 42), Code(b.s, 42));
            }
        }
        // These three calls serve both kinds of block, and each decides from the phase record
        // whether it has anything to write.
        shift_lines(b);
        size_strain_lines(b);
        closing_lines_of_block(b);
    }
    if (!r.Propagation_Vectors.empty()) {
        Line("! Propagation vectors: ");
        int v = 0;
        // With the flag set, half of Nvk is written: Nvk = 4 gives two vectors, and without the
        // flag four. The division drops a remainder.
        const int given = r.Minus_K_Flag == "Y" ? r.Nvk / 2 : r.Nvk;
        for (const Propagation_Vector& k : r.Propagation_Vectors) {
            // v is both the printed number and the stop test, so the rows end at the given count
            // or at the end of the list, whichever comes first.
            if (++v > given) break;
            Fmt("(3F12.7,10X,a,I2)", k.Value, "Propagation Vector ", v);
            Fmt("(3F12.6)", k.Code);
        }
    }
    if (r.Chiral_Flag) {
        // Runs over all patterns up to NPATT, including those whose Contribution is 0, so the
        // number of these lines can exceed the number of blocks above. The fraction is slot 39 of
        // each pattern.
        for (int p = 1; p <= Run_Flags.NPATT; ++p) {
            Line("! Chiral fraction + code");
            Fmt("(2F14.5)", Value(Slots(j, p), 39), Code(Slots(j, p), 39));
        }
    }
    // Only the counted restraints are written: the editor lowers a count without
    // shortening the stored list, and the reader takes exactly that many lines.
    const auto counted = [](int count, std::size_t stored) {
        // With five restraints stored, a count of 2 gives 2 and a count of -1 gives 0.
        return static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(stored)));  // a count past the values stored would read past them
    };
    // Any count but 0 brings the heading, even a negative one that then yields no rows. The angle
    // and moment lists below work the same way.
    if (r.Dis != 0) {
        Line("! Soft distance constraints:");
        for (std::size_t k = 0; k < counted(r.Dis, r.Distance_Restraints.size()); ++k) {
            const Distance_Restraint& d = r.Distance_Restraints[k];
            // The five repeated fields are the three translation components, the distance and its
            // sigma.
            Fmt("(a,1X,a,1X,I3,5(1X,F10.5))", restraint_label(d.Label_1, 4), restraint_label(d.Label_2, 4), d.Symmetry_Code,
                d.Translation, d.Distance, d.Sigma);
        }
    }
    if (r.Ang != 0) {
        Line("! Soft angle constraints:");
        for (std::size_t k = 0; k < counted(r.Ang, r.Angle_Restraints.size()); ++k) {
            const Angle_Restraint& a = r.Angle_Restraints[k];
            // Two symmetry codes and two translations go with three labels; the repeated group of
            // the format takes the translations one after the other.
            Fmt("(3(a,1X),I3,I4,2(1X,3F7.4),F7.2,F5.2)", restraint_label(a.Label_1, 4), restraint_label(a.Label_2, 4),
                restraint_label(a.Label_3, 4), a.Symmetry_Code[0], a.Symmetry_Code[1], a.Translation[0], a.Translation[1],
                a.Angle, a.Sigma);
        }
    }
    // The count has two sources: the editor's rules use Moment_Restraint_Count, the engine's use
    // Mom. Either one is then limited to the stored restraints by counted.
    const int moments = Editor_Reading_Rules ? r.Moment_Restraint_Count : r.Mom;
    if (moments != 0) {
        Line("! Soft moment constraints:");
        for (std::size_t k = 0; k < counted(moments, r.Moment_Restraints.size()); ++k) {
            const Moment_Restraint& m = r.Moment_Restraints[k];
            Fmt("(a,F8.3,F8.5)", restraint_label(m.Label, 2), m.Moment, m.Sigma);
        }
    }
}

}  // namespace korvane::pcr_write
