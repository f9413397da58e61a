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

// The ten parameter groups of a run, by number: 1 sample information, 2 to 7 the six F
// blocks of a PWD run, 8 the acquisition flags, 9 the counts, 10 further parameters (8 and
// 10 are not filled by the PWD reader). group<k>() is group k.
struct Numor_Parameter_Groups {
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

    template <int K>
    auto& group() {
        return by_number<K>(*this);
    }
    template <int K>
    const auto& group() const {
        return by_number<K>(*this);
    }

private:
    template <int K, class Self>
    static auto& by_number(Self& g) {
        static_assert(K >= 1 && K <= 10, "parameter groups are numbered 1 to 10");
        if constexpr (K == 1) return g.sample_information;
        else if constexpr (K == 2) return g.optics_reactor;
        else if constexpr (K == 3) return g.monochromator_motors;
        else if constexpr (K == 4) return g.diffractometer_motors;
        else if constexpr (K == 5) return g.detector_das;
        else if constexpr (K == 6) return g.acquisition_parameters;
        else if constexpr (K == 7) return g.sample_status;
        else if constexpr (K == 8) return g.acquisition_flags;
        else if constexpr (K == 9) return g.counts_information;
        else return g.further_parameters;
    }
};

struct Full_Numor_Type {
    int numor = 0;
    std::string instrument;       // 4
    std::string experiment_name;  // 10
    std::string date;             // 20
    std::string title;            // 80
    Numor_Parameter_Groups groups;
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
