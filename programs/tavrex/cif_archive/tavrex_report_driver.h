#pragma once
// The structural report of a finished single-crystal structure determination, written
// from its archive CIF in HTML, text and LaTeX.
#include <string>

namespace tavrex {

// Structure programs of the settings ([STRUCTURE PROGRAMS]) and the diffractometer.
struct report_programs_type {
    std::string structure_solution_name = "SIR97";
    std::string structure_solution_reference =
        "A. Altomare, M. C. Burla, M. Camalli, G. L. Cascarano, C. Giacovazzo, A. Guagliardi, A. G. G. Moliterni, "
        "G. Polidori and R. Spagna, J. Appl. Cryst. (1999) 32, 115-119.";
    std::string structure_refinement_name = "SHELXL-2014";
    std::string structure_refinement_reference = "G. M. Sheldrick, Acta Cryst. (2015) C71, 3-8.";
    std::string MEASUREMENT_device_type = "?";
};
inline report_programs_type report_programs;

// Texts of one report: the solution method of its paragraph and the picture under its title.
inline std::string solution_method;      // "direct methods" or "dual-space algorithm"
inline std::string report_png_file;      // data block + ".png", 32 characters
inline std::string report_jpg_file;      // data block + ".jpg"
inline std::string report_picture_file;  // the picture shown under the title
inline std::string convert_command;      // the conversion of the PNG picture, as a command line

void create_structural_report();
// The last steps: structure picture, closing of the files, messages, browser and pdflatex.
void close_structural_report();

}  // namespace tavrex
