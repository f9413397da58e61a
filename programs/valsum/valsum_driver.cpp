/*
 * Runs a whole Valsum calculation: it finds the input file, reads and lists the structure, takes
 * the keywords, then calls the distance, distortion and bond-valence steps in a fixed order. The
 * steps share Settings, Cell, Space_Group, Atoms and BV_Atoms, which Valsum_Main resets at its
 * start. Keywords are taken from a .cfl input after the atoms' charges have been checked; a .cif
 * input gets a plain distance listing instead. Input errors found early return 1, while a geometry
 * error or a failed bond-valence step ends the process through Stop_In_Error.
 */
#include "valsum/valsum_driver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "atoms/atom_listing.h"
#include "atoms/cfl_writer.h"
#include "atoms/cif_writer.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "bondvalence/bv_energy_table.h"
#include "geometry/geometry_state.h"
#include "geometry/restraints_file.h"
#include "math/math_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "scattering/chemical_table.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"
#include "valsum/valsum_bond_valence.h"
#include "valsum/valsum_distortion.h"
#include "valsum/valsum_settings.h"
#include "valsum/valsum_vesta.h"

namespace valsum {

namespace ftext = odx::ftext;

namespace {

// The keyword file of a CIF's structure.  Where the group's symbol would not read back, its
// operators are written as SYMM lines in place of the Spgr line.
void write_keyword_file(int unit, const std::string& title, const odx::Cell_Type& cell, const odx::Space_Group_Type& g,
                        const odx::Atom_List_Type& atoms) {
    // The title is written as it comes, so the caller has to put the "Title" keyword into it.
    rt::write_record(unit, title);
    odx::Write_CFL_Reading_Back(unit, cell, g, atoms);
}

void screen(std::string_view text) { rt::write_record(rt::screen_unit, text); }
void listing(std::string_view text) { rt::write_record(Listing_Unit, text); }


void write_banner(int unit, bool final_blank) {
    static constexpr std::string_view lines[] = {
        "                      ==============================",
        "                      ====== PROGRAM VALSUM ======",
        "                      ==============================",
        "    ***********************************************************************",
        "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *",
        "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
        "    ***********************************************************************",
        "                     (QJV - KVQ, version: December 2026 )",
    };
    rt::write_record(unit, "");
    rt::write_record(unit, "");
    for (std::string_view l : lines) rt::write_record(unit, l);
    rt::write_record(unit, "");
    if (final_blank) rt::write_record(unit, " ");
}

// The text after the first blank of a line.
std::string after_first_blank(const std::string& line) {
    // Drops the keyword together with a single blank. Further blanks stay at the front of the
    // result, and a line without a blank gives an empty string.
    const std::size_t b = line.find(' ');
    return b == std::string::npos ? std::string() : line.substr(b + 1);
}

// The substr is clamped to the text's length, so a text shorter than the key simply compares
// unequal.
bool starts_with(std::string_view text, std::string_view key) { return text.substr(0, key.size()) == key; }

std::string cut(std::string_view text, std::size_t n) { return std::string(text.substr(0, std::min(n, text.size()))); }

// Takes the upper-cased MAP or BVEL line and fills the grid, the distance limit and the test ion
// in Settings. It is the caller that makes sure no other keyword arrives here.
void read_map_line(const std::string& line) {
    Valsum_Settings& s = Settings;
    // Four columns are skipped, which covers both "BVEL" and "MAP" with its blank.
    const std::string values = line.size() > 4 ? line.substr(4) : std::string();
    int na = 0, nb = 0, nc = 0;
    std::string species;
    float drmax = 0.0f, delta = 0.0f;
    // The full form with six values is tried first, then the form without delta, which leaves
    // s.Delta as it was. When neither reads, all values are set again, since a failed read may
    // have filled some of them, and the grid becomes 32 by 32 by 32 with a limit of 4.0.
    if (rt::read_list_from(values, na, nb, nc, species, drmax, delta).ok()) {
        s.Delta = delta;
    } else if (!rt::read_list_from(values, na, nb, nc, species, drmax).ok()) {
        na = nb = nc = 32;
        species = "    ";
        drmax = 4.0f;
    }
    s.Na = na;
    s.Nb = nb;
    s.Nc = nc;
    s.Drmax = drmax;
    // The species code is held as exactly four columns: longer text is cut and shorter text is
    // padded with blanks.
    s.Test_Species = ftext::pad(odx::Upper_Case(cut(species, 4)), 4);
    std::string symbol;
    odx::Chemical_Symbol_From_Label(ftext::trim_right(s.Test_Species), symbol);
    s.Test_Symbol = odx::Upper_Case(symbol);
    // The charge follows the sign: "LI+1" gives 1, "O-2" gives -2.
    const std::string& code = s.Test_Species;
    // A plus sign is looked for first. After it just the digits are read, while with a minus the
    // read begins at the sign itself so that the value comes out negative. A code without a sign,
    // or with an unreadable number, gives a charge of 0.
    float q = 0.0f;
    const std::size_t plus = code.find('+');
    const std::size_t minus = code.find('-');
    bool read = false;
    if (plus != std::string::npos) read = rt::read_list_from(code.substr(plus + 1), q).ok();
    else if (minus != std::string::npos) read = rt::read_list_from(code.substr(minus), q).ok();
    s.Test_Charge = read ? q : 0.0f;
    if (starts_with(line, "MAP")) s.Sum_Map = true;
    else s.Landscape = true;
}

}  // namespace

void Stop_In_Error() {
    // What the run wrote goes in place, as at a normal end; a failed write keeps the old files.
    rt::commit_replacements();
    rt::stop_program(1);
}

// Reduces an argument to the base name the output names are built on: "quartz.cif" becomes
// "quartz", and a folder in front is kept. The search is case-sensitive and cuts at the first
// match, so "a.cfl.old" gives "a" and "a.CIF" stays whole. The extension does not select the input
// type; Valsum_Main looks for the .cfl file first.
std::string File_Code_From_Argument(const std::string& arg) {
    std::string code = cut(arg, 256);
    std::size_t p = code.find(".cfl");
    if (p != std::string::npos) code = code.substr(0, p);
    p = code.find(".cif");
    if (p != std::string::npos) code = code.substr(0, p);
    return ftext::trimmed(code);
}

// Fills Settings from the lines of a .cfl file. A keyword is recognised by its first columns in
// any case, and lines that match none are passed over. The tests run in order and most end with
// continue, so a longer keyword must be tested before a shorter one that begins it.
void Read_Valsum_Keywords(const std::vector<std::string>& lines) {
    Valsum_Settings& s = Settings;
    for (const std::string& typed : lines) {
        const std::string up = odx::Upper_Case(typed);
        // Five columns are dropped, so both "TITL x" and "TITLE x" work. The title is taken from
        // the upper-cased line and loses its lower case.
        if (starts_with(up, "TITL")) {
            s.Title = up.size() > 5 ? ftext::trimmed(up.substr(5)) : std::string();
            continue;
        }
        if (starts_with(up, "BVPAR")) {
            if (static_cast<int>(s.BV_Lines.size()) < Max_User_Lines) s.BV_Lines.push_back(cut(after_first_blank(up), 80));
            continue;
        }
        // The commands are taken from the typed line, not the upper-cased one, so their case is
        // preserved. Lines beyond Max_User_Lines are not stored, as for the two parameter
        // keywords.
        if (starts_with(up, "KVS_CMD")) {
            if (static_cast<int>(s.Viewer_Commands.size()) < Max_User_Lines)
                s.Viewer_Commands.push_back(cut(after_first_blank(typed), 80));
            continue;
        }
        // Has to stand before the "BVEL" test further down, which this keyword also matches;
        // otherwise a parameter line would be read as a map request.
        if (starts_with(up, "BVELPAR")) {
            if (static_cast<int>(s.BVEL_Lines.size()) < Max_User_Lines) s.BVEL_Lines.push_back(cut(after_first_blank(up), 80));
            continue;
        }
        // The two values are read as a pair. If the pair does not read, both take their defaults,
        // even when the first number alone was readable.
        if (starts_with(up, "DMAX")) {
            float a = 0.0f, b = 0.0f;
            if (rt::read_list_from(typed.substr(4), a, b).ok()) {
                s.Dmax = a;
                s.Dangl = b;
            } else {
                s.Dmax = 3.2f;
                s.Dangl = 0.0f;
            }
            continue;
        }
        // Not caught by the "RESTR" test, as the fifth letter differs, so this line sets the two
        // limits without asking for restraints.
        if (starts_with(up, "RESTDA")) {
            float a = 0.0f, b = 0.0f;
            if (rt::read_list_from(typed.substr(6), a, b).ok()) {
                s.Rdmax = a;
                s.Ramin = b;
            } else {
                s.Rdmax = 2.5f;
                s.Ramin = 45.0f;
            }
            continue;
        }
        if (starts_with(up, "RESTR_FILE")) {
            // Leading blanks dropped: the front end writes "RESTR_FILE   name", and the
            // name with the two blanks after the first would send the restraints to a file
            // other than the one it names and reads back.
            s.Restraints_File = ftext::adjustl(after_first_blank(typed));
            s.Restraints_File_Given = true;
            // The scan goes on: the line matches "RESTR" as well.
        } else {
            if (starts_with(up, "SOFTBVS")) {
                s.Soft_BVS = true;
                continue;
            }
            if (starts_with(up, "TOL")) {
                float t = 0.0f;
                // An unreadable tolerance or one below 0.001 becomes 30: "TOL 15" gives 15, "TOL
                // 0" gives 30.
                s.Tol = rt::read_list_from(typed.substr(3), t).ok() && t >= 0.001f ? t : 30.0f;
                continue;
            }
        }
        // From here on a match does not end the pass, because RESTR_FILE has to reach the "RESTR"
        // test and turn the restraints on too.
        if (starts_with(up, "DISTAN")) s.Distances = true;
        if (starts_with(up, "RESTR")) s.Restraints = true;
        if (starts_with(up, "OUTMAP")) {
            s.Map_Output = true;
            if (up.find("GDEN") != std::string::npos) s.Gden = true;
        }
        // The line is compared as its 256 columns: "MAP" alone is followed by blanks.
        if (starts_with(up + ' ', "MAP ") || starts_with(up, "BVEL")) {
            read_map_line(up);
            continue;
        }
        if (starts_with(up, "VDIST")) s.Distortion = true;
    }
    // Done after the loop so that a sum map switches the soft parameters on wherever its line
    // stands in the file.
    if (s.Sum_Map) s.Soft_BVS = true;
}

// Brings the shared state back to its defaults, so that a second call of Valsum_Main in the same
// process does not inherit settings, atoms or tables. The bond-valence list is released before it
// is overwritten with an empty one.
void Reset_Valsum_State() {
    Settings = Valsum_Settings{};
    Cell = odx::Cell_Type{};
    Space_Group = odx::Space_Group_Type{};
    Atoms = odx::Atom_List_Type{};
    odx::Deallocate_Bond_Valence_Atom_List(BV_Atoms);
    BV_Atoms = odx::Bond_Valence_Atom_List_Type{};
    odx::Reset_Bond_Valence_Tables();
    odx::Deallocate_Coordination_Table();
    odx::Reset_Geometry_Error();
}

// Performs one run and returns 0 on success or 1 when the input or an output file cannot be used.
// Later failures do not return: they leave through Stop_In_Error.
int Valsum_Main(const std::vector<std::string>& args) {
    // Must come before anything is stored in Settings. The reset assigns into the same object, so
    // the reference taken next stays valid.
    Reset_Valsum_State();
    Valsum_Settings& s = Settings;
    write_banner(rt::screen_unit, true);
    odx::Set_Epsilon_Math(0.001f);

    if (!args.empty()) {
        s.File_Code = File_Code_From_Argument(args[0]);
    } else {
        rt::write_partial(rt::screen_unit, " => Code of the file xx.cfl(cif) (give xx): ");
        rt::flush(rt::screen_unit);
        std::string answer;
        // The typed answer is trimmed but keeps any extension, so it has to be the bare code the
        // prompt asks for. A failed read leaves the code empty and the run ends with 1.
        if (rt::read_record(rt::keyboard_unit, answer).ok()) s.File_Code = ftext::trimmed(cut(answer, 256));
    }
    if (s.File_Code.empty()) return 1;
    const std::string& code = s.File_Code;

    odx::File_Lines_Type lines;
    double cpu_start = 0.0;
    // When both files exist the .cfl one is read, so a CIF of the same code is used just when
    // there is no keyword file.
    const bool cfl_exists = rt::file_exists(code + ".cfl");
    cpu_start = rt::cpu_time();
    if (cfl_exists) {
        odx::Structure_From_Lines(code + ".cfl", Cell, Space_Group, Atoms, "CFL", std::nullopt, nullptr, &lines);
    } else if (rt::file_exists(code + ".cif")) {
        s.Cif_Input = true;
        odx::Structure_From_Lines(code + ".cif", Cell, Space_Group, Atoms, "CIF", std::nullopt, nullptr, &lines);
    } else {
        screen(ftext::cat({" File: ", code, ".cfl (or .cif) does'nt exist!"}));
        return 1;
    }
    // The listing is not open yet at this point, so these messages can go to the screen alone.
    if (odx::Structure_File_Error_Flag) {
        screen(odx::Structure_File_Error_Message);
        screen("");
        screen(" => PROGRAM VALSUM finished in error!");
        return 1;
    }

    // The listing replaces that of the last run when this one ends normally (a stop in error keeps it).
    if (!rt::open_write(Listing_Unit, code + ".bvs", rt::Replace::at_close).ok()) {
        screen(ftext::cat({" => Error opening the file: ", code, ".bvs"}));
        return 1;
    }
    write_banner(Listing_Unit, false);
    listing(" ");
    listing("");
    if (s.Cif_Input) {
        listing(ftext::cat({" => Data obtained from CIF file: ", code, ".cif"}));
        listing("");
        // The keyword file has a fixed name in the current folder: <code>.cfl would be read
        // instead of the CIF by the next run, and <code>_cfl.cfl is what wvalsum's CIF import
        // writes and the user then edits.
        const std::string cfl = "CFL_file.cfl";
        if (!rt::open_write(Cfl_Unit, cfl, rt::Replace::at_close).ok()) {
            screen(" => Error opening the file: " + cfl);
            return 1;
        }
        write_keyword_file(Cfl_Unit, ftext::cat({"Title  CFL-file generated from CIF file: ", code, ".cif"}), Cell,
                           Space_Group, Atoms);
        rt::close(Cfl_Unit);
        screen(ftext::cat({" => A CFL-file has been generated from CIF -> ", cfl}));
        screen("    This file may be used to add instructions for VALSUM");
    } else {
        listing(" => Content of the input file: ");
        listing("");
        for (int i = 0; i < lines.N_Lines; ++i) listing(ftext::cat({"          ", ftext::pad(lines.Line[static_cast<std::size_t>(i)], 256)}));
    }
    listing(" ");
    listing("");
    odx::List_Cell(Cell, Listing_Unit);
    odx::Write_SpaceGroup_Info(Space_Group, Listing_Unit, true);
    odx::Write_Atom_List(Atoms, 0, Listing_Unit);

    // Electro-neutrality of the asymmetric unit, weighted by the occupancies.
    for (int i = 0; i < Atoms.N_Atoms; ++i) {
        // One atom with a charge of practically zero is enough to clear the flag for the whole
        // structure, and with it the bond-valence calculation.
        if (std::fabs(Atoms.Atoms[static_cast<std::size_t>(i)].Charge) <= 0.001f) s.Charges_Given = false;
    }
    if (s.Charges_Given) {
        float qp = 0.0f, qn = 0.0f;
        for (int i = 0; i < Atoms.N_Atoms; ++i) {
            const odx::Atom_Type& a = Atoms.Atoms[static_cast<std::size_t>(i)];
            // Each charge counts with its occupancy. A charge of 2 at 0.5 and one of -2 at 0.25
            // give qp = 1.0, qn = -0.5 and a total of 0.5, which draws the warning. The run goes
            // on either way.
            if (a.Charge > 0.0f) qp += a.Charge * a.Occ;
            else qn += a.Charge * a.Occ;
        }
        const float q = qp + qn;
        listing("");
        rt::write(Listing_Unit, "(A,F10.4)", " => Weighted positive charge of the asymmetric unit: ", qp);
        rt::write(Listing_Unit, "(A,F10.4)", " => Weighted negative charge of the asymmetric unit: ", qn);
        if (std::fabs(q) > 0.1f) {
            rt::write(Listing_Unit, "(A,F10.4)", " => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total charge: ", q);
        } else {
            rt::write(Listing_Unit, "(A,F10.4)", " => Electro-neutrality satisfied (q <= 0.1), total charge: ", q);
        }
    }

    // Set before the keywords are read, so that a TOL line can replace it.
    s.Tol = 30.0f;
    if (s.Cif_Input) s.Distances = true;
    else Read_Valsum_Keywords(std::vector<std::string>(lines.Line.begin(), lines.Line.begin() + lines.N_Lines));
    if (s.Sum_Map) s.Soft_BVS = true;

    // Comes after the keyword pass because it uses the title found there.
    if (!s.Cif_Input) odx::Write_CIF_Template(code + "_gen.cif", 2, s.Title, Cell, Space_Group, Atoms);

    if (s.Restraints) {
        // Stays empty unless a RESTR_FILE line gave a name, so the callee can tell the two cases
        // apart.
        std::optional<std::string> file;
        if (s.Restraints_File_Given) {
            file = s.Restraints_File;
            screen(ftext::cat({ftext::trim_right(s.Restraints_File), "   => rdmax,ramin: ", rt::format_list(s.Rdmax, s.Ramin)}));
        }
        odx::Write_Distances_Angles_Restraints(s.Dmax, s.Dangl, Cell, Space_Group, Atoms, Listing_Unit, Restraints_Unit,
                                               std::nullopt, file, s.Rdmax, s.Ramin);
    } else if (s.Distances) {
        odx::Write_Distances_Angles_Restraints(s.Dmax, s.Dangl, Cell, Space_Group, Atoms, Listing_Unit);
    } else {
        // The calculation runs even when no listing was asked for, since the distortion functions
        // read the coordination table of this run.
        odx::Write_Distances_Angles_Restraints(s.Dmax, s.Dangl, Cell, Space_Group, Atoms);
    }
    // Checked before the later steps so that none of them works on the table of a failed distance
    // run.
    if (odx::Geometry_Error_Flag) {
        listing("");
        listing(odx::Geometry_Error_Message);
        screen("");
        screen(odx::Geometry_Error_Message);
        Stop_In_Error();
    }

    if (s.Distortion) Bond_Distributions(Atoms, s.Dmax, Listing_Unit);
    // A distortion run needs this list even without charges: Polyhedra_Distortion on the next line
    // takes its radii and tolerance from BV_Atoms.
    if (s.Distortion || s.Charges_Given || s.Sum_Map || s.Landscape) Build_Bond_Valence_List();
    if (s.Distortion) Polyhedra_Distortion(BV_Atoms, Space_Group, Cell, Listing_Unit);
    if (s.Charges_Given) {
        Run_Bond_Valence_Calculation();
    } else {
        listing("");
        listing(" => Bond-Valence calculations imposible: ionic charges must be provided!");
    }
    // A map that failed wrote neither map nor grid. The run still writes its end lines, but
    // ends with status 1 (a failed map is no success to a caller), and names neither a map
    // file nor a viewer file that would load the grid of an earlier run.
    const bool failed = odx::Bond_Valence_Error_Flag;
    if (failed) {
        listing("");
        listing(odx::Bond_Valence_Error_Message);
        screen("");
        screen(odx::Bond_Valence_Error_Message);
    }

    screen("");
    screen(" => Normal End of: PROGRAM VALSUM ");
    screen(ftext::cat({" => Global results in File: ", code, ".bvs"}));
    const bool map_run = s.Sum_Map || s.Landscape;
    // A failed run without a map still names its summary file; just a failed map suppresses the
    // line.
    if (s.Charges_Given && !(failed && map_run)) {
        std::string line;
        // With both a MAP and a BVEL line in the input, the sum map is the one named.
        if (s.Sum_Map) line = ftext::cat({" => Bond Valence Map in File: ", code, ".map"});
        else if (s.Landscape) line = ftext::cat({" => Bond Valence Energy Landscape in File: ", code, "_bvel.pgrid"});
        else line = ftext::cat({" => Summary of BVS in File: ", code, "_sum.bvs"});
        screen(line);
        listing(line);
    }
    if (map_run && !failed) {
        Write_Vesta_Str_File();
        const std::string line = ftext::cat({" => VESTA File: ", code, "_str.vesta"});
        screen(line);
        listing(line);
    }
    // Measured from just before the structure was read, so the time spent waiting at the prompt
    // does not enter.
    const float cpu = static_cast<float>(rt::cpu_time() - cpu_start);
    listing("");
    listing(" => Normal End of: PROGRAM VALSUM ");
    rt::write(rt::screen_unit, "(A,F8.4,A)", " => CPU-time: ", cpu, " seconds");
    rt::write(Listing_Unit, "(A,F8.4,A)", " => CPU-time: ", cpu, " seconds");
    rt::close(Listing_Unit);
    odx::Deallocate_Bond_Valence_Atom_List(BV_Atoms);
    // Left until the end lines are written, the listing is closed and the list is released,
    // because this call does not come back.
    if (failed) Stop_In_Error();
    return 0;
}

}  // namespace valsum
