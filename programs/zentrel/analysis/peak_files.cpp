/*
 * Writes the picked peaks as input for indexing programs or as a plain list, and starts such a
 * program on a file. Presets and default names come from pattern and profile slot 1;
 * Write_Peak_File takes the parameters, as preset or changed by the caller, and combines them with
 * Picked_Peaks. The wavelengths in the file headers follow the peak type of the automatic search.
 * Formats are plain strings compared in several functions, so a new one has to be added to each of
 * them. Run_Indexing_Program needs the path of a file already written.
 */
#include "zentrel/analysis/peak_files.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/peak_search.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

// Replaces what follows the last dot: "run.2.dat" with ".dic" gives "run.2.dic", and a name
// without a dot just gets the extension.
std::string with_extension(std::string name, const char* ext) {
    name = odx::ftext::trimmed(name);
    const auto dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// The I2 fields are two wide, so a one-digit day or minute keeps a leading blank. Trimming takes
// off the blank that follows the seconds.
std::string date_text() {
    const rt::DateTime t = rt::now();
    return odx::ftext::trimmed(rt::format("(I2,A,I2,A,I4,A,3(I2,A))", t.day, "/", t.month, "/", t.year, " at ", t.hour,
                                          ":", t.minute, ":", t.second, " "));
}

std::string data_file_line() {
    const Prf_Profile& pr = Store_Profile[1];
    return "! Data file : " + odx::ftext::trimmed(pr.directory) + Path_Sep + odx::ftext::trimmed(pr.file_name);
}

// Title part, cell text and space-group text of a title "name CELL: ... SPGR: ...";
// has_cell and has_group tell whether the title names them at all (a cell named after
// the space group is an empty cell, not a missing one).
void split_title(const std::string& title, std::string& name, std::string& cell, std::string& group, bool& has_cell,
                 bool& has_group) {
    // Both tags are five characters long, hence the 5 in the offsets below. In "ab CELL: 5 5 6
    // SPGR: P" they stand at 3 and 15, so the cell is the 15 - 3 - 5 = 7 characters from 8, " 5 5
    // 6 ", the name is "ab " and the group " P".
    const auto c = title.find("CELL:"), s = title.find("SPGR:");
    has_cell = c != std::string::npos;
    has_group = s != std::string::npos;
    group = s == std::string::npos ? std::string() : title.substr(s + 5);
    if (c == std::string::npos) {
        name = title;
        cell.clear();
        return;
    }
    name = title.substr(0, c);
    if (s == std::string::npos)
        cell = title.substr(c + 5, 60);
    else
        cell = s > c ? title.substr(c + 5, s - c - 5) : std::string();
}

}  // namespace

// Types 2 to 4 have a fixed pair of wavelengths with a ratio of 0.5. Any other type uses the first
// wavelength of pattern slot 1 twice with a ratio of 1, so that the pair stands for a single line.
void Peak_File_Wavelengths(float& l1, float& l2, float& ratio) {
    switch (Auto_Search_Parameters.Peak_Type) {
        case 2: l1 = 1.540599f; l2 = 1.54439f; ratio = 0.5f; break;
        case 3: l1 = 0.70926f; l2 = 0.71354f; ratio = 0.5f; break;
        case 4: l1 = 1.78892f; l2 = 1.79285f; ratio = 0.5f; break;
        default:
            l1 = l2 = Store_Pattern[1].wavelengths[0];
            ratio = 1.0f;
    }
}

Peak_File_Parameters Peak_File_Presets() {
    Peak_File_Parameters q;
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    const std::string title = odx::ftext::trimmed(p.title);
    float l1 = 0, l2 = 0, r = 0;
    Peak_File_Wavelengths(l1, l2, r);
    const int t = Auto_Search_Parameters.Peak_Type;
    // Types 3 and 4 carry their own figures here, so a change in Peak_File_Wavelengths does not
    // reach the ITO preset for them.
    const float ito_wave = t == 3 ? 0.71354f : t == 4 ? 1.79278f : l1;
    q.dicvol.title = title;
    q.dicvol.lines_used = Picked_Peaks.count;
    // The spacing type is preset for profiles whose kind reads 2theta or TOF only.
    const std::string kind = odx::ftext::adjustl(Store_Profile[1].kind);
    // Only the start of the kind is compared, so text after the name does not matter. Any other
    // kind leaves both fields at their defaults.
    if (kind.rfind("2theta", 0) == 0) q.dicvol.itype = 2, q.dicvol.preset_spacing = true;
    else if (kind.rfind("TOF", 0) == 0) q.dicvol.itype = 3, q.dicvol.preset_spacing = true;
    q.dicvol.wave = l1;
    q.ito.title = title;
    q.ito.wave = ito_wave;
    q.treor.title = title;
    q.treor.wave = l1;
    std::string name, cell, group;
    bool has_cell = false, has_group = false;
    split_title(title, name, cell, group, has_cell, has_group);
    q.kvexa.title = name;
    q.kvexa.lattice = has_group ? group : " P";
    // A title that names a cell is followed even when the text after the tag is empty; the stock
    // cell is used only without the tag.
    q.kvexa.cell = has_cell ? cell : "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    const std::string variable = odx::ftext::trimmed(p.scattering_variable);
    q.kvexa.tolerance = variable == "2theta" ? "  0.300 " : variable == "TOF" ? " 2000.00 " : "";
    q.kvexa.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
    q.kvexa.k_div = "      100         100         100 ";
    // Taken from the pattern and not from the peak type, so it can differ from the wave preset of
    // the other formats.
    q.kvexa.wavelength = rt::format("(F14.5)", p.wavelengths[0]);
    return q;
}

std::string Peak_File_Default_Name(const std::string& format) {
    const std::string name = Store_Profile[1].file_name;
    if (format == "DicvolFormat") return with_extension(name, ".dic");
    if (format == "ItoFormat") return with_extension(name, ".ito");
    if (format == "TreorFormat") return with_extension(name, ".inp");
    if (format == "kvexaFormat") return "kvexa.sat";
    return "peak.aps";
}

// ierr stays -1 until the file is closed, and each early return sets message, which holds the path
// on success. The peak count and the format are checked before the file is opened, so a call
// refused by these checks leaves an existing file at path untouched.
void Write_Peak_File(const std::string& format, const Peak_File_Parameters& q, const std::string& path,
                     const std::string& x_space, int& ierr, std::string& message) {
    ierr = -1;
    message.clear();
    // This list lets the last branch below take kvexaFormat without a test of its own; a name
    // added here without its own branch would be written as a Kvexa file.
    const bool known = format == "FreeFormat" || format == "DicvolFormat" || format == "ItoFormat" ||
                       format == "TreorFormat" || format == "kvexaFormat";
    if (Picked_Peaks.count <= 0) return void(message = "No peaks has been selected");
    if (!known) return void(message = "File format unknow!");
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, path).ok())
        return void(message = format == "kvexaFormat" ? "Unable to write Satellites data file!"
                                                      : "Unable to write peaks data file!");
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    const std::string instrument = odx::ftext::trimmed(p.instrument_text);
    const std::string file = odx::ftext::trimmed(Store_Profile[1].file_name);
    const auto& pk = Picked_Peaks;
    float l1 = 0, l2 = 0, ratio = 0;
    Peak_File_Wavelengths(l1, l2, ratio);
    if (format == "FreeFormat") {
        rt::write(u, "(A)", data_file_line());
        rt::write(u, "(A)", "! Format    : " + instrument);
        rt::write(u, "(A)", "! peak_position   peak_intensity    peak_background");
        for (int i = 0; i < pk.count; ++i)
            rt::write(u, "(3F15.5)", pk.records[i].position, pk.records[i].intensity, pk.records[i].background);
    } else if (format == "DicvolFormat") {
        const Dicvol_Parameters& d = q.dicvol;
        rt::write(u, "(A)", "# Input file for WDICVOL06");
        rt::write(u, "(A)", "# created by Zentrel-2006:" + date_text());
        rt::write(u, "(2A)", "! DATA FILE: ", file);
        rt::write(u, "(2A)", "! INSTRM: ", instrument);
        // The header shows the wavelengths of the peak type, while the WAVE field further down
        // comes from the parameters in q, so the two can differ.
        rt::write(u, "(A,3(1X,F8.5))", "! WAVE: ", l1, l2, ratio);
        rt::write(u, "(A,A)", " ", odx::ftext::trimmed(d.title.substr(0, std::min<std::size_t>(30, d.title.size()))));
        // The line count may not exceed the peaks in the file: 25 asked with 18 picked gives 18.
        // With fewer asked than picked, the loop below still writes every picked peak.
        rt::write(u, "(8(1X,I3),22X,A)", std::min(d.lines_used, pk.count), d.itype, d.jc, d.jt, d.jh, d.jo, d.jm,
                  d.jtr, "! N,ITYPE,JC,JT,JH,JO,JM,JTR");
        rt::write(u, "(3F6.1,2F9.1,2F6.1,6X,A)", d.amax, d.bmax, d.cmax, d.volmin, d.volmax, d.bemin, d.bemax,
                  "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX");
        rt::write(u, "(1X,F8.5,3(1X,F8.3),18X,A)", d.wave, d.poimol, d.dens, d.delden, "! WAVE,POIMOL,DENS,DELDEN");
        rt::write(u, "(2(1X,F8.3),5I4,16X,A)", d.eps, d.fom, d.n_imp, d.zero_search, d.zero_refinement,
                  d.dicvol06_option, 2, "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP");
        for (int i = 0; i < pk.count; ++i)
            rt::write(u, "(F14.5,2F16.3)", pk.records[i].position, pk.records[i].intensity, pk.records[i].background);
    } else if (format == "ItoFormat") {
        const Ito_Parameters& t = q.ito;
        std::string title =
            odx::ftext::adjustl(t.title).empty() ? "ITO input parameters" : odx::ftext::trimmed(t.title);
        rt::write(u, "(A)", odx::ftext::trimmed(title.substr(0, std::min<std::size_t>(30, title.size()))));
        // A wave under 0.001 gives the one-digit record in place of the parameter record. The long
        // format names more fields than there are values; as in Fortran, output ends at the first
        // field without a value, here after five of the eight I2.
        if (t.wave < 0.001f)
            rt::write(u, "(A)", "9");
        else
            rt::write(u, "(I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,8I2,2F10.5,F8.4,I2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f,
                      t.wave, 0, 0, 0, 3, 6, 6, 6, 0);
        rt::write(u, "(4F10.5)", t.zero_shift, 4.0f, 14.0f, 0.0f);
        for (int i = 0; i < pk.count; ++i) rt::write(u, "(F10.5)", pk.records[i].position);
        rt::write(u, "(A)", "0.0 ");
        rt::write(u, "(A)", "END");
    } else if (format == "TreorFormat") {
        const Treor_Parameters& t = q.treor;
        std::string title =
            odx::ftext::adjustl(t.title).empty() ? "Treor input parameters" : odx::ftext::trimmed(t.title);
        rt::write(u, "(2A)", "! DATA FILE: ", file);
        rt::write(u, "(2A)", "! INSTRM: ", instrument);
        rt::write(u, "(A,3(1X,F8.5))", "! WAVE: ", l1, l2, ratio);
        rt::write(u, "(A)", odx::ftext::trimmed(title.substr(0, std::min<std::size_t>(30, title.size()))));
        for (int i = 0; i < pk.count; ++i)
            rt::write(u, "(3(2X,F12.5))", pk.records[i].position, pk.records[i].intensity, pk.records[i].background);
        // The peak list is written without a count; this blank line parts it from the keywords.
        rt::write(u, "(A)", " ");
        rt::write(u, "(2X,A,I1,A)", "CHOICE=", t.choice, ",");
        rt::write(u, "(2X,A,F8.5,A)", "WAVE=", t.wave, ",");
        // MONO and MERIT are left out when their values are zero. CEM is written in any case, as
        // 20 when the value is 0.001 or less.
        if (t.beta_max > 0.0f) rt::write(u, "(2X,A,F6.2,A)", "MONO=", t.beta_max, ",");
        rt::write(u, "(2X,A,F7.0,A)", "VOL=", t.vol, ",");
        rt::write(u, "(2X,A,F5.0,A)", "CEM=", t.cem <= 0.001f ? 20.0f : t.cem, ",");
        if (t.merit > 0.001f) rt::write(u, "(2X,A,F5.0,A)", "MERIT=", t.merit, ",");
        rt::write(u, "(2X,A)", "END*");
    } else {
        const Kvexa_Parameters& k = q.kvexa;
        const std::string variable = odx::ftext::trimmed(p.scattering_variable);
        rt::write(u, "(A)", "! Input file for Kvexa");
        rt::write(u, "(A)", "! created by Zentrel-2006:" + date_text());
        rt::write(u, "(A)", data_file_line());
        rt::write(u, "(A)", "TITLE " + odx::ftext::trimmed(k.title));
        rt::write(u, "(A)", "SPGR    " + odx::ftext::trimmed(k.lattice));
        rt::write(u, "(A)", "CELL    " + odx::ftext::trimmed(k.cell));
        rt::write(u, "(A)", k.output == 2 ? "LONG-OUTPUT" : k.output == 3 ? "NO-OUTPUT" : "SHORT-OUTPUT");
        if (k.commensurate) rt::write(u, "(A)", "K_COMMENSURATE");
        // The texts of the dialog as typed: only their trailing blanks go.
        const std::string tolerance = odx::ftext::trimmed(k.wavelength) + "  " + odx::ftext::trimmed(k.tolerance);
        // The tolerance keyword follows the scattering variable of the pattern, whereas the list
        // keyword further down follows x_space, the axis the caller names. A pattern in another
        // variable gets no tolerance line.
        if (variable == "2theta") rt::write(u, "(A)", "CWTOL " + tolerance);
        if (variable == "TOF") rt::write(u, "(A)", "TOFTOL " + tolerance);
        rt::write(u, "(A)", "K_RANGE " + odx::ftext::trimmed(k.k_range));
        rt::write(u, "(A)", "K_DIV   " + odx::ftext::trimmed(k.k_div));
        rt::write(u, "(A)", "! peak_position  peak_intensity  peak_background");
        const std::string space = odx::ftext::trimmed(x_space);
        // An x_space of "----" is treated as 2theta.
        const char* key = (space == "2theta" || space == "----") ? "2THETA_LIST  "
                          : space == "TOF"                        ? "TOF_LIST  "
                          : space == "d-space"                    ? "D_LIST  "
                          : space == "q-space"                    ? "Q_LIST  "
                          : space == "s-space"                    ? "D*_LIST  "
                                                                  : nullptr;
        if (key) rt::write(u, "(A,I5)", key, pk.count);
        for (int i = 0; i < pk.count; ++i)
            rt::write(u, "(3F15.5)", pk.records[i].position, pk.records[i].intensity, pk.records[i].background);
    }
    rt::close(u);
    ierr = 0;
    message = odx::ftext::trimmed(path);
}

bool Run_Indexing_Program(const std::string& format, const std::string& file, std::string& message) {
    const char* name = format == "DicvolFormat" ? "dicvol06"
                       : format == "ItoFormat"  ? "ito15"
                       : format == "TreorFormat" ? "treor90"
                       : format == "kvexaFormat" ? "kvexa"
                                                 : nullptr;
    const char* shown = format == "DicvolFormat" ? "DICVOL06"
                        : format == "ItoFormat"  ? "ITO15"
                        : format == "TreorFormat" ? "TREOR90"
                                                  : "Kvexa";
    // An unknown format also gets "Kvexa" in shown, so this test on name has to come before shown
    // is used.
    if (!name) {
        message = "File format unknow!";
        return false;
    }
    // The program is looked for on PATH under its name in lower and in upper case.
    std::string found;
    std::stringstream path(rt::get_env("PATH"));
    std::string dir;
    // The first directory with a match wins, and inside it the lower-case name is tried first.
    // Empty entries are skipped, although a shell takes them as the current directory.
    while (found.empty() && std::getline(path, dir, ':')) {
        if (dir.empty()) continue;
        for (const std::string& candidate : {std::string(name), std::string(shown)}) {
            const std::filesystem::path exe = std::filesystem::path(dir) / candidate;
            // The regular-file test is needed because a directory with search permission passes
            // the X_OK test as well.
            if (std::filesystem::is_regular_file(exe) && ::access(exe.c_str(), X_OK) == 0) {
                found = exe.string();
                break;
            }
        }
    }
    if (found.empty()) {
        message = std::string("The program ") + shown + " was not found on the PATH";
        return false;
    }
    // ITO15 reads its input under a fixed name: it works on a copy, the chosen file is
    // left as it is.
    std::string argument = file;
    if (format == "ItoFormat") {
        std::error_code ec;
        // The copy has a relative name, so it lies in the working directory, where it replaces one
        // from an earlier run.
        std::filesystem::copy_file(file, "ito_inp.dat", std::filesystem::copy_options::overwrite_existing, ec);
        argument = "ito_inp.dat";
    }
    const int status = rt::run_program({found, argument});
    // Only a negative status counts as a failure to start; zero and positive values return true,
    // so true does not vouch for the program's own result.
    if (status < 0) {
        message = std::string("The program ") + shown + " could not be started";
        return false;
    }
    message.clear();
    return true;
}

}  // namespace zentrel
