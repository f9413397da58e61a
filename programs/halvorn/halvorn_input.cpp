// The visualiser's input file: the structure (by the library's reader), the cells, the
// radiation, the resolution and the wavelength, the 2-D detector block, and the data
// files of structure reflections, observed points, electron-diffraction planes and angles.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "gui/kit.h"
#include "halvorn/halvorn_core.h"
#include "maps/diffractometer_frames.h"
#include "messages/messages.h"
#include "reflections/reflection_generation.h"
#include "runtime/format.h"
#include "structure_factors/radiation_setup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/structure_factor_tables.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace halvorn {

namespace {

constexpr int screen = 6;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

struct Numbers {
    std::vector<float> v = std::vector<float>(40, 0.0f);
    std::vector<int> iv = std::vector<int>(40, 0);
    int count = 0;
};

void numbers(const std::string& text, Numbers& n) {
    std::fill(n.v.begin(), n.v.end(), 0.0f);
    std::fill(n.iv.begin(), n.iv.end(), 0);
    n.count = 0;
    odx::GETNUM(text, n.v, n.iv, n.count);
}

bool failed(const std::string& message) {
    odx::Show_Error(message);
    Visualiser_Input.Read_Status = -1;
    return true;
}

// The data lines of a file, or a message (true) when it is missing or empty.
bool data_lines(const std::string& name, std::vector<std::string>& lines) {
    if (!std::filesystem::exists(name)) return failed("Reflection file not found. Please check it!");
    int count = 0;
    odx::Count_File_Lines(name, count);
    if (count <= 0) return failed("No lines could be read for " + name);
    odx::Read_File_Lines(name, count, lines, 80);
    return false;
}

// The line (1-based) of the first keyword line from start on, 0 when there is none; text
// receives what follows the word that holds the keyword. The keyword begins the first word of
// its line ("Cells", "Wavelength"; "Unit cell" also names the cell), so that a title or a file
// name that holds a keyword is not taken for its line (a title "Si unit cell" would otherwise
// end a sound read with the cell message).
int keyword_line(const std::vector<std::string>& lines, int start, std::string_view key, std::string& text) {
    text.clear();
    const std::string k = lower(std::string(key));
    for (int i = std::max(start, 1); i <= static_cast<int>(lines.size()); ++i) {
        std::string line = std::string(odx::ftext::strip(lines[static_cast<std::size_t>(i - 1)], " \t\r"));
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        std::string low = lower(line);
        if (k == "cell" && low.rfind("unit ", 0) == 0) {
            line = std::string(odx::ftext::strip(line.substr(5), " \t\r"));
            low = lower(line);
        }
        const auto end = low.find_first_of(" \t");
        const std::string word = low.substr(0, end);
        if (word.rfind(k, 0) != 0) continue;
        text = end == std::string::npos ? std::string() : std::string(odx::ftext::strip(line.substr(end), " \t\r"));
        return i;
    }
    return 0;
}

// A value of the input file out of its range: the message names the file, the line and the value.
bool out_of_range(int line, std::string_view what, float value, std::string_view range) {
    failed(odx::ftext::cat({std::string(odx::ftext::strip(Input_File_Name, " \t\r")), ", line ",
                            std::to_string(line), ": ", what, " ",
                            rt::format_list_value(value),
                            " is out of range (", range, ")"}));
    return true;
}

// A cell angle of no lattice: at 0 or 180 degrees (or beyond) the metric is singular and
// the cell's volume, reciprocal cell and every d-spacing in it are not numbers.
bool angle_out_of_range(int line, const float* v) {
    for (int i = 3; i < 6; ++i)
        if (!(v[i] > 0.0f && v[i] < 180.0f)) return out_of_range(line, "the cell angle", v[i], "0 to 180 degrees");
    return false;
}

// Cells: the first CELL line is the structure's; the second and third give cells 2, 3.
bool read_cells(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    const int last = static_cast<int>(lines.size());
    int first = 1;
    in.Cell_Count = 0;
    while (in.Cell_Count < 3) {
        const int found = keyword_line(lines, first, "CELL", text);
        if (found == 0) break;
        numbers(text, n);
        if (n.count != 6) {
            failed("The number of items for defining the Cell Parameters is wrong");
            return false;
        }
        if (in.Cell_Count == 0 && in.Atoms.N_Atoms > 0) {
            // The structure's cell as its reader took it (its reflections are generated in it).
            const auto& c = in.Cells[0];
            const float taken[6] = {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
            if (angle_out_of_range(found, taken)) return false;
        }
        if (in.Cell_Count > 0) {
            // Cells 2 and 3 are built from their lines (an angle of 0 is taken as 90).
            odx::Cell_Type cell;
            odx::Define_Cell({n.v[0], n.v[1], n.v[2]}, {n.v[3], n.v[4], n.v[5]}, cell);
            const float built[6] = {cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                    cell.angles[0],  cell.angles[1],  cell.angles[2]};
            if (angle_out_of_range(found, built)) return false;
            in.Cells[static_cast<std::size_t>(in.Cell_Count)] = cell;
        }
        ++in.Cell_Count;
        if (found >= last) break;
        first = found + 1;
    }
    return true;
}

// Laue class, radiation, the resolution limit and the wavelength.
bool read_laue_radiation_limits(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    if (odx::ftext::strip(in.Space_Group.Laue, " \t\r").empty()) {
        keyword_line(lines, 1, "LAUE", text);
        in.Laue_Symbol = cut(text, 5);
    }
    in.Radiation.clear();
    keyword_line(lines, 1, "RADIATION", text);
    in.Radiation = odx::Lower_Case(cut(text, 10));

    in.D_Max = 50.0f;
    in.D_Min = 1.0f;
    n.count = 0;
    int d_line = keyword_line(lines, 1, "D_MIN", text);
    if (d_line > 0) numbers(text, n);
    if (n.count >= 1) {
        in.D_Min = n.v[0];
    } else {
        n.count = 0;
        d_line = keyword_line(lines, 1, "DMIN", text);
        if (d_line > 0) numbers(text, n);
        if (n.count >= 1) in.D_Min = n.v[0];
    }
    // The limits of the drawn region are 1/d_min: a d_min of zero or below bounds nothing.
    if (!(in.D_Min > 0.0f)) {
        out_of_range(d_line, "the resolution limit d_min", in.D_Min, "above 0 A");
        return false;
    }
    const float q = 1.0f / in.D_Min;
    in.Box_Limits = {-q, -q, -q, q, q, q};

    in.Wavelength = 1.54056f;
    if (keyword_line(lines, 1, "WAVE", text) > 0) {
        numbers(text, n);
        if (n.count != 1) {
            failed("Error reading the Wavelength");
            return false;
        }
        in.Wavelength = n.v[0];
    } else {
        n.count = 0;
        if (keyword_line(lines, 1, "LAMBDA", text) > 0) numbers(text, n);
        if (n.count >= 1) in.Wavelength = n.v[0];
    }
    return true;
}

// The 2-D detector block runs from its keyword to the end of the file.
bool read_detector_block(Visualiser_Input_Type&, const std::vector<std::string>& lines, std::string&, Numbers&) {
    bool block = false;
    for (const auto& raw : lines) {
        std::string l = odx::Lower_Case(cut(raw, 80));
        const std::string t = std::string(odx::ftext::strip_right(l, " \t\r"));
        if (t.empty() || t[0] == '!' || t[0] == '#') continue;
        if (!block) {
            if (t == "psd_data") {
                block = true;
                Detector_2D_Geometry = {};
                auto& d = Detector_2D_Geometry;
                d.Name_Inst = "SCD";
                d.Dist_Detector = 764.0f;
                d.Size_Pixel_H = 2.5f;
                d.Size_Pixel_V = 1.5625f;
                d.Num_Pixels_H = 640;
                d.Num_Pixels_V = 256;
                d.Detector_Type = 3;
            }
            continue;
        }
        auto& d = Detector_2D_Geometry;
        if (t.rfind("name_inst", 0) == 0) {
            const std::string orig = std::string(odx::ftext::strip_right(raw, " \t\r"));
            d.Name_Inst = cut(orig.size() > 9 ? orig.substr(9) : std::string(), 12);
        } else if (t.rfind("nh_nv_pixels", 0) == 0) {
            int h = 0, v = 0;
            if (!rt::read_list_from(t.size() > 12 ? t.substr(12) : std::string(), h, v).ok()) {
                h = 640;
                v = 256;
            }
            d.Num_Pixels_H = h;
            d.Num_Pixels_V = v;
        } else if (t.rfind("pixel_mm_hv", 0) == 0) {
            float h = 0, v = 0;
            if (!rt::read_list_from(t.size() > 12 ? t.substr(12) : std::string(), h, v).ok()) {
                h = 2.5f;
                v = 1.5625f;
            }
            d.Size_Pixel_H = h;
            d.Size_Pixel_V = v;
        }
    }
    return true;
}

// Structure reflections, and the structure factors of the atoms.
#if defined(HALVORN_SMALL_CAPACITY)
// The fuzz build: a sphere that passes the limit is shrunk to about so many reflections, so
// that it is generated well under the driver's time limit.
constexpr double Fuzz_Generated_Reflections = 5000.0;
#endif

bool read_structure_reflections(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    bool hkl_read = false;
    int last_count = 0;
    keyword_line(lines, 1, "HKLFIL", text);
    text = std::string(odx::ftext::strip(cut(text, 80), " \t\r"));
    if (!text.empty()) {
        in.Hkl_File_Name = text;
        std::vector<std::string> data;
        if (data_lines(text, data)) return false;
        odx::Allocate_Reflection_List(in.Reflections, static_cast<int>(data.size()));
        in.Reflections.Num_Reflections = static_cast<int>(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) {
            numbers(data[i], n);
            auto& r = in.Reflections.Reflections[i];
            if (n.count == 5) {
                r.Hkl = {nint(n.v[0]), nint(n.v[1]), nint(n.v[2])};
                r.Fobs = n.v[3];
                r.SFobs = n.v[4];
                r.Fc = 0.0f;
            } else if (n.count == 6) {
                r.Hkl = {nint(n.v[0]), nint(n.v[1]), nint(n.v[2])};
                r.Fobs = n.v[3];
                r.Fc = n.v[4];
                r.SFobs = n.v[5];
            }
            r.S = odx::Sin_Theta_Over_Lambda(r.Hkl, in.Cells[0]);
            last_count = n.count;
        }
        hkl_read = true;
    }

    // Structure factors of the atoms.
    if (in.Atoms.N_Atoms > 0) {
        in.Scattering_Mode = in.Radiation.find("neu") != std::string::npos    ? "NUC"
                             : in.Radiation.find("elec") != std::string::npos ? "ELE"
                                                                               : "XRA";
        const std::optional<float> lambda =
            in.Scattering_Mode == "XRA" ? std::optional<float>(in.Wavelength) : std::nullopt;
        if (hkl_read && last_count == 5) {
            odx::Set_Species_Scattering_Factors(in.Atoms, in.Scattering_Mode, lambda);
            const char rad = in.Scattering_Mode[0] == 'N' ? 'N' : in.Scattering_Mode[0] == 'E' ? 'E' : 'X';
            for (int i = 0; i < Reflection_Count(); ++i) {
                auto& r = in.Reflections.Reflections[static_cast<std::size_t>(i)];
                float sf2 = 0.0f;
                odx::Single_Reflection_Structure_Factor('S', rad, r.Hkl, r.S * r.S, in.Atoms, in.Space_Group, sf2);
                r.Fc = sf2;
            }
        } else {
            const auto& g = in.Space_Group;
            float smax = 1.0f / in.D_Min;
            // The whole sphere up to d_min is generated and held. The list counts its records
            // in an int: a sphere that holds more reflections than that would overflow the count
            // (and no memory holds so many records), so it is refused before the scan.
            const double points = 4.18879020478639 * static_cast<double>(in.Cells[0].volume) /
                                  (static_cast<double>(in.D_Min) * in.D_Min * in.D_Min);
            const double held = 2.0 * points / std::max(g.Multip, 1);
            if (!(held <= static_cast<double>(std::numeric_limits<int>::max()))) {
                int line = keyword_line(lines, 1, "D_MIN", text);
                if (line == 0) line = keyword_line(lines, 1, "DMIN", text);
                if (line == 0) line = keyword_line(lines, 1, "CELL", text);
                failed(odx::ftext::cat(
                    {std::string(odx::ftext::strip(Input_File_Name, " \t\r")), ", line ",
                     std::to_string(line), ": d_min ",
                     rt::format_list_value(in.D_Min),
                     " A in the cell of volume ",
                     rt::format_list_value(in.Cells[0].volume),
                     " A^3 gives about ",
                     // A count: whole, unless beyond what 64 bits hold.
                     std::isfinite(held) && held < 9.0e18 ? rt::format_list_value(std::llround(held))
                                                          : rt::format_list_value(static_cast<float>(held)),
                     " reflections, more than a list counts (", std::to_string(std::numeric_limits<int>::max()),
                     ")"}));
                return false;
            }
#if defined(HALVORN_SMALL_CAPACITY)
            if (points > Fuzz_Generated_Reflections)
                smax *= static_cast<float>(std::cbrt(Fuzz_Generated_Reflections / points));
#endif
            // Room for the list: the estimate of the reflections of the sphere per multiplicity,
            // times the operators and the centrosymmetry code.
            const double room = static_cast<double>(std::max(g.Centred, 1)) * g.NumOps *
                                odx::Estimate_Reflection_Count(smax, in.Cells[0].volume, std::nullopt, g.Multip);
            int count = room < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(room)
                                                                                     : std::numeric_limits<int>::max();
            // The generation sizes the list by what it finds: a small sphere may hold a few
            // more reflections than the estimate, and every one of them is kept.
            odx::Generate_Reflection_List(in.Cells[0], g, 0.0001f, smax, count, in.Reflections);
            odx::Prepare_Structure_Factor_Tables(in.Reflections, in.Atoms, g, in.Scattering_Mode, lambda);
            odx::Reflection_List_Structure_Factors(in.Atoms, g, in.Reflections, in.Scattering_Mode, lambda);
        }
    }
    return true;
}

// Observed points.
bool read_observed_points(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    keyword_line(lines, 1, "REFFIL", text);
    text = std::string(odx::ftext::strip(cut(text, 80), " \t\r"));
    if (!text.empty()) {
        in.Ref_File_Name = text;
        std::vector<std::string> data;
        if (data_lines(text, data)) return false;
        gui::WCursorShape(gui::CursorBusy);
        std::vector<Observed_Point> points;
        for (const auto& l : data) {
            numbers(l, n);
            if (n.count != 4) continue;
            Observed_Point p;
            p.h = n.v[0];
            p.k = n.v[1];
            p.l = n.v[2];
            p.value = n.v[3];
            points.push_back(p);
        }
        if (points.empty()) {
            gui::WCursorShape(gui::CursorArrow);
            failed("No valid reflections information could be read for " + text);
            return false;
        }
        in.Observed_Points = std::move(points);
        in.Measured_Count = static_cast<int>(in.Observed_Points.size());
        gui::WCursorShape(gui::CursorArrow);
    }
    return true;
}

// Detector distance and diffractometer geometry.
bool read_geometry(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    in.Detector_Distance = 0.0f;
    if (keyword_line(lines, 1, "DETSAMP", text) > 0) {
        numbers(text, n);
        if (n.count != 1) {
            failed("Error reading the Distance between Detector and Sample");
            return false;
        }
        in.Detector_Distance = n.v[0];
    }
    in.Geometry_Code = -1;
    if (keyword_line(lines, 1, "DIFGEOM", text) > 0) {
        numbers(text, n);
        if (n.count != 1) {
            failed("Error reading the Diffractometer Geometry");
            return false;
        }
        in.Geometry_Code = n.iv[0];
    }
    return true;
}

// The planes of an electron-diffraction file.
bool read_ed_planes(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers&) {
    keyword_line(lines, 1, "ELDFIL", text);
    text = std::string(odx::ftext::strip(cut(text, 80), " \t\r"));
    if (!text.empty()) {
        in.ED_File_Name = text;
        std::ifstream ed(text);
        if (!ed) {
            failed("Electron diffraction file not found. Please check it!");
            return false;
        }
        Read_ED_Planes_File(ed);
        rt::write(screen, "(A)", " => List of processed Electron Diffraction reciprocal experimental planes");
        rt::write(screen, "(A)", "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
        for (int i = 0; i < ED_Plane_Count; ++i) {
            const auto& p = ED_Planes[static_cast<std::size_t>(i)];
            rt::write(screen, "(4F13.4,10X,A)", p.U1_Length, p.U2_Length, p.Basis_Angle, p.Reference_Angle,
                      std::string(1, p.Centring));
        }
        in.ED_Loaded = true;
        in.Geometry_Code = 5;
    }
    return true;
}

// The measured angles, in the layout of the diffractometer geometry.
bool read_angle_sets(Visualiser_Input_Type& in, const std::vector<std::string>& lines, std::string& text, Numbers& n) {
    keyword_line(lines, 1, "ANGFIL", text);
    text = std::string(odx::ftext::strip(cut(text, 80), " \t\r"));
    if (!text.empty()) {
        in.Hkl_File_Name = text;
        std::vector<std::string> data;
        if (data_lines(text, data)) return false;
        in.Angle_Sets.assign(data.size(), Angle_Set{});
        in.Measured_Count = static_cast<int>(data.size());
        struct Layout {
            int count;
            std::vector<int> slots;
            const char* message;
        };
        static const Layout layouts[] = {
            {3, {3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
            {4, {1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
            {6, {1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
            {3, {1, 2, 3}, "Error reading the angles for (NB+0D)"},
            {5, {1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
        };
        const int code = in.Geometry_Code;
        if (code >= 0 && code <= 4) {
            const Layout& lay = layouts[code];
            for (std::size_t i = 0; i < data.size(); ++i) {
                numbers(data[i], n);
                if (n.count != lay.count) {
                    failed(lay.message);
                    return false;
                }
                for (std::size_t k = 0; k < lay.slots.size(); ++k)
                    in.Angle_Sets[i][static_cast<std::size_t>(lay.slots[k] - 1)] = n.v[k];
            }
        } else if (code != 5) {
            failed("Diffractometer Geometry not known!");
            return false;
        }
        in.Angles_Loaded = true;
    }
    return true;
}

}  // namespace

void Read_Input_Cfl() {
    auto& in = Visualiser_Input;
    rt::write(screen, "(/,A)", std::string(49, '-'));
    rt::write(screen, "(A)", "-----  Output screen of the program Halvorn  -----");
    rt::write(screen, "(A,/)", std::string(49, '-'));
    in.Read_Status = 0;
    in.ED_Loaded = false;
    in.Angles_Loaded = false;
    if (odx::ftext::strip(Input_File_Name, " \t\r").empty()) {
        in.Read_Status = -1;
        return;
    }
    // The data of the file read before are not this file's: a file without reflections,
    // measured points or angles has none.
    in.Reflections = odx::Reflection_List_Type{};
    in.Observed_Points.clear();
    in.Angle_Sets.clear();
    in.Measured_Count = 0;
    const std::string file = std::string(odx::ftext::strip(Input_File_Name, " \t\r"));
    odx::File_Lines_Type buffer;
    odx::Structure_From_Lines(file, in.Cells[0], in.Space_Group, in.Atoms, "CFL", std::nullopt, nullptr, &buffer);
    const std::vector<std::string>& lines = buffer.Line;
    std::string text;
    Numbers n;
    keyword_line(lines, 1, "TITLE", text);
    in.Title = cut(text, 80);

    // Each step reads its keywords; the first that fails has said why and ends the reading.
    using Step = bool (*)(Visualiser_Input_Type&, const std::vector<std::string>&, std::string&, Numbers&);
    for (Step step : {read_cells, read_laue_radiation_limits, read_detector_block, read_structure_reflections,
                      read_observed_points, read_geometry, read_ed_planes, read_angle_sets})
        if (!step(in, lines, text, n)) return;
}

}  // namespace halvorn
