#pragma once
// Readers of the raw runs of the single-crystal diffractometers: the dispatcher by
// instrument name, the block-file readers of SCK, SCB and SCA, and the SCD reader,
// which reads only the selected frames of its large files, keeping the file open
// between calls.
#include <optional>
#include <string>
#include <vector>

#include "numors/numor_records.h"

namespace odx {

// Clears the error state, refuses compressed files and calls the reader of the
// instrument (first four characters, upper case). The frame selection goes to the SCD
// reader alone. A blank file name or instrument returns at once.
void Read_SXTAL_Numor(const std::string& filename, const std::string& instrument, SXTAL_Numor_Type& numor,
                      std::optional<bool> header_only = std::nullopt, const std::vector<int>* frames = nullptr);

void Read_Numor_SCK(const std::string& filename, SXTAL_Numor_Type& numor);
void Read_Numor_SCB(const std::string& filename, SXTAL_Numor_Type& numor);
void Read_Numor_SCA(const std::string& filename, SXTAL_Numor_Type& numor);
// A record that holds this file's header already goes straight to the frames.
void Read_Numor_SCD(const std::string& filename, SXTAL_Numor_Type& numor, const std::vector<int>* frames = nullptr);

}  // namespace odx
