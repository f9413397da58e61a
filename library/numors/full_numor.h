#pragma once
// The full record of a run: header texts, sample information as name-value pairs,
// named real parameters in groups and the counts, as a PWD numor holds them; and the
// information file written from it.
#include <optional>
#include <string>
#include <vector>

namespace odx {

inline constexpr std::size_t Numor_Parameter_Name_Width = 40;
inline constexpr std::size_t Numor_Parameter_Text_Width = 80;

template <class T>
struct Numor_Parameter_Group {
    int n = 0;
    std::vector<std::string> names;  // 40 characters each
    std::vector<T> values;
};

struct Full_Numor_Type {
    int numor = 0;
    std::string instrument;       // 4
    std::string experiment_name;  // 10
    std::string date;             // 20
    std::string title;            // 80
    // The groups, by number: 1 sample information, 2 to 7 the six F blocks of a PWD run,
    // 8 the acquisition flags, 9 the counts, 10 further parameters (8 and 10 are not
    // filled by the PWD reader).
    Numor_Parameter_Group<std::string> sample_information;  // 1: values of 80 characters
    Numor_Parameter_Group<float> optics_reactor;            // 2
    Numor_Parameter_Group<float> monochromator_motors;      // 3
    Numor_Parameter_Group<float> diffractometer_motors;     // 4
    Numor_Parameter_Group<float> detector_das;              // 5
    Numor_Parameter_Group<float> acquisition_parameters;    // 6
    Numor_Parameter_Group<float> sample_status;             // 7
    Numor_Parameter_Group<int> acquisition_flags;           // 8
    Numor_Parameter_Group<int> counts_information;          // 9
    Numor_Parameter_Group<float> further_parameters;        // 10
};

// The record that the information file is written from.
using Numor_Info_Type = Full_Numor_Type;

// Reads a PWD numor with every named parameter. Errors through the numor module's state.
void Read_Numor_PWD_Full(const std::string& filename, Full_Numor_Type& record);

// The information file of a run on an open channel (6 when absent): header, sample
// information and, for PWD and PWB, their parameter sections.
void Write_Numor_Info(const Numor_Info_Type& record, std::optional<int> channel = std::nullopt);
// The same listing under the name the full record's reader gives it.
inline void Write_Full_Numor(const Full_Numor_Type& record, std::optional<int> channel = std::nullopt) {
    Write_Numor_Info(record, channel);
}

}  // namespace odx
