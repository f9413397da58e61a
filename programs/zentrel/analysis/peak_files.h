#pragma once
// Peak files for indexing programs: the picked peaks of profile 1 as a free list, or as
// the input of DICVOL06, ITO15, TREOR90 and the suite's propagation-vector search Kvexa,
// from the values of each program's parameter dialog; and the start of those programs.
#include <string>

namespace zentrel {

struct Dicvol_Parameters {
    std::string title;
    int lines_used = 0;
    int itype = 2;  // 1 theta, 2 2-theta, 3 Q, 4 d-spacing
    // The dialog is preset with itype; otherwise it opens on its own choice (2-theta).
    bool preset_spacing = false;
    int jc = 1, jt = 1, jh = 1, jo = 1, jm = 0, jtr = 0;
    float amax = 25.0f, bmax = 25.0f, cmax = 25.0f, bemin = 90.0f, bemax = 125.0f;
    float volmin = 0.0f, volmax = 2500.0f;
    float wave = 0.0f, poimol = 0.0f, dens = 0.0f, delden = 0.0f;
    float eps = 0.03f, fom = 10.0f;
    int n_imp = 0, zero_search = 0, zero_refinement = 1, dicvol06_option = 0;
};
struct Ito_Parameters {
    std::string title;
    float wave = 0.0f;
    float zero_shift = 0.0f;
};
struct Treor_Parameters {
    std::string title;
    int choice = 3;  // 2 theta, 3 2-theta, 4 d-spacing
    float cem = 20.0f, vol = 1500.0f, beta_max = 125.0f, wave = 0.0f, zero_shift = 0.0f, merit = 10.0f;
};
struct Kvexa_Parameters {
    std::string title, lattice, cell, tolerance, k_range, k_div, wavelength;
    int output = 1;  // 1 short, 2 long, 3 none
    bool commensurate = false;
};
struct Peak_File_Parameters {
    Dicvol_Parameters dicvol;
    Ito_Parameters ito;
    Treor_Parameters treor;
    Kvexa_Parameters kvexa;
};

// The presets of the four dialogs from profile 1, the picked peaks and the peak type.
Peak_File_Parameters Peak_File_Presets();
// The default file name of the format ("peak.aps", the profile's name with .dic, .ito
// or .inp, "kvexa.sat").
std::string Peak_File_Default_Name(const std::string& format);
// The two wavelengths and their ratio written in the "! WAVE: " lines.
void Peak_File_Wavelengths(float& lambda1, float& lambda2, float& ratio);

// format: "FreeFormat", "DicvolFormat", "ItoFormat", "kvexaFormat", "TreorFormat".
// x_space: the plot's x-space name (Kvexa's list keyword). ierr 0 with the file's name in
// message, or -1 with the failure.
void Write_Peak_File(const std::string& format, const Peak_File_Parameters& params, const std::string& path,
                     const std::string& x_space, int& ierr, std::string& message);

// Starts the indexing program of the format on the file when an executable of its name
// is on PATH (run directly, no shell), and waits; ITO15 on a copy named ito_inp.dat in
// the working folder. false with a message otherwise.
bool Run_Indexing_Program(const std::string& format, const std::string& file, std::string& message);

}  // namespace zentrel
