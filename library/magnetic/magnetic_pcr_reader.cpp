/*
 * Fills a magnetic space group from the text lines of a PCR file, which give it either as a
 * database symbol with a setting or as explicit operators. The entry function clears the group,
 * settles the form and hands over to one of two readers. The database reader only gathers texts
 * and leaves the group to the database call. The explicit reader moves one line cursor forward
 * through header, counts, vectors and operators, then expands the operators to the full group.
 * Failures are reported through the module's error flag and can leave the group partly filled, so
 * callers must test that flag before using it.
 */
#include "magnetic/magnetic_pcr_reader.h"

#include <cmath>
#include <vector>

#include "geometry3d/math3d.h"
#include "magnetic/magnetic_groups.h"
#include "runtime/format.h"
#include "spacegroups/sound_rotation.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {
using namespace ftext;

// The result is cut to the length of the argument, trailing blanks included. With mxyz, "x,y,z"
// would come out as "mx,my", so a caller wanting the full text pads the argument first. Only
// lower-case letters are replaced.
std::string Operator_To_Moment_Text(std::string_view text, bool mxyz) {
    std::string out;
    for (char c : trim_right(text)) {
        if (c == 'x') out += mxyz ? "mx" : "u";
        else if (c == 'y') out += mxyz ? "my" : "v";
        else if (c == 'z') out += mxyz ? "mz" : "w";
        else if (c != ' ') out += c;
    }
    if (out.size() > text.size()) out.resize(text.size());  // a text of the argument's length
    return out;
}

namespace {

// Fixed columns in the readers are counted on this left-justified text, so indentation in the file
// does not shift them.
std::string working_line(std::string_view s) {
    std::string l = adjustl(s);
    if (l.size() > 132) l.resize(132);
    return std::string(trim_right(l));
}

std::string after(const std::string& line, std::string_view key) {
    std::size_t p = line.find(key);
    if (p == std::string::npos) return {};
    return adjustl(std::string_view(line).substr(p + key.size()));
}

// A moment is an axial vector, so it turns with det(R) R, and time inversion t = -1 reverses it. A
// mirror diag(1,1,-1) has determinant -1 and gives diag(-1,-1,1) for t = 1; a pure inversion
// leaves the moment unchanged.
Mat3i moment_of(const Mat3i& r, int t) {
    int d = Determinant_3x3_I(r);
    Mat3i m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = t * d * r[i][j];
    return m;
}

// The four lines are taken by position, from first to first + 3. The symbol and the setting are
// required; the two parent lines are optional. A line beyond the end of the text reads as empty,
// so a short file ends in an error or in no parent, not in an access outside the list.
void read_database_form(std::span<const std::string> lines, int first, Magnetic_Space_Group_Type& group) {
    auto line_at = [&](int k) -> std::string {
        return (k >= 1 && k <= static_cast<int>(lines.size())) ? working_line(lines[static_cast<std::size_t>(k - 1)]) : std::string();
    };
    std::string l1 = line_at(first);
    if (l1.find("Magnetic Space") == std::string::npos) {
        Set_Magnetic_Symmetry_Error(" The Magnetic Space Group symbol is not provided in the PCR file! ");
        return;
    }
    // The group's name is the first word of the line and is what the database is searched with.
    std::string name = Cut_Text(l1.substr(0, l1.find(' ')), 20);
    std::string l2 = line_at(first + 1);
    const std::string key = "Transform from standard:";
    std::size_t kp = l2.find(key);
    if (kp == std::string::npos) {
        Set_Magnetic_Symmetry_Error(" The transformation from standard is needed even if it is: a,b,c;0,0,0 ");
        return;
    }
    std::string setting;
    std::size_t mark = l2.find("<--");
    if (mark != std::string::npos) {
        // The keyword fills 24 columns and a blank follows, so the setting starts at offset 25.
        // This presumes the keyword opens the line. Blanks inside the setting survive here,
        // whereas without the arrow only the first word is taken.
        setting = mark > 25 ? l2.substr(25, mark - 25) : std::string();  // from column 26, as it stands
    } else {
        std::string rest = adjustl(l2.substr(kp + key.size()));
        setting = rest.substr(0, rest.find(' '));
    }
    std::string parent;
    std::string l3 = line_at(first + 2);
    std::size_t itp = l3.find("IT_number:");
    // The parent symbol lies between the 19 characters of its keyword and "IT_number:", and the
    // number between that and the arrow. Without an arrow the number stays empty. The pieces are
    // joined as symbol, number and transformation, the order in which the database call takes
    // them.
    if (l3.find("Parent space group:") != std::string::npos && itp != std::string::npos) {
        std::string sym = itp > 19 ? adjustl(l3.substr(19, itp - 19)) : std::string();
        std::size_t m3 = l3.find("<--");
        std::string num;
        if (m3 != std::string::npos && m3 > itp + 10) num = l3.substr(itp + 10, m3 - itp - 10);
        parent = std::string(trim_right(sym)) + " " + std::string(trim_right(num));
    }
    std::string l4 = line_at(first + 3);
    if (l4.find("Transform from Parent:") != std::string::npos) {
        std::size_t m4 = l4.find("<--");
        std::string tr = (m4 != std::string::npos && m4 > 22) ? l4.substr(22, m4 - 22) : std::string();
        parent = std::string(trim_right(parent)) + "  " + std::string(trim_right(tr));
    }
    // A blank parent is left out of the call altogether, so that the optional argument is absent
    // and not an empty text.
    if (is_blank(parent)) Magnetic_Space_Group_From_Database(name, setting, group);
    else Magnetic_Space_Group_From_Database(name, setting, group, std::string_view(parent));
}

// Operator k of the group from its working line raw (a comment after "!" dropped): the space-group
// part, the moment part in the form of the first line (form_words words, kind 'P', 'U' or 'M')
// and the time inversion; false after setting the error. A time inversion that does not read is
// reported with the line as given (indentation and comment kept, trailing blanks removed).
bool read_operator_line(const std::string& raw, const std::string& given, int k, int& form_words, char& kind,
                        bool option, Magnetic_Space_Group_Type& group) {
    std::string l = raw;
    std::size_t bang = l.find('!');
    if (bang != std::string::npos) l = std::string(trim_right(l.substr(0, bang)));
    std::vector<std::string> words(10);
    int nw = 0;
    Split_Words(l, words, nw, 40);
    nw = std::min(nw, 10);
    // The first operator line fixes the form for all the others. The count includes the leading
    // word, which is dropped below: two words are "1 x,y,z,+1", three add a separate moment part,
    // and four also a separate time inversion. The letters decide the kind: u means u,v,w, mx
    // means mx,my,mz, and neither means that the moment part is derived from the rotation.
    if (form_words == 0) {
        if (nw < 2 || nw > 4) {
            Set_Magnetic_Symmetry_Error(" Error in Shubnikov operator: " + l);
            return false;
        }
        form_words = nw;
        bool u = l.find('u') != std::string::npos || l.find('U') != std::string::npos;
        bool mm = l.find("mx") != std::string::npos || l.find("MX") != std::string::npos;
        kind = u ? 'U' : (mm ? 'M' : 'P');
    }
    std::string rest = l;
    Cut_First_Word(rest);
    rest = adjustl(rest);
    Split_Words(rest, words, nw, 40);
    nw = std::min(nw, 10);
    std::string op_text, mom_text;
    int t = 1;
    bool have_t = false;
    if (form_words == 2) {
        std::string w = nw > 0 ? words[0] : std::string();
        // The time inversion is what follows the last comma: "x,y,z,-1" splits into "x,y,z" and
        // -1. A word without a comma is an error.
        std::size_t c = w.rfind(',');
        op_text = c == std::string::npos ? w : w.substr(0, c);
        if (c == std::string::npos || !rt::read_list_from(w.substr(c + 1), t).ok()) {
            Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " + given);
            return false;
        }
        have_t = true;
    } else {
        op_text = nw > 0 ? words[0] : std::string();
        mom_text = nw > 1 ? words[1] : std::string();
        if (form_words == 4) {
            if (nw < 3 || !rt::read_list_from(words[2], t).ok()) {
                Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " + given);
                return false;
            }
            have_t = true;
        }
    }
    auto& so = group.Operators[static_cast<std::size_t>(k)];
    auto& mo = group.Magnetic_Operators[static_cast<std::size_t>(k)];
    group.Operator_Texts[static_cast<std::size_t>(k)] = Cut_Text(op_text, 40);
    Read_Symmetry_Operator(op_text, 1, so.Rot, so.Tr);
    // A matrix that is no rotation (x,x,z: determinant 0; 99999x: products that overflow)
    // would give operators that do not close into a group, and the callers look only at
    // this module's error flag: it is refused here.
    if (!Is_Sound_Rotation(so.Rot)) {
        Set_Magnetic_Symmetry_Error(" Error in Shubnikov operator: " + l);
        return false;
    }
    group.Magnetic_Operator_Texts[static_cast<std::size_t>(k)] = Cut_Text(mom_text, 40);
    // Provisional: the value is replaced at the end by the one that follows from the two matrices.
    if (have_t) mo.Time_Reversal = static_cast<float>(t);
    int tr_dummy = 0;
    if (kind == 'P') {
        // Any time-reversal value other than +1 counts as -1 (the operator is primed): t det(R) R
        // with t = 0 or 2 would null or double the moments, no moment rotation of a group, and
        // contradict the time reversal -1 the operator ends with.
        mo.Moment_Rotation = moment_of(so.Rot, t == 1 ? 1 : -1);
    } else if (kind == 'U') {
        // The appended ",0.0" supplies a fourth field after the three moment components. The time
        // value read with it is discarded.
        Read_Magnetic_Operator(mom_text + ",0.0", mo.Moment_Rotation, tr_dummy);
    } else {
        // The m letters are dropped and x,y,z become u,v,w, so "mx,-my,mz" is read as "u,-v,w" by
        // the same reader as the other form.
        std::string s;
        for (char c : mom_text) {
            if (c == 'm' || c == 'M') continue;
            if (c == 'x' || c == 'X') s += 'u';
            else if (c == 'y' || c == 'Y') s += 'v';
            else if (c == 'z' || c == 'Z') s += 'w';
            else s += c;
        }
        Read_Magnetic_Operator(Remove_Blanks(s) + ",0.0", mo.Moment_Rotation, tr_dummy);
    }
    // Likewise a moment part that is no rotation (-mx,-my,0 nulls a component of every moment).
    if (!Is_Sound_Rotation(mo.Moment_Rotation)) {
        Set_Magnetic_Symmetry_Error(" Error in Shubnikov operator: " + l);
        return false;
    }
    std::string text;
    int tinv = 1;
    // The moment text is written anew from the matrices, replacing the one typed in the file. The
    // mx,my,mz letters are kept only if the lines used them and no option was given; otherwise
    // u,v,w are used. The flag set here also chooses the letters for the operators generated
    // later.
    if (kind == 'M' && !option) {
        Magnetic_Operator_To_Text(so.Rot, mo.Moment_Rotation, so.Tr, text, true, &tinv);
        // In this layout blanks separate the parts, and the moment part lies between the first and
        // the second blank.
        std::size_t b1 = text.find(' ');
        std::size_t b2 = text.find(' ', b1 + 1);
        group.Magnetic_Operator_Texts[static_cast<std::size_t>(k)] = Cut_Text(text.substr(b1 + 1, b2 - b1 - 1), 40);
        group.Moment_Text_Mxyz = true;
    } else {
        Magnetic_Operator_To_Text(so.Rot, mo.Moment_Rotation, so.Tr, text, false, &tinv);
        // In this layout the moment part lies between the semicolon and the last closing bracket.
        std::size_t semi = text.find(';');
        group.Magnetic_Operator_Texts[static_cast<std::size_t>(k)] =
            Cut_Text(text.substr(semi + 1, text.rfind(')') - semi - 1), 40);
        group.Moment_Text_Mxyz = false;
    }
    // The matrices have the last word on the time inversion. In the forms with a written moment
    // part, a time inversion given on the line must be readable but does not decide the result.
    mo.Time_Reversal = static_cast<float>(tinv);
    return true;
}

// Expansion of the nsym operators read: inversion images (cen 2), centring images,
// anti-centring images with reversed moments.
void expand_operators(Magnetic_Space_Group_Type& group, int nsym, int cen, int nclat, int nant) {
    int n = nsym;
    // Stores one operator at the next free place, with its texts. Once Multip operators are held,
    // further ones are dropped. The text is padded to 40 characters because the conversion cuts
    // its result to the length of its argument.
    auto put = [&](const Mat3i& r, const Vec3& tr, const Moment_Operator_Type& mo) {
        if (n >= group.Multip) return;
        auto idx = static_cast<std::size_t>(n++);
        group.Operators[idx].Rot = r;
        group.Operators[idx].Tr = tr;
        group.Magnetic_Operators[idx] = mo;
        group.Operator_Texts[idx] = Cut_Text(Operator_To_Text(r, tr), 40);
        group.Magnetic_Operator_Texts[idx] =
            Cut_Text(Operator_To_Moment_Text(Pad_Text(Operator_To_Text(mo.Moment_Rotation, Vec3{}), 40), group.Moment_Text_Mxyz), 40);
    };
    if (cen == 2)
        for (int j = 0; j < nsym; ++j) {
            const auto& so = group.Operators[static_cast<std::size_t>(j)];
            Mat3i r{};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) r[a][b] = -so.Rot[a][b];
            // The moment operator is copied unchanged: negating R also negates its determinant, so
            // det(R) R stays the same.
            put(r, Reduce_Vector_To_Cell(Vec3{-so.Tr[0], -so.Tr[1], -so.Tr[2]}), group.Magnetic_Operators[static_cast<std::size_t>(j)]);
        }
    // The block to be repeated is fixed here, after the inversion images. With 4 operators read,
    // cen 2, one centring and two anti-centring vectors, places 0-3 are read, 4-7 inverted, 8-15
    // centred and 16-31 anti-centred.
    const int s = n;
    // Vector 0 is the null translation, already covered by the block itself, so the loop starts at
    // 1.
    for (int c = 1; c <= nclat; ++c)
        for (int j = 0; j < s; ++j) {
            const auto& so = group.Operators[static_cast<std::size_t>(j)];
            const Vec3& v = group.Centring_Vectors[static_cast<std::size_t>(c)];
            put(so.Rot, Reduce_Vector_To_Cell(Vec3{so.Tr[0] + v[0], so.Tr[1] + v[1], so.Tr[2] + v[2]}),
                group.Magnetic_Operators[static_cast<std::size_t>(j)]);
        }
    // The anti-centring vectors act on the first block only. Their sums with centring vectors are
    // not formed here, so the file has to list those as vectors of their own.
    for (int a = 0; a < nant; ++a)
        for (int j = 0; j < s; ++j) {
            const auto so = group.Operators[static_cast<std::size_t>(j)];
            const Vec3& v = group.Anti_Centring_Vectors[static_cast<std::size_t>(a)];
            Moment_Operator_Type mo = group.Magnetic_Operators[static_cast<std::size_t>(j)];
            for (auto& row : mo.Moment_Rotation)
                for (auto& e : row) e = -e;
            mo.Time_Reversal = -mo.Time_Reversal;
            put(so.Rot, Reduce_Vector_To_Cell(Vec3{so.Tr[0] + v[0], so.Tr[1] + v[1], so.Tr[2] + v[2]}), mo);
        }
}

void read_explicit_form(std::span<const std::string> lines, int first, int last, Magnetic_Space_Group_Type& group,
                        bool option) {
    auto line_at = [&](int k) -> std::string {
        return (k >= 1 && k <= static_cast<int>(lines.size())) ? working_line(lines[static_cast<std::size_t>(k - 1)]) : std::string();
    };
    last = std::min(last, static_cast<int>(lines.size()));
    std::string l1 = line_at(first);
    std::size_t p = l1.find("Magnetic Space");
    if (p == std::string::npos) {
        Set_Magnetic_Symmetry_Error(" The Magnetic Space Group symbol is not provided in the PCR file! ");
        return;
    }
    std::size_t q = l1.find("number:");
    if (q != std::string::npos) {
        group.BNS_Symbol = Cut_Text(l1.substr(0, q), 34);
        // The number ends three characters before "Magnetic Space", where the arrow "<--" stands.
        // The test on p ensures that at least one character remains; otherwise the length would
        // wrap around to a huge value.
        if (p >= q + 11) group.BNS_Number = Cut_Text(l1.substr(q + 7, p - 3 - (q + 7)), 15);
    }
    int nsym = 0, cen = 0, nclat = 0, nant = 0;
    int i = first + 1;
    bool found = false;
    // Header lines may come in any order, but those after the N_Clat line are not looked at. The
    // four counts are on the line after it, and the cursor is left on the line behind them.
    for (; i <= last; ++i) {
        std::string l = line_at(i);
        if (l.find("Transform to standard:") != std::string::npos)
            group.Transform_To_Standard = Cut_Text(after(l, "Transform to standard:"), 40);
        if (l.find("Parent Space Group:") != std::string::npos) {
            std::size_t a = l.find("Parent Space Group:") + 19;
            std::size_t it = l.find("IT_number:");
            if (it != std::string::npos && it >= a) {
                group.Parent_Symbol = Cut_Text(adjustl(l.substr(a, it - a)), 20);
                int n = 0;
                if (!rt::read_list_from(l.substr(it + 10), n).ok()) n = 0;
                group.Parent_Number = n;
            } else {
                group.Parent_Symbol = Cut_Text(adjustl(l.substr(a)), 20);
            }
        }
        if (l.find("Transform from Parent:") != std::string::npos)
            group.Transform_From_Parent = Cut_Text(after(l, "Transform from Parent:"), 40);
        if (l.find("N_Clat") != std::string::npos) {
            found = rt::read_list_from(line_at(i + 1), nsym, cen, nclat, nant).ok();
            i += 2;
            break;
        }
    }
    // A negative Nsym or N_Clat would leave operator arrays of no size (or a negative one)
    // for the Nsym operators stored in them, and counts above 192 (the most operators of a
    // group, the most lattice points of a cell the suite sets) would overflow Multip or ask
    // for arrays no machine holds: all are refused. A negative N_Ant means no anti-centring.
    if (!found || nsym <= 0 || nclat < 0 || nclat > 192 || nant > 192 || nsym > 192 || cen > 2) {
        Set_Magnetic_Symmetry_Error(" The number of symmetry operators is not provided in the PCR file! ");
        return;
    }
    // One more than the number in the file, because slot 0 holds the null vector. The vectors read
    // are stored from slot 1.
    group.Centring_Count = nclat + 1;
    group.Centring_Vectors.assign(static_cast<std::size_t>(nclat + 1), Vec3{});
    group.Anti_Centring_Count = nant > 0 ? nant : 0;
    if (nant > 0) {
        group.Anti_Centring_Vectors.assign(static_cast<std::size_t>(nant), Vec3{});
        group.Magnetic_Type = 4;
    }
    group.Centrosymmetry_Code = std::max(cen, 1);
    group.Reduced_Operator_Count = nsym;
    // The same product that the expansion fills: (2 + 2) x 2 x 4 = 32 for the counts 4, 2, 1, 2.
    // At the limits accepted above it is (192 + 193) x 2 x 192 = 147840, which fits an int.
    group.Multip = (group.Anti_Centring_Count + group.Centring_Count) * group.Centrosymmetry_Code * nsym;
    const std::size_t mult = static_cast<std::size_t>(std::max(group.Multip, 0));
    group.Operators.assign(mult, {});
    group.Magnetic_Operators.assign(mult, {});
    group.Operator_Texts.assign(mult, {});
    group.Magnetic_Operator_Texts.assign(mult, {});

    // Moves the shared cursor to the header, reads one vector from each of the next n lines, and
    // leaves the cursor behind the last. The cursor does not go back, so the blocks must follow
    // the order of the calls.
    auto read_vectors = [&](std::string_view header, int n, std::vector<Vec3>& dest, std::size_t offset,
                            std::string_view message) {
        for (; i <= last; ++i)
            if (line_at(i).find(header) != std::string::npos) break;
        if (i > last) {
            Set_Magnetic_Symmetry_Error(message);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            ++i;
            Vec3 v{};
            if (i > last || !rt::read_list_from(line_at(i), v[0], v[1], v[2]).ok()) {
                Set_Magnetic_Symmetry_Error(message);
                return false;
            }
            dest[offset + static_cast<std::size_t>(k)] = v;
        }
        ++i;
        return true;
    };
    // The text "Centring vectors" is also contained in "Anti-Centring vectors", another reason why
    // the centring block has to come first in the file.
    if (nclat > 0 && !read_vectors("Centring vectors", nclat, group.Centring_Vectors, 1,
                                   " 'Centring vectors' line is not provided in the PCR file! "))
        return;
    if (nant > 0 && !read_vectors("Anti-Centring vectors", nant, group.Anti_Centring_Vectors, 0,
                                  " 'Anti-Centring vectors' line is not provided in the PCR file! "))
        return;

    // Operator lines.
    int form_words = 0;
    // Both form_words and kind are set by the first operator line and carried through the loop.
    char kind = 'P';
    int k = 0;
    // Reading ends as soon as nsym operators are stored, and later lines are ignored. A heading
    // above the operators has to begin with "!", or it is taken for an operator.
    for (; i <= last && k < nsym; ++i) {
        std::string raw = line_at(i);
        if (!raw.empty() && raw[0] == '!') continue;  // a blank line is an operator line
        std::string given =
            i >= 1 && i <= static_cast<int>(lines.size()) ? std::string(trim_right(lines[static_cast<std::size_t>(i - 1)])) : std::string();
        if (!read_operator_line(raw, given, k, form_words, kind, option, group)) return;
        ++k;
    }
    // Listed operators missing: the group is incomplete.
    if (k < nsym) {
        Set_Magnetic_Symmetry_Error(" The number of symmetry operators is not provided in the PCR file! ");
        return;
    }

    // Runs only with all nsym operators in place, since the images are copied from them.
    expand_operators(group, nsym, cen, nclat, nant);
}

}  // namespace

// Line numbers start at 1 and last is included. Only the presence of option counts, not its value:
// it makes the explicit reader write moments in u,v,w. A mode that is not recognised leaves the
// group cleared and initialised, without an error from here.
void Read_PCR_Magnetic_Space_Group(std::span<const std::string> lines, int first, int last,
                                   Magnetic_Space_Group_Type& group, std::string_view mode,
                                   std::optional<std::string_view> option) {
    Clear_Magnetic_Space_Group(group);
    Init_Magnetic_Space_Group(group);
    std::string m = Lower_Case(adjustl(mode));
    if (m.size() > 8) m.resize(8);
    m = std::string(trim_right(m));
    if (m != "database") {
        // The content outranks the mode: a line with this keyword means the database form,
        // whatever else was asked for. The comparison ignores case.
        for (int k = first; k <= last && k <= static_cast<int>(lines.size()); ++k) {
            if (k < 1) continue;
            if (Lower_Case(adjustl(lines[static_cast<std::size_t>(k - 1)])).find("transform from standard:") !=
                std::string::npos) {
                m = "database";
                break;
            }
        }
    }
    if (m == "pcr") read_explicit_form(lines, first, last, group, option.has_value());
    else if (m == "database") read_database_form(lines, first, group);
    else if (m == "cfl") rt::write_list(6, " => CFL file not yet implemented!");
}

}  // namespace odx
