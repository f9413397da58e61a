/*
 * Keeps the single-crystal instrument and its orientation in global state shared by all the
 * functions here. A definition file is parsed keyword by keyword into Current_Instrm, or a
 * built-in instrument is filled in; both then pass a UB matrix through Set_Current_UB, which
 * stores it with the setting matrix applied. The update function edits the wavelength and UB rows
 * of such a file and needs an instrument made current beforehand. The image function takes the
 * detector size and pixel efficiencies from the same state, so an instrument has to be loaded
 * before frames are arranged. Failures are reported through Set_Numor_Error and an early return,
 * not by exceptions.
 */
#include "numors/current_instrument.h"

#include <cmath>
#include <vector>

#include "geometry3d/math3d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

Mat3 identity() { return Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Matrix product a x b with the row index first. The sums build up in p, which is why it has to
// start from zeros.
Mat3 product(const Mat3& a, const Mat3& b) {
    Mat3 p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    return p;
}

// Efficiency table that changes no count when multiplied in. Negative pixel numbers, which a
// definition file can supply, become an empty table.
Matrix<float> ones(int h, int v) { return Matrix<float>(h > 0 ? h : 0, v > 0 ? v : 0, 1.0f); }

// One keyword line: the first word in upper case and the rest after its blank.
struct Keyword_Line {
    std::string keyword, value;
};

// Leading blanks are dropped before the split, so an indented keyword is still recognised: "  wave
// 1.5" gives "WAVE" and "1.5". Only the keyword changes case; the value keeps its letters, which
// matters for names and for the search for "Laue". A line of one word gives an empty value.
Keyword_Line split_keyword(const std::string& line) {
    const std::string l = ftext::adjustl(line);
    const auto blank = l.find(' ');
    if (blank == std::string::npos) return {Upper_Case(l), {}};
    return {Upper_Case(l.substr(0, blank)), std::string(ftext::skip_blanks(l.substr(blank + 1)))};
}

}  // namespace

void Set_Current_UB(float wave, const Mat3& ub, const std::optional<Mat3>& setting) {
    Current_Orient.orient_setting = setting ? *setting : identity();
    // The setting matrix multiplies from the left, so the order of the factors matters. Without a
    // setting, UB is taken unchanged, which equals a product with the identity.
    const Mat3 p = setting ? product(*setting, ub) : ub;
    // The inverse is needed below, so a nearly singular product is turned away first. A diagonal
    // matrix of 0.01 has determinant 1.0E-6 and is refused; one of 0.1 has 1.0E-3 and passes.
    if (std::fabs(Determinant_3x3_R(p)) < 1.0e-5f) {
        Set_Numor_Error("Singular UB or Setting Matrix");
        return;
    }
    // Wavelength, product and inverse are replaced together and only past the test, so
    // orient_ub_inv always belongs to the orient_ub beside it.
    Current_Orient.orient_wave = wave;
    Current_Orient.orient_ub = p;
    Current_Orient.orient_set = true;
    Current_Orient.orient_ub_inv = Inverse_3x3_R(p);
}

void Set_Current_UB_Without_Setting(float wave, const Mat3& ub) { Set_Current_UB(wave, ub); }

// Parses into the current instrument directly, not into a copy, so lines read before a failing one
// have already taken effect. The orientation and Current_Instrm_Set are touched only after the
// whole file has been read.
void Read_Current_Instrm(const std::string& filename) {
    const std::string name = ftext::trimmed(filename);
    const int unit = Find_Free_Unit();
    if (unit < 1 || !rt::file_exists(name) || !rt::open_read(unit, name).ok()) {
        Set_Numor_Error("Error opening the file: " + name);
        return;
    }
    Diffractometer_Type& d = Current_Instrm;
    // Only the wavelengths, setting, limits and detector offsets start afresh. The other fields
    // keep what an earlier instrument left until their keyword turns up.
    d.wave_min = d.wave_max = 0.5f;
    d.setting = identity();
    d.ang_limits = {};
    d.disp_limits = {};
    d.det_offsets = {};
    int n_ang = 0, n_disp = 0, pix_h = 32, pix_v = 32;
    bool have_ub = false, have_setting = false, have_alphas = false;
    float wave = d.wave_min;
    Mat3 ub{}, setting = identity();

    // A failing line returns at once: the file stays on its unit, as it stands.
    auto fail = [&](const char* what) { Set_Numor_Error("Error in file: " + name + what); };
    std::string record;
    while (rt::read_record(unit, record).ok()) {
        // The cut comes before the leading blanks are removed, so they count towards the 120
        // characters. Text beyond column 120 is not seen by any keyword.
        if (record.size() > 120) record.resize(120);
        const std::string line = ftext::adjustl(record);
        // line[0] of an empty line would read past it
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        const auto [key, value] = split_keyword(line);
        if (key == "INFO") {
            d.info = ftext::fit(value, 80);
        } else if (key == "NAME") {
            d.name = ftext::fit(value, 12);
        } else if (key == "GEOM") {
            // An integer code, then the geometry's name: the name is cut to 15 after the code
            // is taken off. Cutting the whole value to 15 first would drop the name's last
            // characters as the keyword listing writes them (code, then the name in 15):
            // "Eulerian cradle" would read back as "Eulerian crad", and a name ending in
            // "Laue" would lose it, the Laue camera then taken for a diffractometer.
            int code = 0;
            std::string text = ftext::fit(value, 15);
            // The code is optional. When no integer can be read, igeom keeps its value and the
            // text is the start of the whole value.
            if (rt::read_list_from(value, code).ok()) {
                d.igeom = code;
                const auto b = value.find(' ');
                text = b == std::string::npos ? std::string() : ftext::fit(ftext::skip_blanks(value.substr(b + 1)), 15);
            }
            d.geom = text;
        } else if (key == "BLFR") {
            d.bl_frame = ftext::fit(value, 6);
        } else if (key == "DIST_UNITS") {
            d.dist_units = ftext::fit(value, 4);
        } else if (key == "ANGL_UNITS") {
            d.angl_units = ftext::fit(value, 4);
        } else if (key == "DET_TYPE") {
            d.det_type = ftext::fit(value, 30);
            // The detector code follows the lower-case word "ipsd" inside the same value and is 2
            // when that word is absent. In "Flat_rect ipsd 2" the word starts at index 10, so the
            // number is read from index 14 onwards.
            d.ipsd = 2;
            const auto p = value.find("ipsd");
            if (p != std::string::npos && !rt::read_list_from(value.substr(p + 4), d.ipsd).ok())
                return fail(", reading the type of detector (ipsd)");
        } else if (key == "DIST_DET") {
            if (!rt::read_list_from(value, d.dist).ok()) return fail(", reading the distance sample-detector");
        } else if (key == "WAVE") {
            float w = 0.0f;
            if (!rt::read_list_from(value, w).ok()) return fail(", reading the wavelength");
            // A single wavelength closes the range to one point and is also the one handed to the
            // orientation at the end.
            d.wave_min = d.wave_max = wave = w;
        } else if (key == "WAVE_LIMITS") {
            if (!rt::read_list_from(value, d.wave_min, d.wave_max).ok()) return fail(", reading the wavelength limits");
            wave = (d.wave_max - d.wave_min) * 0.5f;
        } else if (key == "DIM_XY") {
            if (!rt::read_list_from(value, d.horiz_size, d.vert_size, d.np_horiz, d.np_vert).ok())
                return fail(", reading the dimensions of the detector");
            // These two copies give the size of the efficiency table, so DIM_XY has to come before
            // DET_ALPHAS. Without DIM_XY the table is 32 x 32.
            pix_h = d.np_horiz;
            pix_v = d.np_vert;
        } else if (key == "GAPS_DET") {
            if (!rt::read_list_from(value, d.anode_gap, d.cathode_gap).ok())
                return fail(", reading the gaps between anodes and between cathodes");
        } else if (key == "UBMAT") {
            // The matrix follows the keyword line, one row per read, and is only kept here. It is
            // applied after the loop.
            for (int k = 0; k < 3; ++k)
                if (!rt::read_list(unit, ub[k]).ok()) return fail(", reading the UB-matrix");
            have_ub = true;
        } else if (key == "SETTING") {
            std::array<float, 9> v{};
            if (!rt::read_list_from(value, v).ok()) return fail(", reading the setting vectors");
            // The nine numbers are three vectors one after the other, and each becomes a column.
            // The second number, v[1], therefore goes to row 1 of column 0, not to column 1 of row
            // 0.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) d.setting[r][c] = v[static_cast<std::size_t>(3 * c + r)];
            setting = d.setting;
            have_setting = true;
        } else if (key == "NUM_ANG") {
            int n = 0;
            if (rt::read_list_from(value, n).ok()) d.num_ang = n_ang = n;
        } else if (key == "NUM_DISP") {
            int n = 0;
            if (rt::read_list_from(value, n).ok()) d.num_disp = n_disp = n;
        } else if (key == "ANG_LIMITS" || key == "DISP_LIMITS") {
            const bool ang = key == "ANG_LIMITS";
            const int count = ang ? n_ang : n_disp;
            // The motor lines have no end mark, so their number has to be known already: NUM_ANG
            // must precede ANG_LIMITS, and NUM_DISP must precede DISP_LIMITS.
            if (count == 0)
                return fail(ang ? ", Number of angular motors missing!" : ", Number of displacement motors missing!");
            const int room = ang ? 15 : 10;
            for (int k = 0; k < count; ++k) {
                std::string motor;
                float lo = 0.0f, hi = 0.0f, off = 0.0f;
                if (!rt::read_list(unit, motor, lo, hi, off).ok())
                    return fail(ang ? ", reading the angular limits" : ", reading the displacement limits");
                // A motor without room is still read, since its line would otherwise be taken for
                // a keyword line. With 17 angular motors, 17 lines are consumed, 15 are stored and
                // num_ang becomes 15 below.
                if (k >= room) continue;  // the tables hold 15 angular and 10 displacement motors
                const auto kk = static_cast<std::size_t>(k);
                if (ang) {
                    d.ang_names[kk] = ftext::fit(motor, 12);
                    d.ang_limits[kk] = {lo, hi};
                    d.ang_offsets[kk] = off;
                } else {
                    d.disp_names[kk] = ftext::fit(motor, 12);
                    d.disp_limits[kk] = {lo, hi};
                    d.disp_offsets[kk] = off;
                }
            }
            if (ang && d.num_ang > room) d.num_ang = room;
            if (!ang && d.num_disp > room) d.num_disp = room;
        } else if (key == "DET_OFF") {
            if (!rt::read_list_from(value, d.det_offsets).ok()) return fail(", reading the detector offsets");
        } else if (key == "DET_ALPHAS") {
            d.alphas = Matrix<float>(pix_h, pix_v, 0.0f);
            std::vector<float> row(static_cast<std::size_t>(d.alphas.rows()));
            // Each read delivers one horizontal line of pixels at fixed v, while the table has h
            // first, hence the copy through row. With no horizontal pixels there is nothing to
            // read and the loop does not start.
            for (int v = 0; v < d.alphas.cols() && !row.empty(); ++v) {
                if (!rt::read_list(unit, row).ok()) return fail(", reading the efficiency of 2D-detector");
                for (int h = 0; h < d.alphas.rows(); ++h) d.alphas(h, v) = row[static_cast<std::size_t>(h)];
            }
            have_alphas = true;
        }
    }
    rt::close(unit);
    // Applied only now because WAVE and SETTING may stand before or after UBMAT in the file. A
    // file without UBMAT leaves the current orientation alone.
    if (have_ub) {
        if (have_setting)
            Set_Current_UB(wave, ub, setting);
        else
            Set_Current_UB_Without_Setting(wave, ub);
    }
    // Unit efficiencies replace whatever an earlier instrument left. For a geometry containing
    // "Laue", matched with that exact case, alphas is not touched.
    if (!have_alphas && d.geom.find("Laue") == std::string::npos) d.alphas = ones(pix_h, pix_v);
    Current_Instrm_Set = true;
}

// Clears the motor tables first, so no motor of an earlier instrument survives behind the four set
// here. The wavelength limits are used only in the Laue case.
void Set_Default_Instrm(std::optional<bool> laue, std::optional<std::pair<float, float>> wave_limits) {
    Diffractometer_Type& d = Current_Instrm;
    d.disp_limits = {};
    d.disp_offsets = {};
    d.det_offsets = {};
    d.ang_limits = {};
    d.ang_offsets = {};
    d.ang_names = {};
    d.disp_names = {};
    d.setting = identity();
    d.bl_frame = "z-up";
    d.dist_units = "mm";
    d.angl_units = "deg";
    d.det_type = "Flat_rect";
    d.ipsd = 2;
    d.dist = 488.0f;
    d.num_ang = 4;
    d.num_disp = 0;
    // Slots 1 to 3 are common to both instruments. Slot 0 is filled in the branches below, with
    // Gamma or 2Theta.
    d.ang_names[1] = "Omega";
    d.ang_limits[1] = {1.0f, 49.0f};
    d.ang_names[2] = "Chi";
    d.ang_limits[2] = {77.0f, 202.0f};
    d.ang_names[3] = "Phi";
    d.ang_limits[3] = {-180.0f, 180.0f};
    float wave = 0.71f;
    if (laue.has_value()) {
        d.info = "Default Laue diffractrometer";
        d.name = "LaueDiff";
        d.geom = "Laue";
        d.igeom = 3;
        d.wave_min = wave_limits ? wave_limits->first : 0.7f;
        d.wave_max = wave_limits ? wave_limits->second : 5.5f;
        d.horiz_size = 256.0f;
        d.vert_size = 198.0f;
        d.np_horiz = 2560;
        d.np_vert = 1980;
        d.anode_gap = d.cathode_gap = 0.0f;
        d.ang_names[0] = "Gamma";
        d.ang_limits[0] = {2.0f, 175.0f};
        wave = 2.0f;
    } else {
        d.info = "Default 4-cercles diffractrometer";
        d.name = "4C-Diff";
        // Cut to the 15 characters of the field, this is stored as "4C-Diff High-Ch".
        d.geom = ftext::fit("4C-Diff High-Chi, Eulerian cradle", 15);
        d.igeom = 2;
        d.horiz_size = d.vert_size = 64.0f;
        d.np_horiz = d.np_vert = 32;
        d.anode_gap = d.cathode_gap = 2.0f;
        d.ang_names[0] = "2Theta";
        d.ang_limits[0] = {2.0f, 130.0f};
    }
    // Has to follow the branches, which set the pixel numbers that size the table.
    d.alphas = ones(d.np_horiz, d.np_vert);
    const Mat3 ub{{{-0.0989455f, 0.0045075f, -0.1588914f},
                   {0.0671905f, -0.1487497f, -0.0460609f},
                   {-0.1005396f, -0.0642365f, 0.0607861f}}};
    // The determinant of this matrix is about 0.00425, well above the 1.0E-5 limit, so the call is
    // not refused and the orientation is set.
    Set_Current_UB_Without_Setting(wave, ub);
    Current_Instrm_Set = true;
}

// Works on a copy of the file in memory: read all lines, write the backup, find the places, change
// them, then write the file again. The instrument must be current because its setting matrix is
// combined with the new UB.
void Update_Current_Instrm_UB(const std::string& filename, const Mat3& ub, float wave) {
    const std::string name = ftext::trimmed(filename);
    if (!Current_Instrm_Set) {
        Set_Numor_Error(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
        return;
    }
    int n = 0;
    Count_File_Lines(name, n);
    if (n < 1) {
        Set_Numor_Error("Error opening the file: " + name + " => ZERO lines found!");
        return;
    }
    const int in = Find_Free_Unit();
    if (in < 1 || !rt::open_read(in, name).ok()) {
        Set_Numor_Error("Error opening the file: " + name);
        return;
    }
    const int bak = Find_Free_Unit();
    if (bak < 1 || !rt::open_write(bak, name + ".bak").ok()) {
        rt::close(in);
        Set_Numor_Error("Error opening the backup file: " + name + ".bak");
        return;
    }
    std::vector<std::string> table(static_cast<std::size_t>(n));
    std::string record;
    for (auto& line : table) {
        // A failed read gives a blank line, so the text of the previous record is not repeated in
        // its place.
        if (!rt::read_record(in, record).ok()) record.clear();
        line = ftext::pad(record, 120);
        rt::write_record(bak, line);
    }
    // The input has to be closed here because the same name is opened for writing further down.
    rt::close(in);
    rt::close(bak);

    // The WAVE line and the UBMAT line: keywords in column 1, any letter case.
    int wave_line = -1, ub_line = -1;
    std::size_t p = 0;
    for (int i = 0; i < n && (wave_line < 0 || ub_line < 0); ++i) {
        const std::string& l = table[static_cast<std::size_t>(i)];
        if (l[0] == '!' || l[0] == '#' || ftext::is_blank(l)) continue;
        const auto blank = l.find(' ');
        const std::string key = Upper_Case(l.substr(0, blank));
        if (key == "WAVE") {
            wave_line = i;
            p = blank;
        } else if (key == "UBMAT") {
            ub_line = i;
        }
    }
    // Without a WAVE line or three lines after UBMAT the new values have no place in the
    // file: the update is reported and nothing is applied, the file (the backup aside) and
    // the current orientation stay as they were, so that they still agree.
    if (wave_line < 0 || ub_line < 0 || ub_line + 3 >= n) {
        Set_Numor_Error("Error updating the file: " + name + " => no WAVE line or no UBMAT rows");
        return;
    }
    std::string& w = table[static_cast<std::size_t>(wave_line)];
    // Keeps the keyword as it was typed and one blank, and replaces everything after it. With p =
    // 4 and a wavelength of 1.5, "Wave 0.71" becomes "Wave    1.50000".
    w = ftext::pad(w.substr(0, p + 1) + rt::format("(f10.5)", wave), 120);
    // The rows hold UB without the setting matrix. Read_Current_Instrm multiplies by SETTING
    // itself, so writing the product here would apply the setting twice at the next reading.
    for (int r = 0; r < 3; ++r)
        table[static_cast<std::size_t>(ub_line + 1 + r)] = ftext::pad(rt::format("(3f12.7)", ub[r]), 120);

    Set_Current_UB(wave, ub, Current_Instrm.setting);

    const int out = Find_Free_Unit();
    if (out < 1 || !rt::open_write(out, name).ok()) {
        Set_Numor_Error("Error updating the file: " + name);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (!rt::write_record(out, table[static_cast<std::size_t>(i)]).ok()) {
            // Writing stops at the first failing line, which may leave the file incomplete. The
            // lines as they were before the update are in the ".bak" file.
            Set_Numor_Error("Error updating the file: " + name + " at line:" + rt::format("(i4)", i + 1));
            break;
        }
    rt::close(out);
}

void Frame_To_Detector_Image(int frame, int layout, const SXTAL_Numor_Type& numor, Matrix<float>& image,
                             std::optional<bool> apply_efficiency) {
    const int nh = Current_Instrm.np_horiz, nv = Current_Instrm.np_vert;
    // An unknown layout leaves the arrangement as it was; the efficiencies still apply.
    if (layout >= 1 && layout <= 4) {
        if (image.rows() < nh || image.cols() < nv) {
            // Too small for the detector: widened, keeping what it held.
            Matrix<float> wider(std::max(nh, image.rows()), std::max(nv, image.cols()), 0.0f);
            for (int h = 0; h < image.rows(); ++h)
                for (int v = 0; v < image.cols(); ++v) wider(h, v) = image(h, v);
            image = std::move(wider);
        }
        // Count of cell k in the chosen frame, both numbered from 1. A cell or frame outside the
        // table gives 0, so a numor with fewer cells than the detector leaves zeros in the image.
        auto c = [&](int k) {
            if (k < 1 || k > numor.counts.rows() || frame < 1 || frame > numor.counts.cols()) return 0.0f;
            return numor.counts(k - 1, frame - 1);
        };
        for (int h = 1; h <= nh; ++h)
            for (int v = 1; v <= nv; ++v) {
                // On a 32 x 32 detector, pixel (1, 1) takes cell 1 in layouts 1 and 2, cell 31 *
                // 32 + 1 = 993 in layout 3 and cell 31 * 32 + 32 = 1024 in layout 4. Layouts 1 and
                // 2 run along h first, layout 3 along v first.
                int k = 0;
                switch (layout) {
                    case 1:
                    case 2: k = (v - 1) * nh + h; break;
                    case 3: k = (nh - h) * nv + v; break;
                    default: k = (nv - v) * nh + nh + 1 - h; break;
                }
                image(h - 1, v - 1) = c(k);
            }
    }
    // Covers the whole image, including any part beyond the detector that the arrangement left
    // alone. Pixels without an entry in alphas stay as they are. The image is changed in place, so
    // a second pass over the same counts would multiply them again.
    if (apply_efficiency.value_or(false)) {
        const Matrix<float>& a = Current_Instrm.alphas;
        for (int h = 0; h < image.rows(); ++h)
            for (int v = 0; v < image.cols(); ++v)
                if (h < a.rows() && v < a.cols()) image(h, v) *= a(h, v);
    }
}

}  // namespace odx
