#pragma once
// Automatic search of background points, peaks and satellites on a profile: a smoothed
// derivative on a grid twice as fine, one background candidate per interval where the
// derivative is flat, peaks and shoulders on the derivative, a height filter and the
// removal of K-alpha2 companions. The commands that fill the picked tables from it.
#include <functional>
#include <string>
#include <vector>

namespace odx {
struct Diffraction_Pattern;
}

namespace zentrel {

// Search settings (kept until the program ends).
struct Auto_Search_Parameters_Type {
    float peak_threshold = 0.02f;
    float shoulder_threshold = 2.0f;
    float bkg_threshold = 0.05f;
    int Iterations = 3;
    int Peak_Type = 1;  // 1 single peaks; 2 Cu, 3 Mo, 4 Co K-alpha doublets
};
inline Auto_Search_Parameters_Type Auto_Search_Parameters;

// Result of one search: background mode fills x and y (positions, values); the peak
// modes x, y and bkg (positions, intensities, background under each peak).
struct Search_Result {
    int count = 0;
    std::vector<float> x, y, bkg;
};

// State of the last search.
inline bool Search_Error = false;
inline std::string Search_Message;  // 120 characters
inline std::vector<float> Background_X, Background_Y;
inline std::vector<float> Peak_Position, Peak_Intensity, Peak_Background;

// mode "background", "satellites" or anything else (peaks). Writes "background.xy" or
// "peak.aps" in the working directory.
void Peak_Background_Search(const odx::Diffraction_Pattern& pattern, float xmin, float xmax, const std::string& mode,
                            Search_Result& result);

// The window resampled at half its mean step by a cubic spline (2n - 1 points).
struct Fine_Grid {
    std::vector<float> xf, yf;
};
// The fine grid of a window X, Y of n points, the second derivatives d2y of the spline
// through all its 2n - 1 points, and dy, the slopes of that spline at the first 2n - 2,
// smoothed by Iterations passes.
void Fine_Grid_Slopes(const std::vector<float>& X, const std::vector<float>& Y, int n, Fine_Grid& grid,
                      std::vector<float>& d2y, std::vector<float>& dy);

// The steps of the search on the lists above. Background points of the window (X, Y of n
// points, dy the m smoothed derivatives of the fine grid): false when fewer than two.
bool Search_Background_Points(const std::vector<float>& X, const std::vector<float>& Y, const std::vector<float>& dy,
                              int n, int m);
// Peak_Background from a spline through the background points (-1 at or before the first).
void Background_Under_Peaks();
// The peaks that stand (1 + peak_threshold) times above their background on the fine grid.
void Filter_Peaks_By_Height(const std::vector<float>& xf, const std::vector<float>& yf, int m);
// The K-alpha2 companions of the doublet peak types removed.
void Remove_Doublet_Peaks();

// The peaks and shoulders of the smoothed derivative (1-based curves held 0-based):
// xf, yf the fine grid, dy and d2y its first m derivatives. Fills Peak_Position and
// Peak_Intensity and returns their number.
int Find_Derivative_Peaks(const std::vector<float>& xf, const std::vector<float>& yf, const std::vector<float>& dy,
                          const std::vector<float>& d2y, int m, int nbg);

// The commands on profile 1 of the store between the plot's x limits (the dialogs set
// Auto_Search_Parameters first). ierr 0 done, -1 with a message.
void Auto_Search_Peaks(float xmin, float xmax, int& ierr, std::string& message);
void Auto_Search_Satellites(float xmin, float xmax, int& ierr, std::string& message);
void Auto_Search_Background(float xmin, float xmax, int& ierr, std::string& message);
// Starting peaks of the embedded fit from the picked peaks (searched first when none).
// The fit range and its end background points are set first; the search then asks its
// conditions through ask_conditions when given, and false from it (the user cancelled)
// leaves the fit peaks as they were.
void Auto_Search_Fit_Peaks(float xmin, float xmax, const std::function<bool()>& ask_conditions = {});
// The fit wavelengths that the peak type gives.
void Set_Fit_Wavelengths_From_Peak_Type();

// The stand-alone detector: peaks of the twice-smoothed profile between x_min and
// x_max, appended to Picked_Peaks.
void Detect_Peaks_In_Zone(const odx::Diffraction_Pattern& pattern, float x_min, float x_max, int& ierr,
                          std::string& message);

}  // namespace zentrel
