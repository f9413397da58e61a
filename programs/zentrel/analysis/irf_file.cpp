/*
 * Reads an instrument resolution file into the shared record Irf_Resolution and supplies two
 * residual functions for a root finder. The first record becomes the title, and a number after
 * "ireso" in it decides how a later D2TOF line is read, so the title has to come first. Each
 * further record is matched on its leading characters and parsed by the helpers or as bare
 * numbers, with a flag in given for the items read. The residuals share no data with the reader;
 * they take their targets from the Tch_ globals.
 */
#include "zentrel/analysis/irf_file.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/number_reading.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Columns count from 1, so tail(line, 5) starts at line[4], the character after a four-letter
// keyword.
std::string tail(const std::string& line, std::size_t column) {
    return column - 1 < line.size() ? line.substr(column - 1) : std::string();  // substr past the end of a short line would throw out_of_range
}

// Fills v in order with up to N numbers split at runs of blanks, tabs or commas, and returns true
// only when all N were read. With N = 3, "1.54 1.544" fills v[0] and v[1], leaves v[2] as it was
// and returns false, so the caller has the two numbers but does not raise the given flag.
template <std::size_t N>
bool values(const std::string& line, std::size_t column, std::array<float, N>& v) {
    std::vector<float> read(N, 0.0f);
    std::string text = tail(line, column);
    // Values read before a failure are kept.
    std::size_t got = 0;
    for (; got < N; ++got) {
        float x = 0.0f;
        std::string rest;
        auto pos = text.find_first_not_of(" \t,");
        if (pos == std::string::npos) break;
        auto end = text.find_first_of(" \t,", pos);
        const std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!rt::read_list_from(word, x).ok()) break;
        v[got] = x;
        text = end == std::string::npos ? std::string() : text.substr(end);
    }
    return got == N;
}

}  // namespace

// Zero when q, the Lorentzian share of the total width, reproduces the mixing parameter in
// Tch_Eta_Target. At q = 1 the coefficients add up to 1.36603 - 0.47719 + 0.11116 = 1, so a target
// of 1 has its root at q = 1.
float Tch_Eta_Residual(float q) {
    return Tch_Eta_Target - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

// The total width is the fifth root of a polynomial in the Gaussian width hg and the Lorentzian
// width Tch_Hl_Target. With a Lorentzian width of 0 it reduces to hg, and the root is the target
// itself. The widths must not be negative: pow gives NaN for a negative sum.
float Tch_Fwhm_Residual(float hg) {
    const float hl = Tch_Hl_Target;
    const float s = std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl + 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                    4.47163f * hg * hg * std::pow(hl, 3.0f) + 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f);
    return Tch_Fwhm_Target - std::pow(s, 0.2f);
}

void Read_Irf_File(std::string_view name_in, int& status) {
    status = 0;
    // Cleared before the file is opened, so a failed open leaves an empty record and not the
    // values of the previous file.
    Irf_Resolution = Irf_Resolution_Type{};
    Irf_Resolution_Type& r = Irf_Resolution;
    std::string name(name_in);
    while (!name.empty() && name.back() == ' ') name.pop_back();  // back() of an empty name is undefined
    const std::string file = name.find('.') != std::string::npos ? name : name + ".irf";
    const int u = odx::Find_Free_Unit();
    std::string line;
    if (!rt::open_read(u, file).ok()) {
        Show_Zentrel_Error("Error when openning the IRF File: " + name + ".irf");
        status = 1;
        return;
    }
    if (!rt::read_record(u, line).ok()) {
        rt::close(u);
        Show_Zentrel_Error("Error reading IRF File: " + name + ".irf");
        status = 1;
        return;
    }
    auto clean = [](std::string& s) {
        if (!s.empty() && s.back() == '\r') s.pop_back();  // back() of an empty line is undefined
        if (s.size() > 150) s.resize(150);
    };
    clean(line);
    r.title = line;
    while (!r.title.empty() && r.title.back() == ' ') r.title.pop_back();  // back() of an empty title is undefined
    // The search is case sensitive. A title ending in "ireso: 5" leaves " 5", one number, and sets
    // ireso to 5; with no number or several, ireso stays 0.
    if (const auto at = r.title.find("ireso"); at != std::string::npos) {
        // The numbers after the word that holds "ireso".
        const auto blank = r.title.find(' ', at);
        std::string rest = blank == std::string::npos ? std::string() : r.title.substr(blank);
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        odx::GETNUM(rest, v, iv, n);
        if (n == 1) r.ireso = iv[0];
    }
    while (rt::read_record(u, line).ok()) {
        clean(line);
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '!' || line[0] == '#') continue;
        // The key is the first five characters up to a blank: "WAVE 1.54" gives "WAVE", "SIGMA
        // 0.1" gives "SIGMA". A line that starts with a blank gives an empty key and ends in the
        // number branch at the bottom.
        std::string key = upper(line.substr(0, std::min<std::size_t>(5, line.size())));
        if (const auto b = key.find(' '); b != std::string::npos) key.resize(b);
        auto set = [&](Irf_Item item, bool ok) {
            if (ok) r.given[item] = 1;
        };
        if (key == "JOBT") {
            // The job word: the second word after the keyword when there are two.
            std::string word = upper(tail(line, 5));
            auto a = word.find_first_not_of(' ');
            if (a != std::string::npos) {
                const auto end = word.find(' ', a);
                const auto b = end == std::string::npos ? end : word.find_first_not_of(' ', end);
                if (b != std::string::npos) a = b;
            }
            word = a == std::string::npos ? std::string() : word.substr(a, 4);
            // Padding to four characters lets "XR" match as "XR " and "TOF" as "TOF ", apart from
            // "XRC" and "TOFC".
            word.resize(4, ' ');
            int job = 0;
            if (word.substr(0, 3) == "XR ") job = 1;
            else if (word.substr(0, 3) == "XRC") job = 2;
            else if (word == "NEUT") job = 3;
            else if (word == "NEUC") job = 4;
            else if (word == "TOF ") job = 5;
            else if (word == "TOFC") job = 6;
            if (job != 0) r.job = job;
            if (job != 0 || r.job != 0) r.given[irf_jobt] = 1;
        } else if (key == "PROF") {
            // Read into the record: a line that cannot be read keeps what an earlier one gave.
            set(irf_prof, rt::read_list_from(tail(line, 5), r.profile, r.shape[0], r.shape[1], r.shape[2]).ok());
        } else if (key == "THRG" || key == "TOFRG") {
            set(key == "THRG" ? irf_thrg : irf_tofrg, values(line, key == "THRG" ? 5 : 6, r.range));
        } else if (key == "WAVE") {
            set(irf_wave, values(line, 5, r.wave));
        } else if (key == "CTHM" || key == "RKK" || key == "TWOTH") {
            float& value = key == "CTHM" ? r.cthm : key == "RKK" ? r.rkk : r.twoth;
            // An element that cannot be read is left alone by values(), so starting from the
            // present value keeps it on a bad line.
            std::array<float, 1> v{value};
            const bool ok = values(line, key == "CTHM" ? 5 : key == "RKK" ? 4 : 6, v);
            value = v[0];
            set(key == "CTHM" ? irf_cthm : key == "RKK" ? irf_rkk : irf_twoth, ok);
        } else if (key == "ASYM") {
            set(irf_asym, values(line, 5, r.asym));
        } else if (key == "SIGMA") {
            set(irf_sigma, values(line, 6, r.sigma));
        } else if (key == "GAMMA") {
            set(irf_gamma, values(line, 6, r.gamma));
        } else if (key == "D2TOT") {
            set(irf_d2tot, values(line, 6, r.d2tot));
        } else if (key == "ALFBE") {
            set(irf_alfbe, values(line, 6, r.alfbe));
        } else if (key == "ALFBT") {
            set(irf_alfbt, values(line, 6, r.alfbt));
        } else if (key == "D2TOF") {
            if (r.ireso == 5) {
                set(irf_d2tof, values(line, 6, r.d2tof));
            } else {
                std::array<float, 1> v{r.d2tof[0]};
                const bool ok = values(line, 6, v);
                r.d2tof[0] = v[0];
                set(irf_d2tof, ok);
            }
        } else if (key == "GEOM") {
            std::string word = upper(tail(line, 5));
            const auto a = word.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            // Cut to four letters, so "BRAGG" matches BRAG. The column of the value is fixed: 11
            // follows "GEOM SYNC " and 10 follows "GEOM PSD ".
            word = word.substr(a, 4);
            std::array<float, 1> v{};
            if (word == "BRAG") r.geometry = 1;
            else if (word == "DEBY") r.geometry = 2;
            else if (word == "SYNC") { r.geometry = 3; if (values(line, 11, v)) r.geom_value = v[0]; }
            else if (word.substr(0, 3) == "PSD") { r.geometry = 4; if (values(line, 10, v)) r.geom_value = v[0]; }
            else if (word == "TRMB") r.geometry = 5;
            else if (word == "TRMF") { r.geometry = 6; if (values(line, 11, v)) r.geom_value = v[0]; }
            r.given[irf_geom] = 1;
        } else {
            // Without a keyword the count of numbers tells the kind of line: one is the point
            // count, three a table row, six a row of six. Rows beyond the 60 of table or the 2 of
            // six are dropped, which keeps the indices inside the arrays.
            std::vector<float> v;
            std::vector<int> iv;
            int n = 0;
            odx::GETNUM(line, v, iv, n);
            if (n == 1) {
                r.npoints = iv[0];
            } else if (n == 3) {
                if (r.ntable < 60) r.table[r.ntable++] = {v[0], v[1], v[2]};
            } else if (n == 6) {
                if (r.nsix < 2) {
                    for (int k = 0; k < 6; ++k) r.six[r.nsix][k] = v[k];
                    ++r.nsix;
                }
                r.given[irf_six] = 1;
            }
        }
    }
    rt::close(u);
}

}  // namespace zentrel
