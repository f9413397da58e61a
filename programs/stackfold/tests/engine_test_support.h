#pragma once
// Loading a .stkd fixture into the engine as the run does, for the engine tests.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"

namespace stackfold::test {

inline std::string data_file(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// Reads the fixture, copies it into the engine and prepares the first calculation;
// false when any step fails.
inline bool load_model(const std::string& fixture) {
    Stacking_Model = Stacking_Model_Type{};
    Engine_Model = Engine_Model_Type{};
    run_mode = 0;
    calc_kind = 0;
    replace_files = false;
    random_sequence = false;
    error_status = 0;
    th2_min = th2_max = d_theta = 0.0;
    n_points = 0;
    cost_evaluations = 0;
    recalc_raw_spectrum = 0;
    bool ok = true;
    Read_Stacking_File(data_file(fixture), ok);
    if (!ok) return false;
    Copy_Model_To_Engine(Stacking_Model);
    Engine_Model.sfc_file_name = std::string(STACKFOLD_DATA_DIR) + "/data.sfc";
    if (!rt::open_read(4, Engine_Model.sfc_file_name).ok()) return false;
    if (!Read_Scattering_Factor_File()) return false;
    if (!GET_G()) return false;
    if (random_sequence && !GETLAY()) return false;
    Calc_Reciprocal_Constants();
    Init_Transition_Factors();
    OPTIMZ(fixture, ok);
    if (!ok) return false;
    Scale_Layer_Atom_Coordinates();
    return true;
}

}  // namespace stackfold::test
