/*
 * Reads the instrumental resolution data of one pattern from an external text file into its
 * Pattern_Record and Resolution_Record. Read_Resolution_File is the entry: from Res and Uni it
 * picks table_section, tof_section or cw_section, which take lines from next_line, tell records
 * apart by their leading key and convert the numbers with values. Most records are read into
 * locals first, so an incomplete one leaves the stored values alone. Resolution_Unit and
 * Resolution_File_Open are shared between calls: a file named by two consecutive patterns stays
 * open at its current position, so the patterns have to be read in rising order. Errors are
 * reported either through the Engine_Error state (fail) or through Stop_Warning (stop_with).
 */
#include "control_file/resolution_file.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control_file/pcr_lines.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

// Characters past this column are dropped before parsing, so a number written further right is not
// seen.
constexpr int Line_Length = 132;
constexpr int Listing_Unit = 7;

// False means that no record could be read; a blank line gives true with an empty string, and each
// section decides what that means. Leading blanks are removed because the keys and the fixed
// columns after them are counted from the first character: an indented WAVE record still has its
// numbers from column 5 on.
bool next_line(std::string& s) {
    std::string rec;
    if (!rt::read_record(Resolution_Unit, rec).ok()) return false;
    if (rec.size() > Line_Length) rec.resize(Line_Length);
    const auto b = rec.find_first_not_of(' ');
    s = b == std::string::npos ? std::string() : rec.substr(b);
    return true;
}

// Case-sensitive prefix test: a longer word that begins with the key matches too, so where one key
// is the beginning of another the longer one has to be tested first.
bool starts(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// The text from 1-based column `column` on.
std::string_view from(std::string_view s, std::size_t column) { return column - 1 < s.size() ? s.substr(column - 1) : ""; }

// True when the text yields a value for all the arguments; blank text counts as a failure without
// a read being tried. Callers pass locals where a half-read record must not reach the stored
// values.
template <class... A>
bool values(std::string_view text, A&... a) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return false;
    return rt::read_list_from(std::string(text), a...).ok();
}

// Ends at a blank or comma and is cut to 6 characters, enough for the 2 to 4 letters the callers
// compare. Blank text gives an empty word.
std::string first_word(std::string_view text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = text.find_first_of(" ,", b);
    return std::string(text.substr(b, std::min<std::size_t>((e == std::string_view::npos ? text.size() : e) - b, 6)));
}

// The first number after the first occurrence of `lower` (else `upper`) in the line.
bool number_after(std::string_view line, std::string_view lower, std::string_view upper, float& v) {
    // Both spellings must have the same length, since the number is looked for lower.size()
    // characters after the match, whichever was found. In "GEOM SYNC 0.95" the text after SYNC
    // gives 0.95. Without a match or a number, v keeps its value.
    auto p = line.find(lower);
    if (p == std::string_view::npos) p = line.find(upper);
    if (p == std::string_view::npos) return false;
    float x = 0.0f;
    if (!values(line.substr(p + lower.size()), x)) return false;
    v = x;
    return true;
}

// n rows of k numbers as one free-format stream over as many lines as needed.
bool number_stream(int n, int k, std::vector<float>& out) {
    out.clear();
    // n must not be negative: the cast would turn it into a huge count, which is why callers pass
    // max(n, 0). With 0 rows no line is read at all.
    const std::size_t want = static_cast<std::size_t>(n) * static_cast<std::size_t>(k);
    std::string line;
    while (out.size() < want) {
        if (!next_line(line)) return false;
        std::size_t i = 0;
        // Line breaks carry no meaning: 3 rows of 3 numbers may stand as 5 on one line and 4 on
        // the next. Once the count is reached the rest of the current line is dropped, and the
        // next read starts on a fresh line.
        while (out.size() < want) {
            i = line.find_first_not_of(" ,", i);
            if (i == std::string::npos) break;
            // For the last word of a line find_first_of gives npos; the minimum turns that into
            // the end of the line.
            const std::size_t e = std::min(line.find_first_of(" ,", i), line.size());
            float v = 0.0f;
            if (!rt::read_list_from(line.substr(i, e - i), v).ok()) return false;
            out.push_back(v);
            i = e;
        }
    }
    return true;
}

// Records the error without ending the read itself: the caller has to return. The text is cut to
// Engine_Error_Length.
void fail(const std::string& text) {
    Engine_Error_Flag = true;
    Engine_Error_Text = text.substr(0, std::min(text.size(), Engine_Error_Length));
}

// The message goes to the listing as well, if that unit is open. Callers return after it, so
// nothing more is stored should Stop_Warning come back.
void stop_with(const std::string& text) {
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, "(a)", text);
    Stop_Warning(text, 1);
}

void wave(std::string_view s, Pattern_Record& p, Resolution_Record& r) {
    float l1 = 0, l2 = 0, ratio = 0;
    // All three numbers are required; with fewer, the wavelengths already in the pattern and the
    // Given flag stay as they were.
    if (!values(from(s, 5), l1, l2, ratio)) return;
    p.Lambda1 = l1, p.Lambda2 = l2, p.Ratio = ratio, p.Lambda1_Weight = 1.0f;
    r.Res_Wave_Given = true;
}

void s2enrg(std::string_view s, Resolution_Record& r) {
    float e1 = 0, e2 = 0, z = 0;
    if (values(from(s, 7), e1, e2, z)) r.Dtt1_i = e1, r.Dtt2_i = e2, r.Zero_i = z;
}

// Spelling matters: lower-case neut and xr set Job outright, while NEUT and XR give way to a more
// specific Job already set. With Job 3, "NEUT" leaves 3 and "neut" makes it 1; with Job 2, "XR"
// leaves 2 and "xr" makes it 0.
void cw_job(const std::string& w, Pattern_Record& p) {
    const std::string w4 = w.substr(0, 4), w3 = w.substr(0, 3), w2 = w.substr(0, 2);
    if (w4 == "neuc" || w4 == "NEUC") p.Job = 3;
    if (w4 == "neut") p.Job = 1;
    if (w4 == "NEUT" && p.Job != 3) p.Job = 1;
    if (w2 == "xr") p.Job = 0;
    if (w2 == "XR" && p.Job != 2) p.Job = 0;
    if (w3 == "crx" || w3 == "CRX") p.Job = 2;
}

void geom(std::string_view s, Pattern_Record& p, Resolution_Record& r) {
    const std::string w = first_word(from(s, 5));
    if (w.empty()) return;  // no word to read: the record is skipped
    // Set for any word, also one that matches none of the names below and so leaves Ilo unchanged.
    r.Res_Geom_Given = true;
    const std::string w4 = w.substr(0, 4), w3 = w.substr(0, 3);
    if (w4 == "brag" || w4 == "BRAG") p.Ilo = 0;
    else if (w4 == "deby" || w4 == "DEBY") p.Ilo = -2;
    else if (w4 == "sync" || w4 == "SYNC") {
        p.Ilo = 3;
        // The number after the word is optional: without it Rpolarz keeps its value and its flag
        // stays off, though Ilo is already 3.
        if (number_after(s, "sync", "SYNC", p.Rpolarz)) r.Res_Rpolarz_Given = true;
    } else if (w3 == "dsp" || w3 == "DSP") {
        p.Ilo = 1;
        number_after(s, "psd", "PSD", p.PSD);
    } else if (w4 == "trmb" || w4 == "TRMB") p.Ilo = 2;
    else if (w4 == "trmf" || w4 == "TRMF") {
        p.Ilo = 4;
        number_after(s, "trmf", "TRMF", p.PSD);
    }
}

// Keyed records must come before the widths: the first line that is neither a known key nor a
// comment is taken as the six widths and ends the section. Blank lines and unknown keys are not
// skipped here, so they end in the error below.
void cw_section(int n, Pattern_Record& p, Resolution_Record& r) {
    std::string s;
    while (next_line(s)) {
        if (starts(s, "JOBT")) cw_job(first_word(from(s, 5)), p);
        else if (starts(s, "WAVE")) wave(s, p, r);
        else if (starts(s, "THRG") || starts(s, "ENRG")) {
            float a = 0, st = 0, b = 0;
            if (values(from(s, 5), a, st, b)) p.Thmin = a, p.Step = st, p.Thmax = b, r.Res_Range_Given = true;
        } else if (starts(s, "S2ENRG")) s2enrg(s, r);
        else if (starts(s, "TWOTH")) values(from(s, 6), r.TwoThetaBank);
        else if (starts(s, "CTHM")) {
            float c = 0;
            if (values(from(s, 5), c)) p.Cthm = c, r.Res_Cthm_Given = true;
        } else if (starts(s, "RKK")) {
            float c = 0;
            if (values(from(s, 4), c)) p.Rpolarz = c, r.Res_Rpolarz_Given = true;
        } else if (starts(s, "GEOM")) geom(s, p, r);
        else if (starts(s, "PROF")) {
            int npr = 0;
            float s1 = 0, x = 0, y = 0;
            if (!values(from(s, 5), npr, s1, x, y)) continue;
            p.Npr = npr;
            // For profile 7 the three numbers must still be present, but the phase slots are left
            // alone. For other profiles they go to this pattern's slots in all phases of the run.
            if (npr != 7)
                for (int ph = 0; ph < std::clamp(Run_Flags.Nph, 0, NPHT); ++ph) {  // Nph past NPHT would read past Phase_Records
                    auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(ph)][static_cast<std::size_t>(n - 1)].Value;
                    v[16] = s1, v[14] = x, v[15] = y;
                }
        } else if (starts(s, "ASYM")) {
            float sl = 0, dl = 0;
            // The pair is stored as a one-row table, hence the point count of 1.
            if (values(from(s, 5), sl, dl)) r.Res_SL[0] = sl, r.Res_DL[0] = dl, r.Res_Npoints = 1, r.Res_Asym_Given = true;
        } else if (starts(s, "!") || starts(s, "#")) {
            continue;
        } else {
            float u[6];
            if (!values(s, u[0], u[1], u[2], u[3], u[4], u[5])) {
                fail(" => Error reading the instrumental widths U V W X Y Z of the resolution file: " +
                     Pattern_Records[static_cast<std::size_t>(n - 1)].Resolution_File_Name);
                return;
            }
            float w[6];
            std::string second;
            // The second line of widths is optional. It is read from the file in any case; if it
            // does not hold six numbers, the first set serves for both.
            const bool two = next_line(second) && values(second, w[0], w[1], w[2], w[3], w[4], w[5]);
            if (!two) std::copy(u, u + 6, w);
            for (int k = 0; k < 2; ++k) {
                const float* q = k == 0 ? u : w;
                r.U_inst[k] = q[0], r.V_inst[k] = q[1], r.W_inst[k] = q[2];
                r.X_inst[k] = q[3], r.Y_inst[k] = q[4], r.Z_inst[k] = q[5];
            }
            // The file is left just behind the widths, where the section of a following pattern
            // with the same file begins.
            return;
        }
    }
}

// On false n is unchanged and the caller must store nothing. The column is the first one after the
// key, for example 11 for the ten letters of LISTALFBET.
bool table_count(std::string_view s, std::size_t column, int& n) {
    int c = 0;
    if (!values(from(s, column), c)) return false;
    // Beyond the 400 rows of the table the rows would be stored past its end. A count
    // below 0 reads no rows.
    if (c > Max_Resolution_Rows) {
        stop_with(rt::format("(a,i6,a,i4)", " => Lookup table of the resolution file with ", c,
                             " rows; the maximum is ", Max_Resolution_Rows));
        return false;
    }
    n = c;
    return true;
}

// Takes one row from each line, so a blank or comment line inside the table counts as a bad row.
// The table flags are set after the last row: a table that breaks off leaves its rows stored but
// its flags unset.
void line_table(std::string_view header, std::size_t column, bool with_shift, Resolution_Record& r) {
    int n = 0;
    if (!table_count(header, column, n)) return;
    r.Res_Npoints = n;
    Echo_Pcr(std::string(header.substr(0, header.find_last_not_of(' ') + 1)));
    const char* message = with_shift
                              ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                              : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
    for (int i = 0; i < n; ++i) {
        std::string row;
        float d = 0, sg = 0, g = 0, al = 0, be = 0, sh = 0;
        bool ok = next_line(row);
        if (ok) ok = with_shift ? values(row, d, sg, g, al, be, sh) : values(row, d, sg, g, al, be);
        if (!ok) {
            stop_with(message);
            return;
        }
        Echo_Pcr(rt::format("(i8,2x,a)", i + 1, row));
        r.Res_X[i] = d, r.Res_Sig[i] = sg, r.Res_Gam[i] = g, r.Res_Alpha[i] = al, r.Res_Beta[i] = be;
        // A table without shifts zeroes this column for its rows, so shifts from a LIST_SHIFT
        // table survive only if that table follows this one.
        r.Res_Shift[i] = with_shift ? sh : 0.0f;
    }
    r.Res_AlfBet_Table = r.Res_SigGam_Table = true;
    if (with_shift) r.Res_Shift_Table = true;
}

// Free tables: d then the other columns of each row.
void free_table(std::string_view header, int k, Resolution_Record& r, int kind) {
    // The three kinds share Res_X and Res_Npoints with each other and with line_table, and the
    // last table read sets both. Tables combined in one file therefore need the same d values in
    // the same order.
    int n = 0;
    if (!table_count(header, 11, n)) return;
    r.Res_Npoints = n;
    std::vector<float> v;
    if (!number_stream(std::max(n, 0), k, v)) return;
    for (int i = 0; i < n; ++i) {
        // Rows lie one after another in the stream: with k = 3, row 2 (the third) starts at
        // element 6.
        const float* row = &v[static_cast<std::size_t>(i * k)];
        r.Res_X[i] = row[0];
        if (kind == 0) r.Res_Alpha[i] = row[1], r.Res_Beta[i] = row[2];
        if (kind == 1) r.Res_Shift[i] = row[1];
        if (kind == 2) r.Res_Sig[i] = row[1], r.Res_Gam[i] = row[2];
    }
    (kind == 0 ? r.Res_AlfBet_Table : kind == 1 ? r.Res_Shift_Table : r.Res_SigGam_Table) = true;
}

// Counts words separated by blanks; commas do not separate here, so "1,2,3" is one word. At the
// end of the text find gives npos, from which the next search finds nothing and the loop ends.
int word_count(std::string_view text) {
    text = text.substr(0, std::min<std::size_t>(text.size(), 126));
    int n = 0;
    for (std::size_t i = 0; (i = text.find_first_not_of(' ', i)) != std::string_view::npos; ++n) i = text.find(' ', i);
    return n;
}

// Runs to an END record or the end of the file, so END is what separates the sections of two
// patterns sharing a file. Blank lines, comments and unknown keys are skipped.
void tof_section(Pattern_Record& p, Resolution_Record& r) {
    std::string s;
    while (next_line(s)) {
        if (starts(s, "END")) return;
        if (s.empty() || starts(s, "!") || starts(s, "#")) continue;
        if (starts(s, "JOBT")) {
            const std::string w = first_word(from(s, 5));
            // The order of the three tests matters: TOFC also begins with TOF, so it may first
            // become -1 and is then set to -3 by the last test. A plain "TOF" keeps a Job of -3, a
            // plain "tof" replaces it by -1.
            if (w.substr(0, 3) == "tof") p.Job = -1;
            if (w.substr(0, 3) == "TOF" && p.Job != -3) p.Job = -1;
            if (w.substr(0, 4) == "tofc" || w.substr(0, 4) == "TOFC") p.Job = -3;
        } else if (starts(s, "NPROF") || starts(s, "PROF")) {
            // Column 6 suits both keys: it directly follows NPROF, and after PROF it skips one
            // separating blank, so "PROF 10" yields 10.
            values(from(s, 6), p.Npr);
        } else if (starts(s, "ZD2TOF")) {
            float z = 0, d1 = 0, d2 = 0;
            // Here the zero comes first, whereas D2TOF has it last. For Res 6 there is no second
            // coefficient, and Dtt2_i is set to 0 so that no earlier value remains.
            if (p.Res == 5 && values(from(s, 7), z, d1, d2)) r.Zero_i = z, r.Dtt1_i = d1, r.Dtt2_i = d2;
            if (p.Res == 6 && values(from(s, 7), z, d1)) r.Zero_i = z, r.Dtt1_i = d1, r.Dtt2_i = 0.0f;
        } else if (starts(s, "D2TOF")) {
            float d1 = 0, d2 = 0, z = 0;
            if (p.Res == 5) {
                // The zero is optional, so the words are counted before reading: "D2TOF 7000 -2 5"
                // sets Zero_i to 5, while "D2TOF 7000 -2" leaves Zero_i as it was.
                if (word_count(from(s, 6)) == 3) {
                    if (values(from(s, 6), d1, d2, z)) r.Dtt1_i = d1, r.Dtt2_i = d2, r.Zero_i = z;
                } else if (values(from(s, 6), d1, d2)) {
                    r.Dtt1_i = d1, r.Dtt2_i = d2;
                }
            } else if (p.Res == 6) {
                p.Npr = 10;
            }
        } else if (starts(s, "TOFRG")) {
            float a = 0, st = 0, b = 0;
            if (values(from(s, 6), a, st, b)) {
                p.Thmin = a, p.Step = st, p.Thmax = b;
                r.Res_Tof_Min = a, r.Res_Tof_Max = b, r.Res_Range_Given = true;
            }
        } else if (starts(s, "D2TOT")) {
            float a = 0, b = 0, c = 0, d = 0;
            if (values(from(s, 6), a, b, c, d)) r.Dtt1t_i = a, r.Dtt2t_i = b, r.xcross_i = c, r.wcross_i = d;
        } else if (starts(s, "ZD2TOT")) {
            float z = 0, a = 0, b = 0, c = 0, d = 0;
            if (values(from(s, 7), z, a, b, c, d))
                r.Zerot_i = z, r.Dtt1t_i = a, r.Dtt2t_i = b, r.xcross_i = c, r.wcross_i = d;
        } else if (starts(s, "TWOTH")) {
            values(from(s, 6), r.TwoThetaBank);
        } else if (starts(s, "SIGMA")) {
            float a = 0, b = 0, c = 0;
            // The coefficients are listed from the highest index down, as in the GAMMA record.
            if (values(from(s, 6), a, b, c)) r.Sig2_i = a, r.Sig1_i = b, r.Sig0_i = c;
        } else if (starts(s, "GAMMA")) {
            float a = 0, b = 0, c = 0;
            if (values(from(s, 6), a, b, c)) r.Gamma2_i = a, r.Gamma1_i = b, r.Gamma0_i = c;
        } else if (starts(s, "ALFBE")) {
            float a = 0, b = 0, c = 0, d = 0;
            // Alpha and beta alternate: both terms of index 0 come first, then both of index 1.
            if (values(from(s, 6), a, b, c, d)) r.Alpha0_i = a, r.Beta0_i = b, r.Alpha1_i = c, r.Beta1_i = d;
        } else if (starts(s, "ALFBT")) {
            float a = 0, b = 0, c = 0, d = 0;
            if (values(from(s, 6), a, b, c, d)) r.Alpha0t_i = a, r.Beta0t_i = b, r.Alpha1t_i = c, r.Beta1t_i = d;
        } else if (starts(s, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
            // Has to be tested before the key without _SHIFT, which is its beginning and would
            // otherwise catch this header and read the rows without their shifts.
            line_table(s, 27, true, r);
        } else if (starts(s, "LIST_SIG_GAM_ALF_BET")) {
            line_table(s, 21, false, r);
        } else if (starts(s, "LISTALFBET")) {
            free_table(s, 3, r, 0);
        } else if (starts(s, "LIST_SHIFT")) {
            free_table(s, 2, r, 1);
        } else if (starts(s, "LISTSIGGAM")) {
            free_table(s, 3, r, 2);
        }
    }
}

// Used for Res 4 (d and two widths) and Res 8 (two asymmetry columns more). The first line that is
// not a comment or an accepted key must start with the row count; S2ENRG is not accepted for Res
// 8.
void table_section(int n, Pattern_Record& p, Resolution_Record& r) {
    const bool five = p.Res == 8;
    std::string s;
    while (next_line(s)) {
        if (starts(s, "!") || starts(s, "#")) continue;
        if (starts(s, "WAVE")) {
            wave(s, p, r);
            continue;
        }
        if (!five && starts(s, "S2ENRG")) {
            s2enrg(s, r);
            continue;
        }
        int count = 0;
        const std::string name = Pattern_Records[static_cast<std::size_t>(n - 1)].Resolution_File_Name;
        // Beyond 400 rows the table would be stored past its end; a count below 0 reads no rows.
        if (!values(s, count) || count > Max_Resolution_Rows) {
            fail(" => Error reading the number of rows of the resolution table in: " + name);
            return;
        }
        r.Res_Npoints = count;
        const int k = five ? 5 : 3;
        std::vector<float> v;
        // The rows are read as a plain stream of numbers, so a comment between them is an error.
        // With 10 rows of 5 columns, 50 numbers must follow.
        if (!number_stream(std::max(count, 0), k, v)) {
            fail(" => Error reading the resolution table in: " + name);
            return;
        }
        for (int i = 0; i < count; ++i) {
            const float* row = &v[static_cast<std::size_t>(i * k)];
            r.Res_X[i] = row[0], r.Res_Sig[i] = row[1], r.Res_Gam[i] = row[2];
            if (five) r.Res_SL[i] = row[3], r.Res_DL[i] = row[4];
        }
        return;
    }
    fail(" => Error reading the number of rows of the resolution table in: " +
         Pattern_Records[static_cast<std::size_t>(n - 1)].Resolution_File_Name);
}

}  // namespace

void Read_Resolution_File(int n) {
    // A number below 1 names no pattern: its records would be read outside the tables.
    if (n > Max_Resolution_Patterns || n < 1) {
        fail(rt::format("(a,i3,a)", "The external instrumental function can be given only for ", Max_Resolution_Patterns,
                        " patterns!"));
        return;
    }
    // Already open means that the previous pattern named the same file: reading goes on behind its
    // section, and the title line is not looked for again.
    if (!Resolution_File_Open) {
        Open_Run_File(13, n, 1);
        if (Engine_Error_Flag) return;
        std::string title;
        if (rt::read_record(Resolution_Unit, title).ok())
            Res_Title = odx::ftext::trimmed(title.substr(0, std::min<std::size_t>(title.size(), 132)));
    }
    Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    Resolution_Record& r = Resolution_Records[static_cast<std::size_t>(n - 1)];
    // Cleared before the section is read, so that the flags describe this reading alone and not an
    // earlier one of the same pattern.
    r.Res_Wave_Given = r.Res_Range_Given = r.Res_Cthm_Given = r.Res_Rpolarz_Given = false;
    r.Res_Geom_Given = r.Res_Asym_Given = false;
    r.Res_AlfBet_Table = r.Res_SigGam_Table = r.Res_Shift_Table = false;

    // Res 4 and 8 are tested first, so they select the table layout whatever Uni is.
    if (p.Res == 4 || p.Res == 8) table_section(n, p, r);
    else if (p.Uni == 1) tof_section(p, r);
    else cw_section(n, p, r);

    const int npatt = Run_Flags.NPATT;
    // n counts from 1, so index n is the next pattern; the test n >= npatt comes first to keep the
    // last pattern from looking past the run's patterns. Names are compared without surrounding
    // blanks.
    if (npatt < 2 || n >= npatt ||
        odx::ftext::trimmed(Pattern_Records[static_cast<std::size_t>(n)].Resolution_File_Name) !=
            odx::ftext::trimmed(p.Resolution_File_Name)) {
        rt::close(Resolution_Unit);
        Resolution_File_Open = false;
    } else {
        Resolution_File_Open = true;
    }
    // Must follow the section, which may have changed Job or stored a CTHM value: for these four
    // jobs Cthm ends as 0 whatever the file gave.
    if (p.Job == 1 || p.Job == 3 || p.Job == -1 || p.Job == -3) p.Cthm = 0.0f;
}

}  // namespace korvane
