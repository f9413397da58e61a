#include "data/integrated_intensity_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "math/degree_trigonometry.h"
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
#include "text/findfmt.h"
#include "text/number_reading.h"

namespace korvane {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Int_Unit = 15;

template <class... A>
void listing(const char* fmt, const A&... a) {
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, fmt, a...);
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

// Real fields of a format: each F counts the repeat count written between the
// previous comma (or the opening parenthesis) and the letter; 1 when there is none.
int real_fields(const std::string& fmt) {
    int n = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != 'f' && fmt[i] != 'F') continue;
        std::size_t b = fmt.find_last_of(",(", i == 0 ? 0 : i - 1);
        b = b == std::string::npos ? 0 : b + 1;
        const std::string rep = trim(fmt.substr(b, i - b));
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

}  // namespace

void Read_Intensity_File(int pattern, int phase) {
    const int p = pattern - 1, m = phase - 1;
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    Intensity_File_Summary& sum = Intensity_Summaries[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    const float nsig = Intensity_Sigma_Factor[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    const float dmin = Phase_Dlim[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    const int nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));
    constexpr int Slot_Lambda_Half = 35;
    const float lambda_half =
        Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value[Slot_Lambda_Half - 1];
    const bool lambda_half_refined =
        Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)][Slot_Lambda_Half - 1] != 0;

    // Start: rows counted downward from MaxREFLX, below those of the earlier phases.
    int earlier = 0;
    for (int i = 0; i < m; ++i) earlier += NREFL[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)];
    sum = Intensity_File_Summary{};
    Open_Run_File(6, pattern, phase);
    if (Engine_Error_Flag) {
        Stop_Warning(Engine_Error_Text, 1);
        return;
    }

    // Title and format line.
    std::string title, fmt, line;
    rt::read_record(Int_Unit, title);
    if (title.size() > 120) title.resize(120);
    for (;;) {
        std::string l;
        const auto r = rt::read_record(Int_Unit, l);
        if (!r.ok()) {
            stop("Error reading the format item in the integrated intensity file");
            return;
        }
        if (l.size() > 60) l.resize(60);
        const std::string t = trim(l);
        if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
            fmt = t;
            break;
        }
    }

    // Control line.
    odx::Reset_FindFMT();
    std::string cfmt;
    odx::FindFMT(Int_Unit, line, "fiiffiii", cfmt);
    float lambda = 0, r1 = 0, r2 = 0;
    int itype = 0, ipow = 0, iub = 0, iext = 0, inuc = 0;
    if (odx::FindFMT_Status != 0 || !rt::read_from(line, cfmt, lambda, itype, ipow, r1, r2, iub, iext, inuc).ok()) {
        stop("Error reading the format item in the integrated intensity file");
        return;
    }
    if (iext < 0 || iext > 4) iext = 0;
    if (std::abs(ipow) >= 2) itype = 0;
    if (itype == 2) {
        ipow = 0;
        if (std::fabs(r1) < 1e-5f) r1 = 1.0f;
        if (std::fabs(r2) < 1e-5f) r2 = 1.0f;
        // The run holds flipping ratios, measured with these beam polarisations.
        Run_Flags.itypd = 2;
        Run_Flags.Polarp = r1;
        Run_Flags.Polarm = r2;
    }
    sum.Lambda = lambda;
    sum.Itype = itype;
    sum.Ipow = ipow;
    sum.Iub = iub;
    sum.Iext = iext;
    sum.Inuc = inuc;
    sum.R1 = r1;
    sum.R2 = r2;

    listing("(a)", itype == 2 ? " => Header of the Flipping Ratios file:" : " => Header of the Integrated Intensity file:");
    listing("(a,a)", " -> Title: ", trim(title));
    listing("(a,a)", " -> Format of data: ", fmt);

    // Format check.
    const int need = itype == 2 ? (inuc != 0 ? 8 : 7) : 5;
    const int have = real_fields(fmt);
    if (have < need) {
        fmt = fmt.substr(0, fmt.size() - 1) + "," + std::to_string(need - have) + "f8.0)";
        listing("(a)", itype != 2   ? " WARNING: For integrated intensity data the program expect to read 3 final real numbers"
                       : inuc == 0 ? " WARNING: For flipping ratio data the program expect to read 5 final real numbers"
                                   : " WARNING: For flipping ratio data the program expect to read 6 final real numbers");
        listing("(a,a)", " WARNING: The format has been changed accordingly to: ", fmt);
    }
    static const char* const ext_names[] = {"No correction            ", "Shelx-like Isotropic     ",
                                            "Becker-Coppens Gaussian  ", "Becker-Coppens Lorentzian",
                                            "Shelx-like Anisotropic   "};
    const int jtyp = pp.Jtyp;
    if (jtyp == -1 && ipow == -2) {
        listing("(a,f10.5)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", lambda);
    } else if (jtyp == -1) {
        listing("(a)", " -> T.O.F. Single Xtal data ");
        listing("(a,a)", " -> Extinction correction of type: ", ext_names[std::clamp(ph.Ext_Model, 0, 4)]);
    } else if (jtyp == 4) {
        listing("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", lambda);
    } else {
        listing("(a,f10.5)", " -> Wavelength (Angstr.): ", lambda);
        if (ipow == 2) listing("(a,f10.5)", " -> Absorption ( muR   ): ", r1);
    }
    // X-ray powder clusters: monochromator, polarisation and absorption.
    float cthm = 0.0f, kpol = 0.0f, mur = r1;
    if (std::abs(ipow) >= 2 && jtyp == 0) {
        std::string f3;
        odx::FindFMT(Int_Unit, line, "fff", f3);
        rt::read_from(line, f3, cthm, kpol, mur);
        listing("(a)", " -> X-ray Powder data:");
        listing("(a,f10.5)", "                     cos2(2theta_monok)=", cthm);
        listing("(a,f10.5)", "                  Polarization constant=", kpol);
        listing("(a,f10.5)", "             Absorption correction(muR)=", mur);
    }
    if (jtyp == -1 && ipow == -2) {
        // The bank's 2theta (degrees) becomes 2 sin(theta).
        float& bank = Pattern_Records[static_cast<std::size_t>(p)].Global_Parameters[Global_Lambda - 1];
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
        listing("(a,f10.5)", "   Polarization degree of beam +: ", r1);
        listing("(a,f10.5)", "   Polarization degree of beam -: ", r2);
        if (inuc != 0) listing("(a)", "   Nuclear structure factors read from input flipping-ratios file ");
    }

    // Orientation matrix.
    if (iub == 1) {
        listing("(a)", " -> Orientation Matrix (UB): ");
        for (int r = 0; r < 3; ++r) {
            std::string f3;
            odx::FindFMT(Int_Unit, line, "fff", f3);
            rt::read_from(line, f3, sum.UB[r][0], sum.UB[r][1], sum.UB[r][2]);
            listing("(3f12.6)", sum.UB[r][0], sum.UB[r][1], sum.UB[r][2]);
        }
    }
    // Propagation vectors.
    if (nvk > 0) {
        std::string fi;
        int count = 0;
        odx::FindFMT(Int_Unit, line, "i", fi);
        rt::read_from(line, fi, count);
        if (count != nvk) {
            stop(" Wrong number of k-vectors!! ");
            return;
        }
        for (int j = 0; j < nvk; ++j) {
            int num = j + 1;
            float kx = 0, ky = 0, kz = 0;
            odx::FindFMT(Int_Unit, line, "ifff", fi);
            if (odx::FindFMT_Status != 0 || !rt::read_from(line, fi, num, kx, ky, kz).ok()) {
                num = j + 1;
                if (!rt::read_list_from(line, kx, ky, kz).ok()) {
                    stop(" Error reading the k-vectors!! ");
                    return;
                }
            }
            const odx::Vec3& k = ph.Propagation_Vectors[static_cast<std::size_t>(j)].Value;
            if (std::fabs(kx - k[0]) >= 1e-4f || std::fabs(ky - k[1]) >= 1e-4f || std::fabs(kz - k[2]) >= 1e-4f)
                listing("(a,i3)", " Difference between read and supplied K-vectors: ", num);
        }
    }
    if (dmin > 0.001f)
        listing("(a,f10.5,a)", " => Only reflections with d > dmin: ", dmin, " Angstroms are considered");

    // Records.
    int ncol = 0;
    odx::NumCol_from_NumFmt(fmt, ncol);
    const int maxr = MaxREFLX;
    const float vol = ph.Cell.volume;
    int n = 0;
    std::vector<int> rows;
    for (;;) {
        std::string rec;
        if (!rt::read_record(Int_Unit, rec).ok()) break;
        if (rec.size() > 200) rec.resize(200);
        if (!rec.empty() && (rec[0] == '!' || (rec[0] == '#' && nvk == 0))) continue;
        int h = 0, k = 0, l = 0, ivk = 0, dom = 0;
        float g = 0, sg = 0;
        std::array<float, 6> c{};
        bool ok;
        if (itype == 2)
            ok = inuc != 0 ? rt::read_from(rec, fmt, h, k, l, g, sg, dom, c[0], c[1], c[2], c[3], c[4], c[5]).ok()
                           : rt::read_from(rec, fmt, h, k, l, g, sg, dom, c[0], c[1], c[2], c[3], c[4]).ok();
        else if (nvk > 0)
            ok = rt::read_from(rec, fmt, h, k, l, ivk, g, sg, dom, c[0], c[1], c[2]).ok();
        else if (jtyp == -1)
            ok = rt::read_from(rec, fmt, h, k, l, g, sg, dom, c[0], c[1], c[2], c[3]).ok();
        else
            ok = rt::read_from(rec, fmt, h, k, l, g, sg, dom, c[0], c[1], c[2]).ok();
        if (!ok) break;
        const float c1 = c[0], c2 = c[1], c3 = c[2];
        if (h == 0 && k == 0 && l == 0 && (nvk == 0 || ivk == 0)) break;
        odx::Vec3 hr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        if (ivk >= 1 && ivk <= nvk)
            for (int j = 0; j < 3; ++j) hr[j] += ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[j];
        const float s = odx::Real_Sin_Theta_Over_Lambda(hr, ph.Cell);
        if (dmin > 0.001f && dmin > 0.5f / s) continue;
        ++n;
        const int t = maxr - earlier - n;  // 0-based row
        if (t < 0) {
            listing("(a,i8)", " -> Too many reflections!!! More than :", maxr);
            Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
            stop(" Too many reflections");
            return;
        }
        rows.push_back(t);
        IREFS(t, p) = Pack_Reflection_Code(h, k, l, 1, phase);
        FOBS(t, p) = g;
        // The number of the row's propagation vector, whose k the calculation adds to h.
        IHKL(t, p) = ivk >= 1 && ivk <= nvk ? ivk : (ivk != 0 ? 1 : 0);
        if (extraSXinfo.allocated) {
            std::string extra = static_cast<int>(rec.size()) > ncol ? rec.substr(static_cast<std::size_t>(ncol)) : "";
            if (extra.size() > Extra_SX_Info_Length) extra.resize(Extra_SX_Info_Length);
            extraSXinfo(t, p) = extra;
        }
        if (std::abs(ipow) == 2) {
            if (dom == 0) dom = 1;
            else if (dom < 0) dom = 0;
        } else if (dom < 0 || dom > 24) {
            dom = 0;
        }
        int icod = dom;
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
            if (ph.MagMat != 0) {
                icod = -dom;
            } else {
                forbidden();
                icod = 0;
            }
        }
        ICOD(t, p) = icod;
        // The lambda/2 companion 2h.
        if (IWW.allocated && t < IWW.n1 && p < IWW.columns()) {
            const bool half = lambda_half_refined || std::fabs(lambda_half) > 1.0e-4f;
            const odx::Vec3i h2{2 * h, 2 * k, 2 * l};
            const bool absent2 = odx::Is_Absent_Reflection(h2, ph.Space_Group) && (ph.Jbt == 0 || ph.Jbt == 10);
            IWW(t, p) = half && !absent2 ? dom : 0;
        }
        if (sg < 1e-8f) sg = 2.0f;
        SIGM(t, p) = sg;
        if (g < 0.0f) ++sum.Negative;
        if (itype == 2) {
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
        REFS(t, 3, p) = s;
        if (pp.Irf == -4) {
            ASFA(t, p) = c1;
            BSFA(t, p) = c2;
        }
        if (std::abs(ipow) >= 2) {
            ICOD(t, p) = 1;
            if (ipow == 2) {
                MLT(t, p) = odx::Reflection_Multiplicity(hi, ph.Space_Group, true);
                const float x = lambda * lambda * s * s;
                if (x > 1.0f) {
                    listing("(a,a,3i4)", " -> ",
                            " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:", h, k,
                            l);
                    stop(" Error in the list of reflections ");
                    return;
                }
                const float cost = std::sqrt(1.0f - x);
                const float a = std::exp(-(1.7133f - 0.0368f * x) * mur + (0.0927f + 0.375f * x) * mur * mur);
                float lpa = a / (2.0f * x * cost);
                if (jtyp == 0 || jtyp == 2) {
                    const float c2t = 1.0f - 2.0f * x;
                    lpa *= kpol > 0.0f ? 1.0f - kpol + kpol * c2t * c2t : 1.0f + c2t * c2t * cthm;
                }
                REFS(t, 0, p) = static_cast<float>(MLT(t, p)) * lpa;
            } else {
                REFS(t, 0, p) = 1.0f;
            }
            continue;
        }
        if (itype == 2) {
            GAM(t, p) = c[0];
            if (inuc != 0) {
                REFS(t, 4, p) = c[1];
                REFS(t, 5, p) = c[2];
                for (int r = 0; r < 3; ++r) REFS(t, r, p) = c[static_cast<std::size_t>(3 + r)];
            } else {
                for (int r = 0; r < 3; ++r) REFS(t, r, p) = c[static_cast<std::size_t>(1 + r)];
            }
            if (iub == 1) {  // with an orientation matrix only c1 is kept
                REFS(t, 0, p) = c[0];
                GAM(t, p) = 1.0f;
            }
            continue;
        }
        if (jtyp == -1) {
            REFS(t, 4, p) = c1;
            REFS(t, 5, p) = c3;
            const float th = 0.5f * c2 * 3.14159265f / 180.0f;
            const float st = std::sin(th);
            REFS(t, 0, p) = 1000.0f * c[3] * c1 * c1 * c1 * c1 / (vol * vol * st * st);
            const float cc = std::cos(2.0f * th);
            if (ph.Ext_Model == 2) {
                REFS(t, 1, p) = a_g(cc);
                REFS(t, 2, p) = b_g(cc);
            } else if (ph.Ext_Model == 3) {
                REFS(t, 1, p) = a_l(cc);
                REFS(t, 2, p) = b_l(cc);
            }
            continue;
        }
        REFS(t, 0, p) = c1;
        REFS(t, 1, p) = c2;
        REFS(t, 2, p) = c3;
        if (iext != 0) {
            const float sint = lambda * s;
            const float tth = 2.0f * std::asin(std::min(1.0f, sint));
            REFS(t, 0, p) = 2000.0f * lambda * lambda * lambda / (vol * vol * std::sin(tth));
            const float c = std::cos(tth);
            if (iext == 1) {
                REFS(t, 1, p) = a_g(c);
                REFS(t, 2, p) = b_g(c);
            } else if (iext == 2) {
                REFS(t, 1, p) = a_l(c);
                REFS(t, 2, p) = b_l(c);
            }
        }
    }
    rt::close(Int_Unit);

    // End of the list.
    sum.Count = n;
    NREFL[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)] = n;
    if (n + earlier > maxr || MaxPOINT - (maxr - n - earlier) < Observed_Patterns[static_cast<std::size_t>(p)].NPTS) {
        listing("(a,i8)", " -> Too many reflections!!! More than :", maxr);
        Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
        Stop_Warning(" Too many reflections", 1);
        return;
    }
    if (n == 0) {
        Write_Message(" No reflection read: Probably the format given in the INT file is wrong");
        Write_Message(" The used format is: " + fmt);
        Write_Message(" Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
        Write_Message(" In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
        Stop_Warning(" Zero reflections!! ", 1);
        return;
    }
    auto observed = [&](int t) { return FOBS(t, p) >= nsig * SIGM(t, p) && ICOD(t, p) != 0; };
    if (itype == 0) {
        for (int t : rows)
            if (observed(t)) {
                const double f = std::sqrt(std::max(0.0f, FOBS(t, p)));
                sum.SumF += f;
                sum.SumF_Split[IHKL(t, p) != 0] += f;
            }
    } else if (itype == 2) {
        sum.SumF = sum.SumF2;
    } else if (itype == 1) {
        sum.Nobserv = 0;
        sum.SumF2 = sum.SumF2w = sum.SumSig2 = 0;
        for (int t : rows) {
            const float f = FOBS(t, p);
            if (f >= 0.0f) {
                SIGM(t, p) = 2.0f * f * SIGM(t, p);
                FOBS(t, p) = f * f;
            }
            if (observed(t)) {
                const double v = static_cast<double>(SIGM(t, p)) * SIGM(t, p);
                const double g2 = FOBS(t, p);
                ++sum.Nobserv;
                sum.SumF += std::sqrt(g2);
                sum.SumF2 += g2;
                sum.SumSig2 += v;
                sum.SumF2w += g2 * g2 / (pat.Iwg == 1 ? 1.0 : v);
                sum.SumF2_Split[IHKL(t, p) != 0] += g2;
                sum.SumF2w_Split[IHKL(t, p) != 0] += g2 * g2 / (pat.Iwg == 1 ? 1.0 : v);
            }
        }
    }
    sum.MeanVariance = sum.Nobserv > 0 ? sum.SumSig2 / sum.Nobserv : 0.0;
    sum.SumSig2 = sum.MeanVariance;
    if (pat.Iwg == 1 && sum.MeanVariance > 0) {
        sum.SumF2w /= sum.MeanVariance;
        for (auto& v : sum.SumF2w_Split) v /= sum.MeanVariance;
    }
    listing("(a,f6.2,a)", " -> Reflections included only when F2>", nsig, "* sF2");
    listing("(a,i7,a,i7)", " -> Nobserv (I>n*sigma):", sum.Nobserv, " -> Total Number of reflections:", n);
    listing("(a,g14.6,a,g14.6,a,g14.6)", " -> SumF:", static_cast<float>(sum.SumF), " SumF2:",
            static_cast<float>(sum.SumF2), " SumF2w:", static_cast<float>(sum.SumF2w));
    listing("(a)", " => Weighting Scheme:");
    if (pat.Iwg == 1) {
        listing("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
        listing("(a,g14.6)", "    Mean Variance for unit Weighting:", static_cast<float>(sum.MeanVariance));
    } else if (pat.Iwg == 2) {
        listing("(a)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
        listing("(a)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
}

}  // namespace korvane
