/*
 * Fills the shared Run from the instruction file and the data files it names.
 * Read_Input_Instructions passes each keyword line to read_keyword, which stores values and opens
 * the data files; Check_Input_And_Read_Data then reads those files, when cell, space group and
 * column layout are all known, and settles the limits and the grid. Errors do not throw: fail
 * writes a message and sets Run.Run_Failed, and the caller has to leave by itself. The file and
 * line kept in place let a message name a damaged value.
 */
#include "densmap/densmap_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cell/cell_type.h"
#include "densmap/synthesis_run.h"
#include "math/degree_trigonometry.h"
#include "messages/messages.h"
#include "patterns/pattern_data_checks.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "scattering/chemical_table.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace densmap {

namespace ftext = odx::ftext;

namespace {

// Instruction, matrix and reflection lines are cut to this many characters before they are parsed,
// so anything further right is ignored. Lines of the atom file are not cut.
constexpr std::size_t Line_Width = 80;
constexpr int Max_Numbers = 15;

// Numbers of a line (at most 15 count).
struct Numbers {
    // Both vectors start at full length and filled with zeros.
    std::vector<float> v = std::vector<float>(Max_Numbers, 0.0f);
    std::vector<int> iv = std::vector<int>(Max_Numbers, 0);
    int n = 0;
};

Numbers read_numbers(std::string_view text) {
    Numbers r;
    odx::GETNUM(text, r.v, r.iv, r.n);
    // The clamp keeps loops that run up to n inside the vectors, which hold Max_Numbers values.
    r.n = std::min(r.n, Max_Numbers);
    return r;
}

// A word that reads as a number, such as a label "12".
bool reads_as_number(std::string_view word) {
    if (ftext::is_blank(word)) return false;
    Numbers r = read_numbers(word);
    return r.n >= 1 && !odx::String_Error_Flag;
}

// First four characters in lower case, blank-padded.
std::string key4(std::string_view text) { return ftext::pad(odx::Lower_Case(text.substr(0, std::min<std::size_t>(4, text.size()))), 4); }

std::string first_word(std::string_view text) {
    std::string s(text);
    std::string word;
    int rest = 0;
    odx::Cut_First_Word(s, rest, word);
    return word;
}

std::string after_first_word(std::string_view text) {
    std::string s(text);
    odx::Cut_First_Word(s);
    return s;
}

// The file being read and its current line, named by the refusal of a damaged value.
struct Reading_Place {
    std::string file;
    int line = 0;
};
// One place serves every file read here, so read_from must come before the first read_counted of a
// new file. Otherwise a message would name the previous file and continue its line count.
Reading_Place place;

void read_from(const std::string& file) { place = {ftext::trimmed(file), 0}; }

// Errors go to the listing.
void fail(std::string_view message) {
    odx::Show_Error(message, Listing_Unit);
    // Setting the flag is what stops the run: the loop of Read_Input_Instructions tests it before
    // each line, and Run_Synthesis_Program before each step.
    Run.Run_Failed = true;
}

// One record of the file being read, counted.
rt::IoResult read_counted(int unit, std::string& record) {
    const rt::IoResult io = rt::read_record(unit, record);
    // The end of the file adds no line, but a record that fails to read does, so the number is
    // that of the line in trouble. Comment and blank lines count as well.
    if (!io.end_of_file()) ++place.line;
    return io;
}

// The numbers of a line as data: a value that is infinite (1e39 overflows a real) or beyond
// 1e18 refuses the file at its line; the square of a larger structure factor overflows the
// real Patterson and |F|^2 sums, and four times a larger cell edge the grid count.
bool refused(const Numbers& x) {
    for (int i = 0; i < x.n; ++i) {
        if (odx::Check_Pattern_Value(x.v[static_cast<std::size_t>(i)]) != odx::Pattern_Data_Fault::none) {
            fail(odx::Pattern_Fault_Message(place.file, place.line, odx::Pattern_Data_Fault::value));
            return true;
        }
    }
    return false;
}

// An index or a count is the integer part of its number (300 for 3e2). A number beyond the
// 32-bit integers has no integer part that an int holds: its conversion would overflow.
bool integer_part(float v, int& out) {
    // The comparison is negated so that a NaN, which compares false with everything, is refused
    // too. 2147483648 is 2^31, one more than the largest int.
    if (!(std::fabs(v) < 2147483648.0f)) {
        fail(odx::Pattern_Fault_Message(place.file, place.line, odx::Pattern_Data_Fault::none) +
             "an index or a count is beyond the integers!");
        return false;
    }
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
    out = static_cast<int>(std::trunc(v));
    return true;
}

// Callers must have checked that N_Atoms is below Max_Atoms and that x holds at least three
// numbers; neither is tested here. The slot is reset first, so nothing of an earlier atom remains
// in it.
void add_atom(const std::string& label, const Numbers& x) {
    odx::Atom_Type& a = Run.Atoms.Atoms[static_cast<std::size_t>(Run.Atoms.N_Atoms)];
    a = odx::Atom_Type{};
    a.Label = label;
    odx::Chemical_Symbol_From_Label(label, a.Chem_Symbol);
    a.Coords = {x.v[0], x.v[1], x.v[2]};
    a.Active = true;
    ++Run.Atoms.N_Atoms;
}

// One keyword line; returns true when the instructions end.
bool read_keyword(const std::string& line);

// Takes the rows from the lines that follow the keyword line, so it moves Input_Unit forward
// itself. Unlike the main loop it skips no blank or comment lines: a blank line has no numbers and
// ends the run with the format error.
bool read_matrix_rows(int first_row) {
    for (int row = first_row; row < 3; ++row) {
        std::string text;
        if (!read_counted(Input_Unit, text).ok()) {
            fail("Reading the Matrix...");
            return false;
        }
        Numbers x = read_numbers(ftext::skip_blanks(text.substr(0, std::min(text.size(), Line_Width))));
        if (refused(x)) return false;
        if (x.n != 3) {
            fail("Invalid format for transformation U matrix");
            return false;
        }
        for (int c = 0; c < 3; ++c) Run.Transformation[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = x.v[static_cast<std::size_t>(c)];
    }
    return true;
}

// Sets Synthesis_Kind from the first word, and for "patt" from the second word too.
// Synthesis_Given is set only at the very end, so a refused type never counts as given.
void read_four(const std::string& rest) {
    Synthesis_Run& r = Run;
    const std::string sub = key4(rest);
    if (sub == "fobs") {
        r.Synthesis_Kind = 1;
        const std::string low = odx::Lower_Case(rest);
        if (low.find("msf") != std::string::npos) r.Signed_F = true;
        if (low.find("sflist") != std::string::npos) r.Structure_Factor_Listing_Wanted = true;
        const std::size_t mem = low.find("mem");
        if (mem != std::string::npos) {
            r.MEM_Mode = true;
            // Everything after "mem" is taken as the file name, so options must stand before it.
            // The name is cut from rest and not from the lower-case copy, because capitals matter
            // in file names on many systems.
            r.MEM_Density_File = ftext::adjustl(rest.substr(mem + 3));
            if (!rt::file_exists(r.MEM_Density_File)) {
                fail("File with Maximum Entropy Density doesn't exist!");
                return;
            }
        }
    } else if (sub == "fcal") {
        r.Synthesis_Kind = 2;
    } else if (sub == "diff") {
        r.Synthesis_Kind = 3;
    } else if (sub == "patt") {
        const std::string kind = key4(after_first_word(rest));
        if (kind == "fosq") r.Synthesis_Kind = 4;
        else if (kind == "fcsq") r.Synthesis_Kind = 5;
        else {
            fail("Patterson type wrong");
            return;
        }
    } else if (sub == "aabb" || sub == "user") {
        r.Synthesis_Kind = 6;
    } else {
        fail("Fourier Synthesis Type Wrong");
        return;
    }
    r.Synthesis_Given = 1;
}

void read_refl(const std::string& rest) {
    Synthesis_Run& r = Run;
    const std::string sub = key4(rest);
    Numbers x = read_numbers(after_first_word(rest));
    if (refused(x)) return;
    if (sub == "sran") {
        if (x.n != 2) return fail("You must write the values for (Smax-Smin) range");
        // The two values may come in either order. In Limits_Given bit 1 stands for a lower limit
        // and bit 2 for an upper one, so 3 means both; separate smin and smax lines reach the same
        // state through their |=.
        r.S_Max = std::max(x.v[0], x.v[1]);
        r.S_Min = std::min(x.v[0], x.v[1]);
        r.Limits_Given = 3;
    } else if (sub == "smax") {
        if (x.n != 1) return fail("Write the value for Smax");
        r.S_Max = x.v[0];
        r.Limits_Given |= 2;
    } else if (sub == "smin") {
        if (x.n != 1) return fail("Write the value for Smin");
        r.S_Min = x.v[0];
        r.Limits_Given |= 1;
    } else if (sub == "sigm") {
        if (x.n != 1) return fail("Write the value for Sigma");
        r.Sigma_Cut = x.v[0];
    } else {
        fail("In reflections limits");
    }
}

// Builds Format_Columns, which is indexed by quantity in the order of names and holds the column
// counted from 1, or 0 when the quantity is absent. "h k l fobs sigma" gives {1, 2, 3, 4, 0, 5, 0,
// 0, 0}.
void read_form(const std::string& rest) {
    Synthesis_Run& r = Run;
    std::vector<std::string> words(Max_Numbers);
    int n = 0;
    odx::Split_Words(rest, words, n, 5);
    n = std::min(n, Max_Numbers);
    if (n <= 0) return fail("You are using an incorrect format for reading data...");
    // Columns of an earlier format line, if there was one, must not survive into this layout.
    r.Format_Columns.fill(0);
    for (int i = 0; i < n; ++i) {
        // Two characters decide: "Phase" is compared as "ph". One-letter names are padded with a
        // blank, so "hk" does not pass for "h " and is refused.
        const std::string w = ftext::pad(odx::Lower_Case(words[static_cast<std::size_t>(i)]), 2).substr(0, 2);
        static constexpr std::string_view names[9] = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
        const auto* it = std::find(std::begin(names), std::end(names), w);
        if (it == std::end(names)) return fail("In the format instructions");
        r.Format_Columns[static_cast<std::size_t>(it - std::begin(names))] = i + 1;
    }
    r.Format_Given = 1;
}

void read_file(const std::string& rest) {
    Synthesis_Run& r = Run;
    const std::string sub = key4(rest);
    const std::string name = first_word(after_first_word(rest));
    // The blank is part of the match, since key4 pads short words to four characters. "binary"
    // becomes "bina" and ends in the error below.
    if (sub == "bin ") {
        r.Binary_Requested = 1;
        // A name without a dot gets the extension, so "map" becomes "map.bin". With no name the
        // one derived from the input file by Read_Command_Line stays.
        if (!name.empty()) r.Binary_File = name.find('.') == std::string::npos ? name + ".bin" : name;
    } else if (sub == "fou ") {
        if (!name.empty()) r.Reflections_File = name;
        if (!rt::file_exists(r.Reflections_File)) {
            return fail(ftext::cat({"Opening the HKL - F's Data File: ", ftext::trim_right(r.Reflections_File)}));
        }
        // A second file command replaces the first, so the unit is freed before it is opened
        // again. The file then stays open until Check_Input_And_Read_Data reads and closes it.
        if (rt::is_open(Reflections_Unit)) rt::close(Reflections_Unit);
        if (!rt::open_read(Reflections_Unit, r.Reflections_File).ok()) {
            return fail(ftext::cat({"Opening the HKL - F's Data File: ", ftext::trim_right(r.Reflections_File)}));
        }
        r.Files_Given |= 1;
    } else if (sub == "atom") {
        // Without a name only the bit is set. Check_Input_And_Read_Data also wants a name in
        // Atoms_File before it reads, so with none there the atoms from the instruction lines are
        // kept.
        if (name.empty()) {
            r.Files_Given |= 2;
            return;
        }
        if (r.Atoms_Given) return fail("Atom command incompatible with atoms file");
        if (!rt::file_exists(name)) return fail(ftext::cat({"Opening the ATM Data File: ", name}));
        r.Atoms_File = name;
        if (rt::is_open(Atoms_Unit)) rt::close(Atoms_Unit);
        if (!rt::open_read(Atoms_Unit, r.Atoms_File).ok()) return fail(ftext::cat({"Opening the ATM Data File: ", name}));
        r.Files_Given |= 2;
    } else {
        fail("In File command...");
    }
}

void read_list(const std::string& rest) {
    Synthesis_Run& r = Run;
    const std::string sub = key4(rest);
    if (sub == "atom") {
        r.List_Option |= 1;
    } else if (sub == "dist") {
        r.List_Option |= 2;
        Numbers x = read_numbers(after_first_word(rest));
        if (refused(x)) return;
        // A single distance is ambiguous and refused, while none at all keeps the limits already
        // in Run. Two are sorted, so "3.5 0.5" means from 0.5 to 3.5.
        if (x.n == 1) return fail("In List Dist values");
        if (x.n >= 2) {
            r.Distance_Min = std::min(x.v[0], x.v[1]);
            r.Distance_Max = std::max(x.v[0], x.v[1]);
        }
        if (x.n == 3) r.Angle_Limit = x.v[2];
    } else {
        fail("In List command...");
    }
}

// False means go on with the next line. It is also returned after an error, where Run_Failed and
// not the return value ends the reading.
bool read_keyword(const std::string& line) {
    Synthesis_Run& r = Run;
    const std::string key = key4(line);
    const std::string rest = after_first_word(line);
    if (key == "titl") {
        std::string t = odx::Lower_Case(rest);
        r.Title = ftext::is_blank(t) ? std::string(" !****  densmap Maps Calculations Program ****!")
                                     : ftext::trimmed(t.substr(0, std::min(t.size(), Line_Width)));
        r.Title_Given = 1;
    } else if (key == "cell") {
        Numbers x = read_numbers(rest);
        if (refused(x)) return false;
        if (x.n != 6) {
            fail("Cell Parameters in Input File");
            return false;
        }
        // Cleared first, so that the test after Define_Cell sees the outcome of this call and not
        // an older error.
        odx::Reset_Cell_Error();
        odx::Define_Cell({x.v[0], x.v[1], x.v[2]}, {x.v[3], x.v[4], x.v[5]}, r.Cell);
        if (odx::Cell_Error_Flag) {
            fail(odx::Cell_Error_Message);
            return false;
        }
        r.Cell_Given = 1;
    } else if (key == "f000") {
        Numbers x = read_numbers(rest);
        if (refused(x)) return false;
        if (x.n > 2) {
            fail("F000 Parameters in Input File");
            return false;
        }
        // A keyword without numbers sets F000 to zero. The scale changes only when a second number
        // is there.
        r.F000 = x.n >= 1 ? x.v[0] : 0.0f;
        if (x.n == 2) r.Scale = x.v[1];
    } else if (key == "spgr") {
        r.Space_Group_Symbol = ftext::trimmed(odx::Upper_Case(rest.substr(0, std::min<std::size_t>(rest.size(), 12))));
        odx::Set_SpaceGroup(r.Space_Group_Symbol, r.Space_Group);
        if (odx::Symmetry_Error_Flag) {
            fail(odx::Symmetry_Error_Message);
            return false;
        }
        r.Space_Group_Given = 1;
    } else if (key == "atom") {
        const std::string label = first_word(rest).substr(0, 4);
        // A numeric label means the name was left out. In "atom 0.1 0.2 0.3 0.5" the 0.1 would
        // otherwise become the label and the other three numbers the coordinates.
        if (reads_as_number(label)) {
            fail("Name of the atom not found");
            return false;
        }
        Numbers x = read_numbers(after_first_word(rest));
        if (refused(x)) return false;
        if (x.n < 3) {
            fail("Coordinates of the atom are wrong");
            return false;
        }
        // The list has a fixed size, so an atom too many is reported and dropped, and the run goes
        // on. This test also guards the unchecked index in add_atom.
        if (r.Atoms.N_Atoms >= Max_Atoms) {
            odx::Show_Info("You have exceeded the maximum number of atoms, skipping...", Listing_Unit);
        } else {
            add_atom(label, x);
        }
        r.Atoms_Given = 1;
    } else if (key == "four") {
        read_four(rest);
    } else if (key == "tran") {
        r.Transformation_Given = 1;
        if (key4(rest) == "matr") {
            Numbers x = read_numbers(after_first_word(rest));
            if (refused(x)) return false;
            if (x.n == 9) {
                // Nine numbers fill the matrix row by row: number 5, counted from 0, goes to row
                // 1, column 2.
                for (std::size_t i = 0; i < 9; ++i) r.Transformation[i / 3][i % 3] = x.v[i];
            } else if (x.n == 3) {
                // Three numbers are the first row only, and the next two lines must give the
                // others. With no numbers at all, the three lines after the keyword give the whole
                // matrix.
                for (std::size_t i = 0; i < 3; ++i) r.Transformation[0][i] = x.v[i];
                read_matrix_rows(1);
            } else if (x.n == 0) {
                read_matrix_rows(0);
            } else {
                fail("In U transformation matrix");
            }
        }
    } else if (key == "refl") {
        read_refl(rest);
    } else if (key == "grid") {
        Numbers x = read_numbers(rest);
        if (refused(x)) return false;
        if (x.n != 3) {
            fail("In Grid values");
            return false;
        }
        for (std::size_t a = 0; a < 3; ++a)
            if (!integer_part(x.v[a], r.Grid[a])) return false;
        r.Grid_Given = 1;
    } else if (key == "form") {
        read_form(rest);
    } else if (key == "file") {
        read_file(rest);
    } else if (key == "scan") {
        Numbers x = read_numbers(rest);
        if (refused(x)) return false;
        if (x.n != 1) {
            fail("You need indicate the number of peaks to found...");
            return false;
        }
        if (!integer_part(x.v[0], r.Peaks_Wanted)) return false;
        r.Peaks_Requested = 1;
    } else if (key == "list") {
        read_list(rest);
    } else if (key == "end ") {
        return true;
    } else {
        fail(ftext::cat({"Unknown command name: ", key}));
    }
    return false;
}

// Adds every atom of the already opened file after those in the list, so the caller sets N_Atoms
// to zero first. There is no comment syntax here: each line must give a label and at least three
// numbers.
void read_atoms_file() {
    Synthesis_Run& r = Run;
    std::string line;
    read_from(r.Atoms_File);
    while (true) {
        const rt::IoResult io = read_counted(Atoms_Unit, line);
        if (io.end_of_file()) break;
        if (!io.ok()) return fail("Reading the Atom File...");
        const std::string label = first_word(line).substr(0, 10);
        if (reads_as_number(label)) return fail("Name of the atom not found");
        Numbers x = read_numbers(after_first_word(line));
        if (refused(x)) return;
        if (x.n < 3) return fail("In coordinates of the atom");
        if (r.Atoms.N_Atoms >= Max_Atoms) {
            odx::Show_Info("You have exceeded the maximum number of atoms", Listing_Unit);
            // Reading goes on although the list is full, so the remaining lines are still checked
            // for errors.
            continue;
        }
        add_atom(label, x);
    }
}

// Turns each data line into a Synthesis_Reflection through Format_Columns. It needs the cell for S
// and the space group for Mult, which is why the caller tests for both beforehand. Four things end
// it without an error: the end of the file, a "Phase" line, a reflection 0 0 0 and a full list.
void read_reflections_file() {
    Synthesis_Run& r = Run;
    const auto& col = r.Format_Columns;
    int counted = 0;
    int headers = 0;
    std::string record;
    read_from(r.Reflections_File);
    while (true) {
        const rt::IoResult io = read_counted(Reflections_Unit, record);
        if (io.end_of_file()) break;
        if (!io.ok()) return fail("In the Reflections File");
        const std::string line = record.substr(0, std::min(record.size(), Line_Width));
        // Only the very first character marks a comment; such lines count neither as data nor as
        // headings.
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
        ++counted;
        // From the sixth line that is not a comment, the word "Phase" ends the data. In the first
        // five it may belong to a heading, which must not stop the reading.
        if (counted > 5 && line.find("Phase") != std::string::npos) break;
        Numbers x = read_numbers(line);
        if (refused(x)) return;
        // Up to three lines of fewer than five numbers (headings, notes, blank lines) are
        // passed over wherever they stand.
        if (x.n < 5) {
            if (++headers > 3) return fail("In the Reflections File...");
            continue;
        }
        // A quantity without a column, or whose column lies beyond the numbers on this line, reads
        // as 0. With c = 4 the fourth number, x.v[3], is returned.
        auto value = [&](int c) { return c >= 1 && c <= x.n ? x.v[static_cast<std::size_t>(c - 1)] : 0.0f; };
        Synthesis_Reflection f;
        if (!integer_part(value(col[0]), f.h) || !integer_part(value(col[1]), f.k) || !integer_part(value(col[2]), f.l))
            return;
        // A line with all three indices zero closes the list and is not stored itself.
        if (f.h == 0 && f.k == 0 && f.l == 0) break;
        // The symmetry images of an index (sums of up to three products) and 2 H + 1 of the
        // grid must stay within the 32-bit integers.
        constexpr int index_limit = std::numeric_limits<int>::max() / 3;
        if (std::abs(f.h) > index_limit || std::abs(f.k) > index_limit || std::abs(f.l) > index_limit) {
            return fail(ftext::cat({"In the Reflections File ", ftext::trim_right(r.Reflections_File), ", line ",
                                    std::to_string(place.line), ": an index beyond ", std::to_string(index_limit)}));
        }
        f.Fobs = value(col[3]);
        f.Fcal = value(col[4]);
        f.Sigma = value(col[5]);
        float phase = value(col[6]);
        f.A = value(col[7]);
        f.B = value(col[8]);
        // Without a column for Fcal its size comes from the two parts: A = 3 and B = 4 give 5.
        if (col[4] == 0 && (f.A != 0.0f || f.B != 0.0f)) f.Fcal = std::sqrt(f.A * f.A + f.B * f.B);
        if (col[6] == 0 && std::fabs(f.A) > 0.0f) phase = odx::Atan2_Deg_sp(f.B, f.A);
        // Here the sign of Fobs carries the phase: -12.5 becomes 12.5 with phase 180. Fcal takes
        // the same size, and a phase or Fcal read from the line is overwritten.
        if (r.Signed_F) {
            phase = f.Fobs < 0.0f ? 180.0f : 0.0f;
            f.Fobs = std::fabs(f.Fobs);
            f.Fcal = f.Fobs;
        }
        // Tested just before storing, so a file with exactly Max_Reflections reflections gives no
        // message. One more ends the reading with a note, and those already stored are used.
        if (r.Reflection_Count >= Max_Reflections) {
            odx::Show_Info(ftext::cat({"You have more than ", std::to_string(Max_Reflections), " reflections"}),
                           Listing_Unit);
            break;
        }
        const odx::Vec3i hkl{f.h, f.k, f.l};
        f.S = odx::Sin_Theta_Over_Lambda(hkl, r.Cell);
        f.Mult = odx::Reflection_Multiplicity(hkl, r.Space_Group, false);
        // std::fmod keeps the sign of its first argument, so ten full turns are added to bring
        // negative phases into 0 to 360: -90 becomes 3510 and then 270.
        f.Phase = std::fmod(phase + 3600.0f, 360.0f);
        r.Reflections.push_back(f);
        ++r.Reflection_Count;
    }
}

// Takes the larger of four points per unit of cell edge and 2 H + 1 points for the highest index
// H, then rounds up. An edge of 10.2 asks for 41 and H = 12 for 25, so the axis gets 64.
int automatic_count(int axis) {
    const float length = Run.Cell.lengths[static_cast<std::size_t>(axis)];
    const long long by_length = std::llround(4.0 * static_cast<double>(length));
    const long long by_index = 2LL * Run.Index_Max[static_cast<std::size_t>(axis)] + 1;
    // A count beyond 2**20 stays as it is (the synthesis refuses it); within an int.
    const long long count = std::min<long long>(std::max(by_length, by_index), std::numeric_limits<int>::max());
    return Power_Of_Two_Grid(static_cast<int>(count));
}

}  // namespace

// Rounds up to a power of two, and never below 8: 5 gives 8, 48 gives 64, and 64 stays 64. Zero
// and negative counts also give 8.
int Power_Of_Two_Grid(int count) {
    constexpr int top = 1 << 20;
    // Leaving early also protects the loop, where doubling n toward a count above 2^30 would
    // overflow an int.
    if (count > top) return count;
    int n = 8;
    while (n < count) n *= 2;
    return n;
}

// Reads until the "end" keyword, the end of the file or the first error, so a file without "end"
// is accepted.
void Read_Input_Instructions() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    std::string record;
    read_from(r.Input_File);
    while (!r.Run_Failed) {
        const rt::IoResult io = read_counted(Input_Unit, record);
        if (io.end_of_file()) break;
        if (!io.ok()) {
            fail("Reading instructions on Input File");
            break;
        }
        // The cut comes before the shift to the left, so leading blanks use up part of the width.
        const std::string line = ftext::adjustl(record.substr(0, std::min(record.size(), Line_Width)));
        if (line.empty() || line[0] == '!') continue;
        if (read_keyword(line)) break;
    }
    // Multiplicities wait until all lines are read, because the space group may be given after the
    // atoms.
    if (r.Space_Group_Given) {
        for (int i = 0; i < r.Atoms.N_Atoms; ++i) {
            odx::Atom_Type& a = r.Atoms.Atoms[static_cast<std::size_t>(i)];
            a.Mult = odx::Site_Multiplicity(a.Coords, r.Space_Group);
        }
    }
}

// Expects the state left by Read_Input_Instructions, with the data files still open on their
// units. Atoms are completed first, since a maximum entropy run needs them but leaves before the
// reflections.
void Check_Input_And_Read_Data() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    if (!r.Cell_Given) return fail("You must provide cell parameters");
    if (!r.Space_Group_Given) return fail("You must provide the symbol of the Space Group");
    if ((r.Files_Given & 2) && !r.Atoms_File.empty()) {
        // The file replaces the list: atoms from instruction lines that came after the file
        // command are overwritten.
        r.Atoms.N_Atoms = 0;
        read_atoms_file();
        rt::close(Atoms_Unit);
        if (r.Run_Failed) return;
        r.Atoms_Given = 1;
    }
    for (int i = 0; i < r.Atoms.N_Atoms; ++i) {
        odx::Atom_Type& a = r.Atoms.Atoms[static_cast<std::size_t>(i)];
        // Done after the atom file is read, so that atoms from either source get their ratio.
        a.Occ = odx::Site_Occupancy_Ratio(a.Coords, r.Space_Group);
    }
    if (!r.Synthesis_Given) return fail("You need give the type of Fourier synthesis");
    // The density comes from its own file in this mode, so no reflections are required and the
    // limits and grid below are left alone.
    if (r.MEM_Mode) return;
    if (!(r.Files_Given & 1)) return fail("You must provide a Reflections File");

    r.Reflection_Count = 0;
    r.Reflections.clear();
    // The default layout is h, k, l, Fobs, Fcal and phase in columns 1 to 6, with no sigma and no
    // A or B parts.
    if (!r.Format_Given) r.Format_Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
    if (r.Format_Columns[0] == 0 || r.Format_Columns[1] == 0 || r.Format_Columns[2] == 0) {
        rt::close(Reflections_Unit);
        return fail("No defined HKL-index");
    }
    read_reflections_file();
    rt::close(Reflections_Unit);
    if (!r.Run_Failed && r.Reflections.empty()) fail("No reflection in the Reflections File");
    // Both data files are done, so later messages must not name the last line read.
    place = {};
    if (r.Run_Failed) return;

    // Index and sin(theta)/lambda limits of the data; without reflections both stay 0.
    r.Index_Limits = {};
    r.Index_Max = {};
    float smin = 0.0f;
    float smax = 0.0f;
    for (int n = 0; n < r.Reflection_Count; ++n) {
        const Synthesis_Reflection& f = r.Reflections[static_cast<std::size_t>(n)];
        const int hkl[3] = {f.h, f.k, f.l};
        for (std::size_t a = 0; a < 3; ++a) {
            // The first reflection seeds both limits. Starting from zero instead would give a
            // wrong minimum for data whose indices are all positive.
            if (n == 0 || hkl[a] < r.Index_Limits[a][0]) r.Index_Limits[a][0] = hkl[a];
            if (n == 0 || hkl[a] > r.Index_Limits[a][1]) r.Index_Limits[a][1] = hkl[a];
        }
        if (n == 0 || f.S < smin) smin = f.S;
        if (n == 0 || f.S > smax) smax = f.S;
    }
    // The largest index in size, whatever its sign: limits of -7 and 5 give 7.
    for (std::size_t a = 0; a < 3; ++a) r.Index_Max[a] = std::max(-r.Index_Limits[a][0], r.Index_Limits[a][1]);
    // Limits from the instructions can only narrow the range of the data. If the data start at
    // 0.05, a given S_Min of 0.01 becomes 0.05, while 0.1 stays.
    r.S_Min = (r.Limits_Given & 1) ? std::max(r.S_Min, smin) : smin;
    r.S_Max = (r.Limits_Given & 2) ? std::min(r.S_Max, smax) : smax;

    if (r.Grid_Given) {
        bool too_small = false;
        for (int a = 0; a < 3; ++a) {
            // A grid needs more than 2 H points along an axis. With H = 12 a count of 24 is too
            // small, while 25 passes and is later rounded up to 32.
            if (2LL * r.Index_Max[static_cast<std::size_t>(a)] >= r.Grid[static_cast<std::size_t>(a)]) {
                too_small = true;
                break;
            }
        }
        if (too_small) {
            odx::Show_Info("Modifying your Grid dimensions: Grid > 2 H max", Listing_Unit);
            // One axis that is too small is enough to replace the counts of all three, not just
            // its own.
            for (int a = 0; a < 3; ++a) r.Grid[static_cast<std::size_t>(a)] = automatic_count(a);
        } else {
            for (int& g : r.Grid) g = Power_Of_Two_Grid(g);
        }
    } else {
        for (int a = 0; a < 3; ++a) r.Grid[static_cast<std::size_t>(a)] = automatic_count(a);
    }
}

}  // namespace densmap
