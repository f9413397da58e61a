#include "report/setup_background_scattering.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "report/setup_listing.h"
#include "runtime/format.h"
#include "scattering/xray_form_table.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "text/string_utilities.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

std::string a4(const std::string& s) {
    std::string t = s.substr(0, 4);
    t.resize(4, ' ');
    return t;
}

// Four-Gaussian coefficients a1 b1 .. a4 b4 c of a symbol of the X-ray table.
void xray_table_coefficients(Scattering_Factor_Entry& e) {
    const std::string key = odx::Lower_Case(e.Species);
    for (const odx::Xray_Form_Type& x : odx::Xray_Form_Table) {
        std::string s = x.Symbol;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        std::string k = key;
        while (!k.empty() && k.back() == ' ') k.pop_back();
        if (s != k) continue;
        for (int i = 0; i < 4; ++i) {
            e.Coefficients[2 * i] = x.a[i];
            e.Coefficients[2 * i + 1] = x.b[i];
        }
        e.Coefficients[8] = x.c;
        return;
    }
    const std::string line = " => Scattering coefficients NOT FOUND for * " + e.Species + " *";
    out(line);
    Write_Message(line);
}

void tabulated_factors(const Pattern_Record& p, int m) {
    out("");
    out("     *(Tables for Linear Interpolation)*");
    out("");
    for (int j = 0; j < m; ++j) {
        const Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        rt::write(Out_Unit, "(a,a,a,f10.6,a,f10.6)", " => For ", a4(e.Species), " Dfp=", e.Value1, " Dfpp=", e.Value2);
        out(" =>  R*=1000/d       F(R*)   ");
        out("");
        const int k = std::max(0, std::min(e.Table_Count, Max_Scattering_Table_Points));
        for (int i = 0; i < k; ++i) rt::write(Out_Unit, "(4x,f10.5,4x,f10.5)", e.Table[i][0], e.Table[i][1]);
        out(" ");
    }
}

}  // namespace

void Write_Low_Angle_Scale_Note(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Integrated_Intensities) return;
    if (p.Sent0 > 0.0f && Setup_Patterns[n - 1].Xray == 1 && (p.Ilo == 0 || p.Ilo == 3 || p.Ilo == -1))
        rt::write(Out_Unit, "(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=",
                  p.Sent0);
}

void Write_Background_Points_And_Regions(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    if (Run_Flags.Cry != 0 || p.Integrated_Intensities) return;
    const int nba = std::min(p.Nba, Max_Background_Points);
    // Heights and codes of the points are the global parameters after Ratio.
    auto height = [&p](int i) -> float& { return p.Global_Parameters[Global_Ratio + i - 1]; };
    auto code = [&p](int i) -> float& { return p.Global_Codes[Global_Ratio + i - 1]; };
    if (nba >= 6 && !Setup_Patterns[n - 1].Special_Background) {
        out(" => Background ==> ");
        out("    Position   Intensity");
        for (int i = 1; i <= nba; ++i) rt::write(Out_Unit, "(3f12.2)", p.Background_Position[i - 1], height(i), code(i));
        out("");
        out(" ");
    }
    if (p.Nex >= 1) {
        const int nex = std::min(p.Nex, Max_Excluded_Regions);
        if (p.Background_Refined) {
            for (int r = 0; r < nex; ++r)
                for (int i = 1; i <= nba; ++i) {
                    const float x = p.Background_Position[i - 1];
                    if (x < p.Excluded_Low[r] || x > p.Excluded_High[r]) continue;
                    code(i) = 0.0f;
                    rt::write(Out_Unit, "(a,f12.2,a,f12.2)", " => Background height fixed to", height(i),
                              " at point (in excluded region): ", x);
                }
        }
        rt::write(Out_Unit, "(/,a,i3)", " => Excluded regions for Pattern#", n);
        out("    From     to");
        for (int r = 0; r < nex; ++r) rt::write(Out_Unit, "(2f12.4)", p.Excluded_Low[r], p.Excluded_High[r]);
    }
}

void Write_Scattering_Factors(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Nsc == 0) return;
    const int m = std::min(std::abs(p.Nsc), Max_Scattering_Factors);
    const int job = p.Job;
    const bool neutron = std::abs(job) == 1 || std::abs(job) == 3;
    bool all_kind_0 = true;
    for (int j = 0; j < m; ++j) {
        Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        if (e.Type == 0 && !neutron) odx::Lower_Case_Inplace(e.Species);
        if (e.Type == 2) xray_table_coefficients(e);
        if (e.Type != 0) all_kind_0 = false;
    }
    if (job != 0 && job != 2 && std::abs(job) != 4 && all_kind_0) {
        out(" => Scattering lengths (real & imaginary parts) ==>");
        for (int j = 0; j < m; ++j) {
            Scattering_Factor_Entry& e = p.Scattering_Factors[j];
            rt::write(Out_Unit, "(a,a,a,2f10.6)", "    For ", a4(e.Species), " ", e.Value1, e.Value2);
            e.Coefficients = {};
        }
        return;
    }
    out(" => Scattering factors ==>");
    if (p.Nsc < 0) {
        tabulated_factors(p, m);
        return;
    }
    if (std::abs(job) == 4) {
        out(" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
        out("    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
        for (int j = 0; j < m; ++j) p.Scattering_Factors[j].Value1 = p.Scattering_Factors[j].Value2 = 0.0f;
    }
    for (int j = 0; j < m; ++j) {
        const Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        rt::write(Out_Unit, "(a,a,a,f10.6,a,f10.6)", " -> For ", a4(e.Species), " Dfp=", e.Value1, " Dfpp=", e.Value2);
        rt::write(Out_Unit, "(a,9f10.6)", "    Coefficients: ", e.Coefficients);
    }
}

void Write_Background_And_Scattering() {
    const int np = Run_Flags.NPATT;
    for (int n = 1; n <= np; ++n) Write_Low_Angle_Scale_Note(n);
    for (int n = 1; n <= np; ++n) Write_Background_Points_And_Regions(n);
    for (int n = 1; n <= np; ++n) Write_Scattering_Factors(n);
}

}  // namespace korvane
