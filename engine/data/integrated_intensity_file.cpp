#include "data/integrated_intensity_file.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "math/degree_trigonometry.h"
#include "patterns/pattern_data_checks.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "reflections/magnetic_reflections.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "state/sx_phase_results.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace korvane {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Int_Unit = 15;
constexpr std::size_t Record_Length = 200;  // characters of a record that are read

template <class... A>
void listing(const char* fmt, const A&... a) {
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, fmt, a...);
}

// Real fields of a format: each F counts the repeat count written between the
// previous comma (or the opening parenthesis) and the letter; 1 when there is none.
int real_fields(const std::string& fmt) {
    int n = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != 'f' && fmt[i] != 'F') continue;
        std::size_t b = fmt.find_last_of(",(", i == 0 ? 0 : i - 1);
        b = b == std::string::npos ? 0 : b + 1;
        const std::string rep =
            std::string(odx::ftext::skip_blanks(odx::ftext::strip_right(fmt.substr(b, i - b), " \r")));
        int r = 1;
        if (!rep.empty()) {
            try {
                std::size_t used = 0;
                r = std::stoi(rep, &used);
                if (used != rep.size() || r < 1) r = 1;
            } catch (...) {
                r = 1;
            }
        }
        n += r;
    }
    return n;
}

// Becker-Coppens angle terms.
float a_l(float c) { return 0.025f + 0.285f * c; }
float b_l(float c) { return c > 0.0f ? 0.15f - 0.2f * (0.75f - c) * (0.75f - c) : -0.45f * c; }
float a_g(float c) { return 0.58f + 0.48f * c + 0.24f * c * c; }
float b_g(float c) { return 0.02f - 0.025f * c; }

bool stop(const std::string& text) {
    Stop_Warning(text, 1);
    rt::close(Int_Unit);
    return false;
}

constexpr const char* Format_Item_Error = "Error reading the format item in the integrated intensity file";

// One read of an intensity file: the phase and pattern it fills, the control values of
// its head, and the rows it stores.
struct Intensity_Read {
    int pattern, phase, p, m;
    Phase_Record& ph;
    const Phase_Pattern_Record& pp;
    const Pattern_Record& pat;
    Intensity_File_Summary& sum;
    float nsig = 0.0f, dmin = 0.0f;
    int nvk = 0;
    float lambda_half = 0.0f;
    bool lambda_half_refined = false;
    int earlier = 0;  // rows of the earlier phases, counted downward from MaxREFLX
    std::string title{}, fmt{}, line{};
    std::string file_fmt{};  // the format as the file gives it, before fields are added
    float lambda = 0, r1 = 0, r2 = 0;
    int itype = 0, ipow = 0, iub = 0, iext = 0, inuc = 0;
    int jtyp = 0;
    float cthm = 0.0f, kpol = 0.0f, mur = 0.0f;  // X-ray powder clusters
    int n = 0;                                   // rows stored
    std::vector<int> rows{};
    int head_lines = 0;  // title and format lines, before the control line
};

Intensity_Read start_read(int pattern, int phase) {
    const int p = pattern - 1, m = phase - 1;
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    Intensity_Read R{pattern, phase, p, m, ph, ph.Pattern[static_cast<std::size_t>(p)],
                     Pattern_Records[static_cast<std::size_t>(p)],
                     Intensity_Summaries[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)]};
    R.nsig = Intensity_Sigma_Factor[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    R.dmin = Phase_Dlim[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    R.nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));
    constexpr int Slot_Lambda_Half = 35;
    R.lambda_half = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value[Slot_Lambda_Half - 1];
    R.lambda_half_refined =
        Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)][Slot_Lambda_Half - 1] != 0;
    for (int i = 0; i < m; ++i) R.earlier += NREFL[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)];
    R.jtyp = R.pp.Jtyp;
    return R;
}

// Title and format line.
bool read_title_and_format(Intensity_Read& R) {
    if (!rt::read_record(Int_Unit, R.title).ok()) return stop(Format_Item_Error);
    if (R.title.size() > 120) R.title.resize(120);
    R.head_lines = 1;
    for (;;) {
        std::string l;
        const auto r = rt::read_record(Int_Unit, l);
        if (!r.ok()) return stop(Format_Item_Error);
        ++R.head_lines;
        if (l.size() > 60) l.resize(60);
        const std::string t = std::string(odx::ftext::skip_blanks(odx::ftext::strip_right(l, " \r")));
        if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
            R.fmt = t;
            return true;
        }
    }
}

// Control line: wavelength, data type, powder clusters, polarisations, orientation
// matrix, extinction and nuclear factors.
bool read_control_line(Intensity_Read& R) {
    odx::Reset_FindFMT(R.head_lines);
    std::string cfmt;
    odx::FindFMT(Int_Unit, R.line, "fiiffiii", cfmt);
    if (odx::FindFMT_Status != 0 ||
        !rt::read_from(R.line, cfmt, R.lambda, R.itype, R.ipow, R.r1, R.r2, R.iub, R.iext, R.inuc).ok()) {
        return stop(Format_Item_Error);
    }
    if (R.iext < 0 || R.iext > 4) R.iext = 0;
    if (std::abs(R.ipow) >= 2) R.itype = 0;
    if (R.itype == 2) {
        R.ipow = 0;
        if (std::fabs(R.r1) < 1e-5f) R.r1 = 1.0f;
        if (std::fabs(R.r2) < 1e-5f) R.r2 = 1.0f;
        // The phase holds flipping ratios, measured with these beam polarisations.
        R.ph.Pattern[static_cast<std::size_t>(R.p)].itypd = 2;
        Run_Flags.Polarp = R.r1;
        Run_Flags.Polarm = R.r2;
    }
    Intensity_File_Summary& sum = R.sum;
    sum.Lambda = R.lambda;
    sum.Itype = R.itype;
    sum.Ipow = R.ipow;
    sum.Iub = R.iub;
    sum.Iext = R.iext;
    sum.Inuc = R.inuc;
    sum.R1 = R.r1;
    sum.R2 = R.r2;
    R.mur = R.r1;
    return true;
}

// Format check: the real fields the data type needs are added when the format has fewer.
void check_format(Intensity_Read& R) {
    const int need = R.itype == 2 ? (R.inuc != 0 ? 8 : 7) : 5;
    const int have = real_fields(R.fmt);
    if (have >= need) return;
    R.fmt = R.fmt.substr(0, R.fmt.size() - 1) + "," + std::to_string(need - have) + "f8.0)";
    listing("(a)", R.itype != 2   ? " WARNING: For integrated intensity data the program expect to read 3 final real numbers"
                   : R.inuc == 0 ? " WARNING: For flipping ratio data the program expect to read 5 final real numbers"
                                 : " WARNING: For flipping ratio data the program expect to read 6 final real numbers");
    listing("(a,a)", " WARNING: The format has been changed accordingly to: ", R.fmt);
}

// The kind of data in the listing, with the X-ray powder line read where it stands.
void read_data_kind(Intensity_Read& R) {
    static const char* const ext_names[] = {"No correction            ", "Shelx-like Isotropic     ",
                                            "Becker-Coppens Gaussian  ", "Becker-Coppens Lorentzian",
                                            "Shelx-like Anisotropic   "};
    const int jtyp = R.jtyp, ipow = R.ipow, itype = R.itype;
    if (jtyp == -1 && ipow == -2) {
        listing("(a,f10.5)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", R.lambda);
    } else if (jtyp == -1) {
        listing("(a)", " -> T.O.F. Single Xtal data ");
        listing("(a,a)", " -> Extinction correction of type: ", ext_names[std::clamp(R.ph.Ext_Model, 0, 4)]);  // a model past 4 would read past ext_names
    } else if (jtyp == 4) {
        listing("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", R.lambda);
    } else {
        listing("(a,f10.5)", " -> Wavelength (Angstr.): ", R.lambda);
        if (ipow == 2) listing("(a,f10.5)", " -> Absorption ( muR   ): ", R.r1);
    }
    // X-ray powder clusters: monochromator, polarisation and absorption.
    if (std::abs(ipow) >= 2 && jtyp == 0) {
        std::string f3;
        odx::FindFMT(Int_Unit, R.line, "fff", f3);
        rt::read_from(R.line, f3, R.cthm, R.kpol, R.mur);
        listing("(a)", " -> X-ray Powder data:");
        listing("(a,f10.5)", "                     cos2(2theta_monok)=", R.cthm);
        listing("(a,f10.5)", "                  Polarization constant=", R.kpol);
        listing("(a,f10.5)", "             Absorption correction(muR)=", R.mur);
    }
    if (jtyp == -1 && ipow == -2) {
        // The bank's 2theta (degrees) becomes 2 sin(theta).
        float& bank = Pattern_Records[static_cast<std::size_t>(R.p)].Global_Parameters[Global_Lambda - 1];
        bank = 2.0f * std::sin(0.5f * bank * 3.14159265f / 180.0f);
    }
    const char* type_text = itype == 1   ? " F and Sig(F) have been converted to F2, Sig(F2)"
                            : itype == 2 ? " Flipping Ratios  R= I+/I- have been input"
                            : ipow == 2  ? " Powder integrated intensities of peak-clusters (C.W.)"
                            : ipow == -2 ? " Powder F^2 of peak-clusters (T.O.F.)"
                            : ipow == 1  ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                                         : " F2 and Sig(F2) have been input";
    listing("(a,a)", " -> Type of data: ", type_text);
    if (itype == 2) {
        listing("(a,f10.5)", "   Polarization degree of beam +: ", R.r1);
        listing("(a,f10.5)", "   Polarization degree of beam -: ", R.r2);
        if (R.inuc != 0) listing("(a)", "   Nuclear structure factors read from input flipping-ratios file ");
    }
}

// Orientation matrix.
void read_orientation(Intensity_Read& R) {
    if (R.iub != 1) return;
    listing("(a)", " -> Orientation Matrix (UB): ");
    for (int r = 0; r < 3; ++r) {
        std::string f3;
        odx::FindFMT(Int_Unit, R.line, "fff", f3);
        rt::read_from(R.line, f3, R.sum.UB[r][0], R.sum.UB[r][1], R.sum.UB[r][2]);
        listing("(3f12.6)", R.sum.UB[r][0], R.sum.UB[r][1], R.sum.UB[r][2]);
    }
    // The rows are the phase's orientation matrix.
    R.ph.UB_Matrix = R.sum.UB;
    R.ph.UB_Given = true;
}

// Propagation vectors, compared with those of the phase. False with the run stopped.
bool read_propagation_vectors(Intensity_Read& R) {
    if (R.nvk <= 0) return true;
    std::string fi;
    int count = 0;
    odx::FindFMT(Int_Unit, R.line, "i", fi);
    rt::read_from(R.line, fi, count);
    if (count != R.nvk) return stop(" Wrong number of k-vectors!! ");
    for (int j = 0; j < R.nvk; ++j) {
        int num = j + 1;
        float kx = 0, ky = 0, kz = 0;
        odx::FindFMT(Int_Unit, R.line, "ifff", fi);
        if (odx::FindFMT_Status != 0 || !rt::read_from(R.line, fi, num, kx, ky, kz).ok()) {
            num = j + 1;
            if (!rt::read_list_from(R.line, kx, ky, kz).ok()) return stop(" Error reading the k-vectors!! ");
        }
        const odx::Vec3& k = R.ph.Propagation_Vectors[static_cast<std::size_t>(j)].Value;
        if (std::fabs(kx - k[0]) >= 1e-4f || std::fabs(ky - k[1]) >= 1e-4f || std::fabs(kz - k[2]) >= 1e-4f)
            listing("(a,i3)", " Difference between read and supplied K-vectors: ", num);
    }
    return true;
}

// The values of one record.
struct Intensity_Record {
    int h = 0, k = 0, l = 0, ivk = 0, dom = 0;
    float g = 0, sg = 0;
    std::array<float, 6> c{};
};

bool parse_record(const Intensity_Read& R, const std::string& rec, Intensity_Record& v) {
    auto& c = v.c;
    if (R.itype == 2)
        return R.inuc != 0 ? rt::read_from(rec, R.fmt, v.h, v.k, v.l, v.g, v.sg, v.dom, c[0], c[1], c[2], c[3], c[4], c[5]).ok()
                           : rt::read_from(rec, R.fmt, v.h, v.k, v.l, v.g, v.sg, v.dom, c[0], c[1], c[2], c[3], c[4]).ok();
    if (R.nvk > 0) return rt::read_from(rec, R.fmt, v.h, v.k, v.l, v.ivk, v.g, v.sg, v.dom, c[0], c[1], c[2]).ok();
    if (R.jtyp == -1) return rt::read_from(rec, R.fmt, v.h, v.k, v.l, v.g, v.sg, v.dom, c[0], c[1], c[2], c[3]).ok();
    return rt::read_from(rec, R.fmt, v.h, v.k, v.l, v.g, v.sg, v.dom, c[0], c[1], c[2]).ok();
}

// The end record 0 0 0 (with vector 0 in a file of satellites) closes the list.
bool end_record(const Intensity_Read& R, const Intensity_Record& v) {
    return v.h == 0 && v.k == 0 && v.l == 0 && (R.nvk == 0 || v.ivk == 0);
}

// Columns at which the fields of a fixed-column format such as "(3i4,2f12.2,i4,3f8.2)"
// end; empty for a format with nested groups or descriptors other than I, F, E, G, A, X.
std::vector<int> field_ends(std::string_view fmt) {
    std::vector<int> ends;
    std::string f;
    for (const char c : fmt)
        if (c != ' ') f.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (f.size() < 2 || f.front() != '(' || f.back() != ')') return {};
    f = f.substr(1, f.size() - 2);
    if (f.find_first_of("()") != std::string::npos) return {};
    int column = 0;
    std::size_t at = 0;
    while (at < f.size()) {
        const std::size_t comma = std::min(f.find(',', at), f.size());
        const std::string item = f.substr(at, comma - at);
        at = comma + 1;
        std::size_t k = 0;
        // Counts beyond a record's length stop growing (a record is read as no longer).
        auto count = [&] {
            int n = 0;
            while (k < item.size() && std::isdigit(static_cast<unsigned char>(item[k])))
                n = std::min(n * 10 + (item[k++] - '0'), 1000000);
            return n;
        };
        const int repeat = count();
        if (k == item.size()) return {};
        const char d = item[k++];
        const int width = count();
        if (d == 'x') {
            column = std::min(column + (repeat > 0 ? repeat : 1), 1000000);
            continue;
        }
        if (std::string_view("ifega").find(d) == std::string_view::npos || width < 1 || width > 1000) return {};
        for (int r = 0; r < std::max(repeat, 1) && column < 100000; ++r) ends.push_back(column += width);
    }
    return ends;
}

// A record that stops inside one of its fields: the file was cut within a number.
bool cut_inside_a_field(std::string_view rec, const std::vector<int>& ends) {
    const std::size_t last = rec.find_last_not_of(" \t\r");
    if (last == std::string_view::npos || ends.empty()) return false;
    const int length = static_cast<int>(last) + 1;
    if (length >= ends.back()) return false;
    return std::find(ends.begin(), ends.end(), length) == ends.end();
}

// A record that ends before the field of the file's own format that holds its domain
// (or cluster) code: an index, the intensity, its esd or the code is missing (the file
// was cut between fields). The reals after the code may be left out (read as zeros).
bool lacks_a_field(std::string_view rec, const std::vector<int>& own_ends, std::size_t needed,
                   std::size_t kept) {
    if (own_ends.size() < needed || static_cast<std::size_t>(own_ends[needed - 1]) > kept) return false;
    const std::size_t last = rec.find_last_not_of(" \t\r");
    return last == std::string_view::npos || static_cast<int>(last) + 1 < own_ends[needed - 1];
}

// What to check when no record could be read.
void format_hint(const Intensity_Read& R) {
    Write_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Write_Message(" The used format is: " + R.fmt);
    Write_Message(" Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Message(" In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
}

// A damaged record: its text, line and what is wrong; the run stops.
bool refuse_record(odx::Pattern_Data_Fault fault) {
    return stop(odx::ftext::cat({" Error in the integrated intensity file ", rt::unit_file_name(Int_Unit), ", line ",
                                 std::to_string(odx::FindFMT_Line_Counter), ": ", odx::Pattern_Fault_Text(fault)}));
}

// The domain (or cluster) code of row t, with the kind of the reflection in IHKL and its
// lambda/2 companion; v.dom is normalised.
int reflection_code(const Intensity_Read& R, int t, Intensity_Record& v) {
    const int p = R.p;
    const Phase_Record& ph = R.ph;
    int& dom = v.dom;
    if (std::abs(R.ipow) == 2) {
        if (dom == 0) dom = 1;
        else if (dom < 0) dom = 0;
    } else if (dom < 0 || dom > 24) {
        dom = 0;
    }
    int icod = dom;
    const int h = v.h, k = v.k, l = v.l;
    const odx::Vec3i hi{h, k, l};
    auto forbidden = [&] {
        listing("(a,3i4,a,i3,a)", " -> Reflection: (", h, k, l, ")  of domain ", dom, " is forbidden (excluded)");
    };
    if (ph.Magnetic_Group_Block) {
        const auto& mg = ph.Magnetic_Group;
        IHKL(t, p) = 2;
        const odx::Vec3 v2 = mg.Centring_Vectors.size() > 1 ? mg.Centring_Vectors[1] : odx::Vec3{};
        if (odx::Half_Integral_Phase_Test(hi, v2, mg.Centring_Count)) {
            forbidden();
            icod = 0;
        }
        const bool a = odx::Is_Absent_Reflection_Magnetic_Group(hi, mg);
        const bool mabs = odx::Is_Absent_Magnetic_Reflection(hi, mg);
        if (a && !mabs) {
            IHKL(t, p) = 1;
            icod = -dom;
        } else if (!a && mabs) {
            IHKL(t, p) = 0;
        }
    } else if (odx::Is_Absent_Reflection(hi, ph.Space_Group) && (ph.Jbt == 0 || ph.Jbt == 4 || ph.Jbt == 10)) {
        // A phase marked magnetic ("Mag" after its symbol) or with magnetic matrices keeps
        // the reflection as a magnetic one.
        if (ph.MagMat != 0 || ph.Magnetic_Symmetry_Below == 1) {
            icod = -dom;
        } else {
            forbidden();
            icod = 0;
        }
    }
    ICOD(t, p) = icod;
    // The lambda/2 companion 2h.
    if (IWW.allocated && t < IWW.n1 && p < IWW.columns()) {
        const bool half = R.lambda_half_refined || R.lambda_half > 1.0e-4f;
        const odx::Vec3i h2{2 * h, 2 * k, 2 * l};
        const bool absent2 = odx::Is_Absent_Reflection(h2, ph.Space_Group) && (ph.Jbt == 0 || ph.Jbt == 10);
        IWW(t, p) = half && !absent2 ? dom : 0;
    }
    return icod;
}

// The sums of the observed rows.
void add_observation(Intensity_Read& R, float g, float sg, int icod) {
    Intensity_File_Summary& sum = R.sum;
    const float nsig = R.nsig;
    if (g < 0.0f) ++sum.Negative;
    if (R.itype == 2) {
        if (std::fabs(g - 1.0f) >= nsig * sg && icod != 0) {
            ++sum.Nobserv;
            sum.SumR += g;
            sum.SumRw += (g / sg) * (g / sg);
            sum.SumF2 += std::fabs(g - 1.0f);
            sum.SumF2w += ((g - 1.0f) / sg) * ((g - 1.0f) / sg);
            sum.SumSig2 += static_cast<double>(sg) * sg;
        }
    } else if (g >= nsig * sg && icod != 0) {
        ++sum.Nobserv;
        sum.SumF2 += g;
        sum.SumF2w += (g / sg) * (g / sg);
        sum.SumSig2 += static_cast<double>(sg) * sg;
    }
}

// The correction terms of row t by the kind of data: powder clusters (multiplicity and
// Lorentz-polarisation-absorption), flipping ratios, time-of-flight single crystal, and
// the extinction terms of the others. False with the run stopped.
bool store_corrections(const Intensity_Read& R, int t, const Intensity_Record& v, float s) {
    const int p = R.p;
    const auto& c = v.c;
    const float c1 = c[0], c2 = c[1], c3 = c[2];
    const float vol = R.ph.Cell.volume;
    const float lambda = R.lambda;
    if (std::abs(R.ipow) >= 2) {
        ICOD(t, p) = 1;
        if (R.ipow != 2) {
            REFS(t, 0, p) = 1.0f;
            return true;
        }
        MLT(t, p) = odx::Reflection_Multiplicity(odx::Vec3i{v.h, v.k, v.l}, R.ph.Space_Group, true);
        const float x = lambda * lambda * s * s;
        if (x > 1.0f) {
            listing("(a,a,3i4)", " -> ", " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:",
                    v.h, v.k, v.l);
            return stop(" Error in the list of reflections ");
        }
        const float cost = std::sqrt(1.0f - x);
        const float a = std::exp(-(1.7133f - 0.0368f * x) * R.mur + (0.0927f + 0.375f * x) * R.mur * R.mur);
        float lpa = a / (2.0f * x * cost);
        if (R.jtyp == 0 || R.jtyp == 2) {
            const float c2t = 1.0f - 2.0f * x;
            lpa *= R.kpol > 0.0f ? 1.0f - R.kpol + R.kpol * c2t * c2t : 1.0f + c2t * c2t * R.cthm;
        }
        REFS(t, 0, p) = static_cast<float>(MLT(t, p)) * lpa;
        return true;
    }
    if (R.itype == 2) {
        GAM(t, p) = c[0];
        if (R.inuc != 0) {
            REFS(t, 4, p) = c[1];
            REFS(t, 5, p) = c[2];
            for (int r = 0; r < 3; ++r) REFS(t, r, p) = c[static_cast<std::size_t>(3 + r)];
        } else {
            for (int r = 0; r < 3; ++r) REFS(t, r, p) = c[static_cast<std::size_t>(1 + r)];
        }
        if (R.iub == 1) {  // with an orientation matrix only c1 is kept
            REFS(t, 0, p) = c[0];
            GAM(t, p) = 1.0f;
        }
        return true;
    }
    if (R.jtyp == -1) {
        REFS(t, 4, p) = c1;
        REFS(t, 5, p) = c3;
        const float th = 0.5f * c2 * 3.14159265f / 180.0f;
        const float st = std::sin(th);
        REFS(t, 0, p) = 1000.0f * c[3] * c1 * c1 * c1 * c1 / (vol * vol * st * st);
        const float cc = std::cos(2.0f * th);
        if (R.ph.Ext_Model == 2) {
            REFS(t, 1, p) = a_g(cc);
            REFS(t, 2, p) = b_g(cc);
        } else if (R.ph.Ext_Model == 3) {
            REFS(t, 1, p) = a_l(cc);
            REFS(t, 2, p) = b_l(cc);
        }
        return true;
    }
    REFS(t, 0, p) = c1;
    REFS(t, 1, p) = c2;
    REFS(t, 2, p) = c3;
    if (R.iext != 0) {
        const float sint = lambda * s;
        // lambda*s above 1 (a reflection beyond the limiting sphere, by rounding or a wrong
        // wavelength) would make asin NaN, and the NaN extinction terms would enter the
        // structure factor of the reflection and every sum of the fit: taken as 2theta = 180.
        const float tth = 2.0f * std::asin(std::min(1.0f, sint));
        REFS(t, 0, p) = 2000.0f * lambda * lambda * lambda / (vol * vol * std::sin(tth));
        const float cc = std::cos(tth);
        if (R.iext == 1) {
            REFS(t, 1, p) = a_g(cc);
            REFS(t, 2, p) = b_g(cc);
        } else if (R.iext == 2) {
            REFS(t, 1, p) = a_l(cc);
            REFS(t, 2, p) = b_l(cc);
        }
    }
    return true;
}

// Whether a record that reads follows on the file, after a line that does not (the lines
// read here are not counted, so that a refusal names that line). The end record 0 0 0 is
// no reflection: the file ends there as it does after the records.
bool records_follow(const Intensity_Read& R) {
    std::string rec;
    while (rt::read_record(Int_Unit, rec).ok()) {
        if (odx::Check_Pattern_Text(rec) != odx::Pattern_Data_Fault::none) return true;
        if (rec.size() > Record_Length) rec.resize(Record_Length);
        if (!rec.empty() && (rec[0] == '!' || (rec[0] == '#' && R.nvk == 0))) continue;  // an empty record has no rec[0] to read
        if (odx::ftext::trimmed(rec).empty()) continue;
        Intensity_Record v;
        if (parse_record(R, rec, v)) return !end_record(R, v);
    }
    return false;
}

// Records, down to the end of the file, a record that does not read or 0 0 0. False with
// the run stopped.
bool read_records(Intensity_Read& R) {
    const int p = R.p, nvk = R.nvk;
    int ncol = 0;
    odx::NumCol_from_NumFmt(R.fmt, ncol);
    const int maxr = MaxREFLX;
    const std::vector<int> ends = field_ends(R.fmt), own_ends = field_ends(R.file_fmt);
    for (;;) {
        std::string rec;
        if (!rt::read_record(Int_Unit, rec).ok()) break;
        odx::Add_To_Line_Counter(1);
        // A NUL or control byte marks a copy damaged in transfer or on disk: its fields may
        // still decode, as indices and intensities that were never measured, and would be
        // fitted as data (corrupted data); refused at its line.
        if (const auto f = odx::Check_Pattern_Text(rec); f != odx::Pattern_Data_Fault::none) return refuse_record(f);
        if (rec.size() > Record_Length) rec.resize(Record_Length);
        if (!rec.empty() && (rec[0] == '!' || (rec[0] == '#' && nvk == 0))) continue;  // an empty record has no rec[0] to read
        // Blank records end the list; a record that stops inside a field or lacks one is a
        // damaged file and not the end of the data.
        if (odx::ftext::trimmed(rec).empty()) break;
        Intensity_Record v;
        const bool read = parse_record(R, rec, v);
        if (!read || cut_inside_a_field(rec, ends)) {
            // Not one record read: the list is empty, most likely the format line does not
            // fit the records. A line that is no record after others closes the list, unless
            // records follow it: that is a damaged file, and ending the list there would drop
            // the reflections after it without a word and refine on part of the data as if
            // it were the whole file.
            if (R.n == 0) break;
            if (!read && !records_follow(R)) break;
            return refuse_record(odx::Pattern_Data_Fault::cut_record);
        }
        // G or sigma read as NaN or Inf would enter every sum of the fit (RF, RF2w, Chi2) and
        // leave them NaN; beyond Max_Pattern_Value their squares overflow single precision
        // in the weighted sums; the c terms are the reflection's extinction terms or stored
        // structure-factor parts, and a NaN there makes its calculated intensity NaN alike.
        for (const float x : {v.g, v.sg, v.c[0], v.c[1], v.c[2], v.c[3], v.c[4], v.c[5]})
            if (const auto f = odx::Check_Pattern_Value(x); f != odx::Pattern_Data_Fault::none) return refuse_record(f);
        if (end_record(R, v)) break;
        const int h = v.h, k = v.k, l = v.l, ivk = v.ivk;
        // A reflection whose record lacks its indices, intensity, esd or code (the end record
        // 0 0 0 may).
        if (lacks_a_field(rec, own_ends, nvk > 0 ? 7 : 6, Record_Length))
            return refuse_record(odx::Pattern_Data_Fault::cut_record);
        // Each index has eight bits of the packed reflection code.
        for (const int index : {h, k, l})
            if (index < -128 || index > 127)
                return stop(odx::ftext::cat({" Error in the integrated intensity file ", rt::unit_file_name(Int_Unit),
                                             ", line ", std::to_string(odx::FindFMT_Line_Counter), ": the index ",
                                             std::to_string(index), " is out of its range (-128 to 127)"}));
        odx::Vec3 hr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        if (ivk >= 1 && ivk <= nvk)
            for (int j = 0; j < 3; ++j) hr[j] += R.ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[j];
        const float s = odx::Real_Sin_Theta_Over_Lambda(hr, R.ph.Cell);
        if (R.dmin > 0.5f / s) continue;
        ++R.n;
        const int t = maxr - R.earlier - R.n;  // 0-based row
        if (t < 0) {
            listing("(a,i8)", " -> Too many reflections!!! More than :", maxr);
            Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
            return stop(" Too many reflections");
        }
        R.rows.push_back(t);
        IREFS(t, p) = Pack_Reflection_Code(h, k, l, 1, R.phase);
        FOBS(t, p) = v.g;
        // The number of the row's propagation vector (vector 1 for a number beyond the
        // phase's). Every later use of the row, the structure factor, the extinction, the
        // listings and the sums split into main reflections and satellites, adds k(IHKL) to h:
        // a 0 here would give each satellite the intensity of its main reflection h.
        IHKL(t, p) = ivk >= 1 && ivk <= nvk ? ivk : (ivk != 0 ? 1 : 0);
        if (extraSXinfo.allocated) {
            std::string extra = static_cast<int>(rec.size()) > ncol ? rec.substr(static_cast<std::size_t>(ncol)) : "";
            if (extra.size() > Extra_SX_Info_Length) extra.resize(Extra_SX_Info_Length);
            extraSXinfo(t, p) = extra;
        }
        const int icod = reflection_code(R, t, v);
        if (v.sg < 1e-8f) v.sg = 2.0f;
        SIGM(t, p) = v.sg;
        add_observation(R, v.g, v.sg, icod);
        REFS(t, 3, p) = s;
        if (R.pp.Irf == -4) {
            ASFA(t, p) = v.c[0];
            BSFA(t, p) = v.c[1];
        }
        if (!store_corrections(R, t, v, s)) return false;
    }
    rt::close(Int_Unit);
    return true;
}

// End of the list: the count, with the checks of room and of an empty list. False with
// the run stopped.
bool close_list(Intensity_Read& R) {
    const int n = R.n, maxr = MaxREFLX;
    R.sum.Count = n;
    NREFL[static_cast<std::size_t>(R.m)][static_cast<std::size_t>(R.p)] = n;
    if (n + R.earlier > maxr || MaxPOINT - (maxr - n - R.earlier) < Observed_Patterns[static_cast<std::size_t>(R.p)].NPTS) {
        listing("(a,i8)", " -> Too many reflections!!! More than :", maxr);
        Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
        Stop_Warning(" Too many reflections", 1);
        return false;
    }
    if (n == 0) {
        format_hint(R);
        Stop_Warning(" Zero reflections!! ", 1);
        return false;
    }
    return true;
}

// The sums of F over the observed rows; F and Sig(F) read become F2 and Sig(F2) first.
void observed_sums(Intensity_Read& R) {
    const int p = R.p;
    const float nsig = R.nsig;
    Intensity_File_Summary& sum = R.sum;
    auto observed = [&](int t) { return FOBS(t, p) >= nsig * SIGM(t, p) && ICOD(t, p) != 0; };
    if (R.itype == 0) {
        for (int t : R.rows)
            if (observed(t)) {
                const double f = std::sqrt(std::max(0.0f, FOBS(t, p)));
                sum.SumF += f;
                sum.SumF_Split[IHKL(t, p) != 0] += f;
            }
    } else if (R.itype == 2) {
        sum.SumF = sum.SumF2;
    } else if (R.itype == 1) {
        sum.Nobserv = 0;
        sum.SumF2 = sum.SumF2w = sum.SumSig2 = 0;
        // Variances scaled by the chi-square of the phase's previous agreement call.
        const float chi2 = SX_Phase_Chi2(R.phase, R.pattern);
        const double scale = R.pp.RMuc > 0.9f && chi2 > 0.1f ? chi2 : 1.0;
        for (int t : R.rows) {
            const float f = FOBS(t, p);
            if (f >= 0.0f) {
                SIGM(t, p) = 2.0f * f * SIGM(t, p);
                FOBS(t, p) = f * f;
            }
            if (observed(t)) {
                const double v = static_cast<double>(SIGM(t, p)) * SIGM(t, p);
                const double g2 = FOBS(t, p);
                ++sum.Nobserv;
                // RF divides by SumF: F input keeps its sum of F as well.
                sum.SumF += std::sqrt(g2);
                sum.SumF2 += g2;
                sum.SumSig2 += v;
                const double w = (R.pat.Iwg == 1 ? 1.0 : v) * scale;
                sum.SumF2w += g2 * g2 / w;
                sum.SumF2_Split[IHKL(t, p) != 0] += g2;
                sum.SumF2w_Split[IHKL(t, p) != 0] += g2 * g2 / w;
            }
        }
    }
    sum.MeanVariance = sum.Nobserv > 0 ? sum.SumSig2 / sum.Nobserv : 0.0;
    sum.SumSig2 = sum.MeanVariance;
    if (R.pat.Iwg == 1 && sum.MeanVariance > 0) {
        sum.SumF2w /= sum.MeanVariance;
        for (auto& v : sum.SumF2w_Split) v /= sum.MeanVariance;
    }
}

// The counts, sums and weighting scheme in the listing.
void list_summary(const Intensity_Read& R) {
    const Intensity_File_Summary& sum = R.sum;
    listing("(a,f6.2,a)", " -> Reflections included only when F2>", R.nsig, "* sF2");
    listing("(a,i7,a,i7)", " -> Nobserv (I>n*sigma):", sum.Nobserv, " -> Total Number of reflections:", R.n);
    listing("(a,g14.6,a,g14.6,a,g14.6)", " -> SumF:", static_cast<float>(sum.SumF), " SumF2:",
            static_cast<float>(sum.SumF2), " SumF2w:", static_cast<float>(sum.SumF2w));
    listing("(a)", " => Weighting Scheme:");
    if (R.pat.Iwg == 1) {
        listing("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
        listing("(a,g14.6)", "    Mean Variance for unit Weighting:", static_cast<float>(sum.MeanVariance));
    } else if (R.pat.Iwg == 2) {
        listing("(a)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
        listing("(a)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
}

}  // namespace

void Read_Intensity_File(int pattern, int phase) {
    Intensity_Read R = start_read(pattern, phase);
    R.sum = Intensity_File_Summary{};
    Open_Run_File(6, pattern, phase);
    if (Engine_Error_Flag) {
        Stop_Warning(Engine_Error_Text, 1);
        return;
    }
    if (!read_title_and_format(R) || !read_control_line(R)) return;
    listing("(a)", R.itype == 2 ? " => Header of the Flipping Ratios file:" : " => Header of the Integrated Intensity file:");
    listing("(a,a)", " -> Title: ", std::string(odx::ftext::strip_right(R.title, " \r")));
    listing("(a,a)", " -> Format of data: ", R.fmt);
    R.file_fmt = R.fmt;
    check_format(R);
    read_data_kind(R);
    read_orientation(R);
    if (!read_propagation_vectors(R)) return;
    if (R.dmin > 0.001f)
        listing("(a,f10.5,a)", " => Only reflections with d > dmin: ", R.dmin, " Angstroms are considered");
    if (!read_records(R) || !close_list(R)) return;
    observed_sums(R);
    list_summary(R);
}

}  // namespace korvane
