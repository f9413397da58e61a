#pragma once
// Generated constant-wavelength refinement cases for the engine benchmarks (control
// file and observed pattern, written into a folder) and an in-process korvcon run with
// the screen sent to a file. The cases are those of the cycle benchmark.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_main.h"
#include "runtime/format.h"
#include "runtime/system.h"

namespace bench_cases {

namespace fs = std::filesystem;

struct Case {
    const char* code;
    int phases, atoms, refined_atoms, refined_b, npts;
    float step;
    double cell_scale;  // times 7.12, 9.45, 11.23
    bool tof = false;
};

// The atoms of phase ph (C, N and O spread over the cell), each line followed by its
// codes: x, y, z of the first refined atoms, and B of the first refined_b in phase 1.
template <class Code>
void write_atoms(std::ostream& body, const Case& c, int ph, Code& code) {
    for (int a = 1; a <= c.atoms; ++a) {
        const double x = 0.05 + 0.9 * std::fmod(0.6180339887 * (a + 7 * ph), 1.0);
        const double y = 0.05 + 0.9 * std::fmod(0.4142135624 * (a + 3 * ph), 1.0);
        const double z = 0.05 + 0.9 * std::fmod(0.7320508076 * (a + 5 * ph), 1.0);
        const char* species = a % 3 == 0 ? "O   " : (a % 3 == 1 ? "C   " : "N   ");
        body << rt::format("(a,i3.3,a,a,5f10.5,4i4)", "A", a, "    ", species, x, y, z, 1.2, 1.0, 0, 0, 0, 0) << "\n";
        if (a <= c.refined_atoms) {
            const double cx = code(), cy = code(), cz = code();
            const double cb = ph == 1 && a <= c.refined_b ? code() : 0.0;
            body << rt::format("(a,4f9.2,a)", "       ", cx, cy, cz, cb, "      0.00") << "\n";
        } else {
            body << "                0.00     0.00     0.00     0.00      0.00\n";
        }
    }
}

// Parameter numbers in order: zero, six background coefficients, then per phase the
// x, y, z of its first refined atoms (with B of the first few in phase 1), scale, U, V,
// W and a, b, c, beta.
// refined false writes every code as 0 (no refined parameter); ncy is the number of cycles.
// job 2 simulates the pattern of the model, written with prf 1 to the profile file.
inline int write_case(const fs::path& dir, const Case& c, int job = 0, int prf = 0, bool refined = true, int ncy = 2) {
    int next = 0;
    auto code = [&] { return refined ? 10.0 * (++next) + 1.0 : 0.0; };
    std::ofstream o(dir / (std::string(c.code) + ".pcr"));
    o << "Generated case " << c.code << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rt::format("(i4,a,i4,a)", job, "   7", c.phases, "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0") << "\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << rt::format("(a,i4,a)", "   0   0   1   0   1   0   0   0   0", prf, "  10   0   0   0   0   0   0") << "\n"
      << "! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
      << " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
      << rt::format("(i3,a,3f11.4,a)", ncy, "  0.10  1.00  1.00  1.00  1.00", 5.0f, c.step, 5.0f + c.step * float(c.npts - 1), "   0.000   0.000")
      << "\n";
    std::ostringstream body;
    body << rt::format("(a,f6.1,a)", " -0.0121 ", code(), "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0") << "\n"
         << "     105.23     -12.1    3.2    0.0    0.0   0.0\n";
    std::vector<double> bg;
    for (int i = 0; i < 6; ++i) bg.push_back(code());
    body << rt::format("(6f10.2)", bg) << "\n";
    for (int ph = 1; ph <= c.phases; ++ph) {
        body << "Phase " << ph << "\n"
             << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
             << rt::format("(i4,a)", c.atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0") << "\n"
             << "P 21/c                    <--Space group symbol\n";
        write_atoms(body, c, ph, code);
        body << "  0.12E-02    0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
             << rt::format("(f11.4,a)", code(), "     0.000     0.000     0.000     0.000     0.000") << "\n"
             << "   0.010000  -0.005000   0.005000   0.000000   0.020000   0.000000   0.000000    0\n";
        const double u = code(), v = code(), w = code();
        body << rt::format("(3f11.3,a)", u, v, w, "      0.000      0.000      0.000      0.000") << "\n";
        const double f = c.cell_scale;
        body << rt::format("(6f11.6)", f * (7.12 + 0.01 * ph), f * 9.45, f * 11.23, 90.0, 101.3, 90.0) << "\n";
        const double ca = code(), cb = code(), cc = code(), cbeta = code();
        body << rt::format("(6f11.5)", ca, cb, cc, 0.0, cbeta, 0.0) << "\n"
             << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
             << "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    body << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         << rt::format("(2f11.3,a)", 5.0f, 5.0f + c.step * float(c.npts - 1), "       1") << "\n";
    o << rt::format("(i5,a)", next, "    !Number of refined parameters") << "\n" << body.str();
    std::ofstream d(dir / (std::string(c.code) + ".dat"));
    for (int i = 0; i < 6; ++i) d << "! generated pattern\n";
    for (int i = 0; i < c.npts; ++i) {
        const double x = 5.0 + c.step * i;
        const double y = 200.0 + 80.0 * std::sin(0.7 * x) * std::sin(0.7 * x) + 40.0 * std::cos(3.1 * x);
        d << rt::format("(f10.4,2f12.3)", x, y, std::sqrt(y)) << "\n";
    }
    return next;
}

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("end of run") {}
};

// One run of korvcon's main routine in a folder with the given arguments, the screen
// sent to a file.
inline void run_korvcon(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    rt::flush_all();
    const int saved = dup(1);
    const int sink = open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(sink, 1);
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped(); });
    try {
        korvane::Console_Main(args);
    } catch (const Stopped&) {
    }
    rt::set_stop_handler(previous);
    rt::flush_all();
    dup2(saved, 1);
    close(saved);
    close(sink);
    fs::current_path(here);
}

inline void run_case(const fs::path& dir, const Case& c) { run_korvcon(dir, {c.code, std::string(c.code) + ".dat"}); }

}  // namespace bench_cases
