// The generic graph record and the reader of generic data files.
#include "generic/generic_graph.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "messages/messages.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace zentrel {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string adjustl(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}
std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

bool fail(int& status, const char* message) {
    odx::Show_Error(message);
    status = 1;
    return true;
}

// The numbers after a keyword in lines first..last (1-based); their count.
int numbers_after(const std::string& key, int first, int last, std::vector<float>& v, int* line = nullptr) {
    std::vector<int> iv(40, 0);
    v.assign(40, 0.0f);
    int count = 0;
    int f = first;
    odx::Numbers_After_Keyword(Generic_File_Lines, f, last, key, v, iv, count);
    if (line) *line = f;
    return count;
}
std::string text_after(const std::string& key, int first, int last) {
    std::string text;
    int f = first;
    odx::Text_After_Keyword(Generic_File_Lines, f, last, key, text);
    return text;
}

// Next blank-separated item of a text from position p.
std::string next_item(const std::string& s, std::size_t& p) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == ',')) ++p;
    const std::size_t b = p;
    while (p < s.size() && s[p] != ' ' && s[p] != '\t' && s[p] != ',') ++p;
    return s.substr(b, p - b);
}
bool real_of(const std::string& s, float& v) {
    if (s.empty()) return false;  // an empty word would pass as the number 0
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    v = static_cast<float>(d);
    return true;
}

// A count read as a real, taken at the nearest of -bound and bound beyond them (0 when
// not a number): no conversion overflows, and no table grows past what the file holds.
int count_of(float x, int bound) {
    if (std::isnan(x)) return 0;  // NaN has no integer: the cast would be undefined
    return static_cast<int>(std::clamp(x, -static_cast<float>(bound), static_cast<float>(bound)));  // a value past the int range would make the cast undefined
}

}  // namespace

void Allocate_Generic_Tables(int rows, int columns) {
    auto& g = Generic_Graph;
    g.Rows = std::max(0, rows);
    g.Columns = std::max(0, columns);
    const auto n = static_cast<std::size_t>(g.Rows) * static_cast<std::size_t>(g.Columns);
    g.X.assign(n, 0.0f);
    g.Y.assign(n, 0.0f);
    g.Sigma.assign(n, 0.0f);
}

void Reset_Generic_Graph() {
    auto& g = Generic_Graph;
    g.Plot_Type = "polyl";
    g.Legend_On.fill(0);
    g.ErrBar_On.fill(0);
    g.Marker_On.fill(0);
    g.Scatter_On.fill(0);
    g.Curve_Label.fill(std::string());
    g.N_Plots = 0;
    g.N_Points.fill(0);
    g.Title.clear();
    g.Legend_X.clear();
    g.Legend_Y.clear();
    g.Generic_File.clear();
}

void Read_Generic_File(const std::string& file_name, int& status) {
    auto& g = Generic_Graph;
    status = 0;
    int count = 0;
    odx::Count_File_Lines(file_name, count);
    if (count < 1 && fail(status, "No lines could be read")) return;
    Generic_File_Lines.clear();
    odx::Read_File_Lines(file_name, count, Generic_File_Lines, 132);
    const int n = count;
    g.Title = cut(text_after("TITLE", 1, n), 132);
    std::vector<float> v;
    if (numbers_after("N_PLOTS", 1, n, v) != 1 && fail(status, "Error reading the number of Plots!")) return;
    g.N_Plots = count_of(v[0], Max_Generic_Curves + 1);
    if (g.N_Plots < 1 && fail(status, "Number of plots to draw is zero!")) return;
    g.Legend_X = cut(text_after("LEGEND_X", 1, n), 132);
    g.Legend_Y = cut(text_after("LEGEND_Y", 1, n), 132);
    std::string type = cut(text_after("PLOT_TYPE", 1, n), 7);
    if (!odx::ftext::strip_right(type, " \r").empty()) {
        type = lower(adjustl(type));
        g.Plot_Type =
            std::string(odx::ftext::strip_right(type.substr(0, std::min<std::size_t>(5, type.size())), " \r"));
    }

    // Curve blocks between "{/" and "/}".
    std::vector<std::array<int, 2>> blocks;
    for (int i = 1; i <= n; ++i) {
        const std::string head = adjustl(Generic_File_Lines[static_cast<std::size_t>(i - 1)]).substr(0, 2);
        if (head == "{/") {
            blocks.push_back({i, 0});
        } else if (head == "/}" && !blocks.empty()) {  // back() of no open block is undefined
            blocks.back()[1] = i;
        }
    }
    int usable = 0;
    for (const auto& b : blocks) {
        if (b[0] == 0 && b[1] == 0) break;
        if (b[0] < b[1]) ++usable;
    }
    if (usable != g.N_Plots && fail(status, "Plot information incompatible with the number of curves!")) return;
    if (g.N_Plots > Max_Generic_Curves && fail(status, "Plot information incompatible with the number of curves!")) return;  // more plots than curves held would write past Curve_Label and N_Points
    // Curve s is block s of the file: a block never closed among them has no lines of its
    // own (its last line is 0), so that its count of points is not found.
    const std::vector<std::array<int, 2>>& curves = blocks;

    int most = 0;
    for (int s = 0; s < g.N_Plots; ++s) {
        const auto& b = curves[static_cast<std::size_t>(s)];
        if (numbers_after("N_POINTS", b[0], b[1], v) == 1) most = std::max(most, count_of(v[0], n));
    }
    if (most <= 0 && fail(status, "Error reading the maximum points for curves!")) return;
    Allocate_Generic_Tables(most, g.N_Plots);

    const bool pie = g.Plot_Type == "piech";
    for (int s = 0; s < g.N_Plots; ++s) {
        const int first = curves[static_cast<std::size_t>(s)][0], last = curves[static_cast<std::size_t>(s)][1];
        g.Curve_Label[static_cast<std::size_t>(s)] = cut(text_after("{/", first, last - 1), 40);
        int at = 0;
        if (numbers_after("N_POINTS", first + 1, last - 1, v, &at) != 1 &&
            fail(status, "Error in the number of points for this data set"))
            return;
        // Points beyond the tables or the file are not read.
        const int wanted = count_of(v[0], n);
        const int points = std::clamp(wanted, 0, std::min(most, n - at));  // more points than the table rows or the file lines would be read past them
        g.N_Points[static_cast<std::size_t>(s)] = wanted <= most ? wanted : most;
        g.N_Points[static_cast<std::size_t>(s)] = std::min(g.N_Points[static_cast<std::size_t>(s)], points);
        for (int k = 0; k < g.N_Points[static_cast<std::size_t>(s)]; ++k) {
            const std::string& line = Generic_File_Lines[static_cast<std::size_t>(at + k)];
            if (!pie) {
                std::vector<float> w(40, 0.0f);
                std::vector<int> iw(40, 0);
                int c = 0;
                odx::GETNUM(line, w, iw, c);
                if (c < 1 && fail(status, "Error reading data!")) return;
                g.x(k, s) = w[0];
                if (c >= 2) g.y(k, s) = w[1];
                if (c >= 3) g.sigma(k, s) = w[2];
            } else {
                const std::string copy = cut(line, 132);
                std::size_t p = 0;
                float a = 0, b = 0;
                if (!real_of(next_item(copy, p), a) && fail(status, "Error reading data!")) return;
                if (!real_of(next_item(copy, p), b) && fail(status, "Error reading data!")) return;
                g.x(k, s) = a;
                g.y(k, s) = b;
                // The slice's label: the next word up to a blank.
                while (p < copy.size() && (copy[p] == ' ' || copy[p] == '\t' || copy[p] == ',')) ++p;
                const std::size_t e = copy.find_first_of(" \t", p);
                const std::string word = copy.substr(p, e == std::string::npos ? std::string::npos : e - p);
                if (k < Max_Generic_Curves) g.Curve_Label[static_cast<std::size_t>(k)] = cut(word, 40);  // a label past the curves would write past Curve_Label
            }
        }
        for (int i = first + 1; i <= last - 1; ++i) {
            const std::string word = std::string(odx::ftext::strip_right(
                lower(adjustl(Generic_File_Lines[static_cast<std::size_t>(i - 1)]).substr(0, 7)), " \r"));
            if (word == "marker") g.Marker_On[static_cast<std::size_t>(s)] = -1;
            if (word == "scatter") {
                g.Marker_On[static_cast<std::size_t>(s)] = -1;
                g.Scatter_On[static_cast<std::size_t>(s)] = -1;
            }
            if (word == "errbar") g.ErrBar_On[static_cast<std::size_t>(s)] = -1;
            if (word == "legend") g.Legend_On[static_cast<std::size_t>(s)] = -1;
        }
    }
    status = 0;
}

}  // namespace zentrel
