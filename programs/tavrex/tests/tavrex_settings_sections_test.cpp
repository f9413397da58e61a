// Sections of the settings file read into the program state: the INS creation, the files
// created from a structure file on the command line, the structure programs, the web
// addresses and the reflection-file options.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/cif_archive/tavrex_report_driver.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_utilities.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"

using namespace tavrex;

namespace {

// Each settings text is written to tavrex.ini in the working directory, parsed by
// read_settings_file and judged by the program state it leaves. That state is global: the same
// setting can land in several objects, such as file_creation_settings and writer_settings, and it
// outlives a test, so the fixture resets it on the way in and out. The static read helper carries
// the order that matters: start values first, then the file, then the parse. The test of
// remove_quotes_and_brackets stands apart and uses neither the file nor the fixture.
class SettingsSections : public ::testing::Test {
protected:
    void SetUp() override {
        // With TAVREX or ZENTREL set in the calling shell, the settings file would be looked for
        // in that folder, not in the working directory where read puts it.
        unsetenv("TAVREX");
        unsetenv("ZENTREL");
        rt::open_write(log_unit, "sections_test.log");
        init_CIF_item_record();
    }
    // The start values come back here as well, because the settings live in globals that a later
    // test in the same process would otherwise inherit.
    void TearDown() override {
        rt::close(log_unit);
        std::remove("tavrex.ini");
        init_program_defaults();
        init_CIF_item_record();
    }
    // The parse changes just what the text gives, so the start values must be set before it; a key
    // absent from the text is then expected at its start value, whatever an earlier case had set.
    static void read(const std::string& text) {
        init_program_defaults();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it. Opening it this way also empties the file, so no
        // lines of the case before remain.
        std::ofstream("tavrex.ini") << text;
        read_settings_file();
    }
};

TEST_F(SettingsSections, CreateInsTemperatureThresholdAndSampleId) {
    // In the expected values, -999 is the start value of both reals, so it means that the text
    // gave nothing the reader took.
    struct Case {
        const char* text;
        float temperature, u_threshold;
        bool sample_id;
    };
    // A trailing K in either case marks kelvin: 293 K gives 293 - 273 = 20 and 150k gives 150 -
    // 273 = -123, while a bare 20 stays 20. In the abc case the valid u_threshold on the following
    // line is not reached, hence -999 for it too.
    const Case cases[] = {
        {"[CREATE INS]\ntemperature = 293 K\n", 20.0f, -999.0f, false},  // 273, not 273.15
        {"[CREATE INS]\ntemperature = 150k\nu_threshold = 0.2\n", -123.0f, 0.2f, false},
        {"[CREATE INS]\ntemperature = 20\n", 20.0f, -999.0f, false},
        {"[CREATE INS]\ntemperature = abc\nu_threshold = 0.2\n", -999.0f, -999.0f, false},  // ends the section
        {"[CREATE INS]\nget_sample_ID = 1\n", -999.0f, -999.0f, true},
        {"[CREATE INS]\nget_sample_ID = 0\n", -999.0f, -999.0f, false},
        {"  [CREATE INS]\ntemperature = 20\n", -999.0f, -999.0f, false},  // the header must start the line
    };
    for (const auto& c : cases) {
        // The expectations in the loop share the same source lines for every case; the trace adds
        // the settings text to a failure message so that the case can be told.
        SCOPED_TRACE(c.text);
        read(c.text);
        EXPECT_FLOAT_EQ(writer_settings.temperature, c.temperature);
        EXPECT_FLOAT_EQ(writer_settings.u_threshold, c.u_threshold);
        EXPECT_EQ(writer_settings.get_sample_id, c.sample_id);
    }
}

TEST_F(SettingsSections, CommandLineFilesSetSwitchAndSettingsCopy) {
    // The text mixes the accepted values 1, yes and Y with a 0. The checks then visit each object
    // that holds a copy of a switch, since code that adds a key has to fill all of its copies.
    read("[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\ncreate_KVS = yes\ncreate_ACE = 0\ncreate_PAT_PRF_out = 1\n"
         "create_CIF_PYMOL = Y\n");
    EXPECT_TRUE(file_creation_settings.create_CFL);
    EXPECT_TRUE(writer_settings.create_CFL);
    EXPECT_TRUE(file_creation_settings.create_KVS);
    EXPECT_TRUE(writer_switches.keyword_CREATE_KVS);
    EXPECT_FALSE(file_creation_settings.create_ACE);
    EXPECT_TRUE(file_creation_settings.create_PAT_PRF);
    EXPECT_TRUE(CIF_run_state.create_PAT_PRF_switch);
    EXPECT_TRUE(CIF_run_state.create_PAT_PRF_out_switch);
    EXPECT_TRUE(file_creation_settings.create_CIF_PYMOL_switch);
    // The text has no create_INS line, so its switch must stay off although its neighbours were
    // turned on.
    EXPECT_FALSE(writer_settings.create_INS);

    // The writer's own header form is not this section: a saved file does not bring them back.
    init_CIF_item_record();
    read("[COMMAND LINE ARGUMENT]\ncreate_CFL = 1\ncreate_PAT_PRF = 1\n");
    EXPECT_FALSE(file_creation_settings.create_CFL);
    EXPECT_FALSE(writer_settings.create_CFL);
    // This switch was on after the first read, so finding it off shows both that the section was
    // not taken and that the earlier value was cleared.
    EXPECT_FALSE(CIF_run_state.create_PAT_PRF_switch);
    // A reset starts again from the start values.
    read("[COMMAND LINE ARGUMENTS]\ncreate_PCR = 1\n");
    // An empty file still goes through the whole read, so just the reset inside the helper can
    // take create_PCR back to false.
    read("");
    EXPECT_FALSE(writer_settings.create_PCR);
}

TEST_F(SettingsSections, StructureProgramsAndSolutionMethod) {
    // The solution method follows from the program name: sir is matched in lower case and gives
    // direct, but SIR2014 is not taken as a longer form of it and leaves the method at "?". The
    // last row shows the start state, SIR97 with no method.
    struct Case {
        const char* text;
        const char* name;
        const char* method;
    };
    const Case cases[] = {
        {"[STRUCTURE PROGRAMS]\nstructure_solution_name = SHELXT\n", "SHELXT", "dual"},
        {"[PROGRAMS]\nstructure_solution_name = sir\n", "sir", "direct"},
        {"[PROGRAMS]\nstructure_solution_name = Superflip\n", "Superflip", "iterative"},
        {"[STRUCTURE PROGRAMS]\nstructure_solution_name = SIR2014\n", "SIR2014", "?"},
        {"[programs]\nstructure_solution_name = SHELXT\n", "SIR97", "?"},  // headers are case-exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        read(c.text);
        EXPECT_EQ(structure_programs.structure_solution_name, c.name);
        // The name is kept twice, for the structure programs and for the report, and both copies
        // must agree.
        EXPECT_EQ(report_programs.structure_solution_name, c.name);
        EXPECT_EQ(structure_programs.solution_method, c.method);
    }
    read("[PROGRAMS]\nstructure_refinement_name = SHELXL-2018/3\n"
         "structure_refinement_cif_ref = 'SHELXL-2018/3 (Sheldrick, 2015)' ! cited\n"
         "absorption_correction_name = SADABS\n");
    EXPECT_EQ(report_programs.structure_refinement_name, "SHELXL-2018/3");
    // The "! cited" remark is cut off, while the single quotes stay as part of the stored CIF
    // text.
    EXPECT_EQ(CIF_item.computing_structure_refinement, "'SHELXL-2018/3 (Sheldrick, 2015)'");
    EXPECT_EQ(structure_programs.absorption_correction_name, "SADABS");
}

TEST_F(SettingsSections, WebAddressesTenAtMostNamesInUpperCase) {
    std::string text = "[Web address]\nno equals sign here\n";
    // Eleven sites are offered for ten places. The line without an equals sign comes first in the
    // body: it neither ends the section nor takes a place, so site1 still lands at index 0.
    for (int i = 1; i <= 11; ++i) text += "site" + std::to_string(i) + " = https://example.org/" + std::to_string(i) + "\n";
    read(text);
    ASSERT_EQ(web_addresses.web_count, 10);
    EXPECT_EQ(web_addresses.WEB_name[0], "SITE1");
    EXPECT_EQ(web_addresses.WEB_address[0], "https://example.org/1");
    EXPECT_EQ(web_address_of("SITE10"), "https://example.org/10");
    // A name that is not in the list gives an empty text; the eleventh site was dropped and did
    // not replace an earlier one.
    EXPECT_EQ(web_address_of("SITE11"), "");

    // A later section adds to the list; a line starting with "[" ends the body.
    read("[WEB ADDRESS]\na = x.org\n[OPTIONS]\nb = y.org\n\n[WEB]\nc = z.org ! note\n");
    // Two entries remain: a from the first section and c from [WEB], which is accepted as a header
    // too. The line for b follows [OPTIONS] and is no web address, and the "! note" is cut from
    // the address of c.
    ASSERT_EQ(web_addresses.web_count, 2);
    EXPECT_EQ(web_addresses.WEB_name[1], "C");
    EXPECT_EQ(web_addresses.WEB_address[1], "z.org");
    read("");
    // The list grows over the sections of one file, so it is the reset between reads that empties
    // it.
    EXPECT_EQ(web_addresses.web_count, 0);
}

TEST_F(SettingsSections, ReflectionFileOptions) {
    // The format loses its quotes and gains the parentheses: '3I4,2F8.2' becomes (3I4,2F8.2). The
    // reflection count is read as a real and cut to a whole number, so 20000.7 gives 20000 and not
    // 20001.
    read("[OPTIONS]\nhkl_format = '3I4,2F8.2'\nhkl_statistics = 0\n\n[ARRAYS DIMENSIONS]\nhkl_reflections = 20000.7\n");
    EXPECT_EQ(hkl_file_state.HKL_format, "(3I4,2F8.2)");
    EXPECT_FALSE(hkl_statistics);
    EXPECT_EQ(HKL_arrays.Max_ref, 20000);
    read("[ARRAYS DIMENSIONS]\nhkl_reflections = 1.0E6\n");
    // A million is not taken as it stands. The expected 500000 is also the start value, so this
    // check holds whether a too large number is limited or refused.
    EXPECT_EQ(HKL_arrays.Max_ref, 500000);
}

// Every key also takes its continuations; a key the section's table does not have changes
// nothing, nor do the forms the settings writer uses for the pattern range.
TEST_F(SettingsSections, KeysTakeTheirContinuationsAndNothingElse) {
    // Each row lists all six results, not just the one its text aims at, so a key that spills over
    // into another setting is noticed. The start values are 3.0, 0.03, 500000, the long format,
    // 0.01 and 100. For example, hkl_format under [ARRAYS DIMENSIONS] leaves all six alone, and
    // x_pattern_step works where X_profile_step does not.
    const struct {
        const char* text;
        float i_sig, threshold;
        int max_ref;
        const char* format;
        float x_step, n_scale;
    } cases[] = {
        {"[PARAMETERS]\nI_sig_criterion = 2.5\nthreshold_I = 0.05\n", 2.5f, 0.05f, 500000, "(3I4,2F8.2,I4,6F8.5)",
         0.01f, 100.0f},
        {"[PARAMETERS]\nI_sig = x\nthreshold = 0.05\n", 3.0f, 0.03f, 500000, "(3I4,2F8.2,I4,6F8.5)", 0.01f,
         100.0f},  // an unreadable real ends the section
        {"[ARRAYS DIMENSIONS]\nhkl_reflections_max = 1000\n", 3.0f, 0.03f, 1000, "(3I4,2F8.2,I4,6F8.5)", 0.01f,
         100.0f},
        {"[ARRAYS DIMENSIONS]\nhkl_format = 3I4,2F8.2\n", 3.0f, 0.03f, 500000, "(3I4,2F8.2,I4,6F8.5)", 0.01f,
         100.0f},
        {"[PATTERN SIMULATION (Pseudo-Voigt function)]\nX_profile_step = 0.05\nN_profile_scale = 7\n", 3.0f, 0.03f,
         500000, "(3I4,2F8.2,I4,6F8.5)", 0.01f, 100.0f},
        {"[PATTERN SIMULATION (Pseudo-Voigt function)]\nx_pattern_step = 0.05\nn_pattern_scale = 7\n", 3.0f, 0.03f,
         500000, "(3I4,2F8.2,I4,6F8.5)", 0.05f, 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        read(c.text);
        EXPECT_FLOAT_EQ(hkl_tools.I_sig_criterion, c.i_sig);
        EXPECT_FLOAT_EQ(hkl_tools.spgr_threshold, c.threshold);
        EXPECT_EQ(HKL_arrays.Max_ref, c.max_ref);
        // Blanks at the end of the stored format are no part of the comparison.
        EXPECT_EQ(trim_right(hkl_file_state.HKL_format), c.format);
        EXPECT_FLOAT_EQ(x_pattern.step, c.x_step);
        EXPECT_FLOAT_EQ(n_pattern.scale, c.n_scale);
    }
}

TEST_F(SettingsSections, KnownDiffractometerGivesItsDeviceTexts) {
    // Device names are matched without regard to case, as d8v_cu and SuperNova show. A "?" marks a
    // device without a preset, and the checks below use it to choose what to expect.
    struct Case {
        const char* device;
        const char* device_type;
        const char* data_collection;
    };
    const Case cases[] = {
        {"APEXII", "'APEXII, Bruker-AXS'", "'Bruker APEX2 (Bruker, 2014)'"},
        {"d8v_cu", "'D8 VENTURE Bruker AXS'", "'Bruker APEX3 (Bruker, 2015)'"},
        {"KCCD", "'KappaCCD, Nonius'", "'Collect (Nonius BV, 1997-2000)'"},
        {"X2S", "'Bruker SMART X2S benchtop'", "'GIS (Bruker)'"},
        {"SuperNova", "'SuperNova, Dual, Cu at zero, Atlas'", "'CrysAlisPro, Agilent Technologies,Version 1.171.36'"},
        {"D8 VENTURE", "?", "?"},  // no preset of its own: the texts stay
        {"STOE IPDS", "?", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        init_CIF_item_record();
        // This is a copy taken before the read, because the read works on the same global record.
        const std::string before = CIF_item.computing_structure_solution;
        read(std::string("[DEVICE]\ndiffractometer = ") + c.device + "\n");
        EXPECT_EQ(CIF_item.diffrn_measurement_device_type, c.device_type);
        EXPECT_EQ(CIF_item.computing_data_collection, c.data_collection);
        // A device preset names no solution program; without a preset the text stays.
        EXPECT_EQ(CIF_item.computing_structure_solution, std::string(c.device_type) == "?" ? before : "?");
        // The KappaCCD preset has no graphics text; the others keep the one of the start values.
        EXPECT_EQ(CIF_item.computing_molecular_graphics == "?", std::string(c.device) == "KCCD");
    }
}

// The three program texts of a recognised device come from its family; the two CrysAlis
// families then hold the texts of the device read, the others keep their start values.
TEST_F(SettingsSections, DeviceFamiliesGiveTheirProgramTexts) {
    // The three programs stand in the order data collection, cell refinement, data reduction; the
    // checks below and the family records both rely on that order.
    struct Case {
        const char* device;
        std::array<const char*, 3> programs;
        int family;  // record that takes the device texts, -1 for none
    };
    // XCALIBUR and Sapphire3 are two names for one family, so both must fill the same record with
    // the same three texts.
    const Case cases[] = {
        {"X2S",
         {"'GIS (Bruker)'", "'APEX2 (Bruker, 2010); SAINT (Bruker, 2009)'", "'SAINT (Bruker, 2009); XPREP (Sheldrick, 2008)'"},
         -1},
        {"D8V_MO",
         {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015); SAINT (Bruker, 2014)'", "'SAINT (Bruker, 2014)'"},
         -1},
        {"KCCD",
         {"'Collect (Nonius BV, 1997-2000)'", "'HKL Scalepack (Otwinowski & Minor 1997)'",
          "'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'"},
         -1},
        {"XCALIBUR",
         {"'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'",
          "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'",
          "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'"},
         family_SAPPHIRE_XCALIBUR},
        {"Sapphire3",
         {"'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'",
          "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'",
          "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'"},
         family_SAPPHIRE_XCALIBUR},
        {"SUPERNOVA",
         {"'CrysAlisPro, Agilent Technologies,Version 1.171.36'", "'CrysAlisPro, Agilent Technologies,Version 1.171.36'",
          "'CrysAlisPro, Agilent Technologies,Version 1.171.36'"},
         family_SUPERNOVA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        init_CIF_item_record();
        // The copy is made after the reset and before the read, so it holds the start texts that
        // untouched families must still show.
        const auto start = CIF_item.family_computing_texts;
        read(std::string("[DEVICE]\ndiffractometer = ") + c.device + "\n");
        EXPECT_EQ(CIF_item.computing_data_collection, c.programs[0]);
        EXPECT_EQ(CIF_item.computing_cell_refinement, c.programs[1]);
        EXPECT_EQ(CIF_item.computing_data_reduction, c.programs[2]);
        for (int f = 0; f < 8; ++f) {
            // For a device with family -1 this holds for all eight records, so each one is
            // compared with its start text.
            if (f != c.family) {
                EXPECT_EQ(CIF_item.family_computing_texts[f], start[f]) << f;
                continue;
            }
            for (int i = 0; i < 3; ++i) EXPECT_EQ(CIF_item.family_computing_texts[f][i], c.programs[i]);
        }
    }
}

TEST(Utilities, FormatTextsGetOnePairOfParentheses) {
    // Several pairs of parentheses are first taken off and one is put back, so ((3I4)) gives
    // (3I4). An empty text still gets its pair and becomes (), and a blank after an opening quote
    // stays inside: ' 3I4' gives ( 3I4).
    const std::pair<const char*, const char*> cases[] = {
        {"3I4", "(3I4)"}, {"((3I4))", "(3I4)"}, {"'(3I4,2F8.2)'", "(3I4,2F8.2)"}, {"\"3I4, 2F8.2\"", "(3I4, 2F8.2)"},
        {"", "()"}, {"' 3I4'", "( 3I4)"}};  // the remainder is trimmed at its end only
    for (const auto& [in, out] : cases) EXPECT_EQ(remove_quotes_and_brackets(in), out) << in;
}

}  // namespace

namespace {

// A reset reads the settings again from the defaults: a settings file without a known
// diffractometer then gives the start texts, not those of the device read before.
TEST_F(SettingsSections, ResetStartsFromTheDefaultDeviceTexts) {
    init_CIF_item_record();
    // The whole record is copied by value, so later changes to CIF_item do not reach it.
    const CIF_item_record start = CIF_item;
    read("[DEVICE]\ndiffractometer = APEX\n");
    // If the device had not changed the record, the comparisons below would pass without proving a
    // reset, so the test stops here in that case.
    ASSERT_EQ(CIF_item.diffrn_measurement_device_type, "'APEXII, Bruker-AXS'");
    // These values are planted by hand in a family record, the device catalogue and the sample
    // name, so that the reset is checked beyond the texts that the APEX preset sets.
    CIF_item.family_computing_texts[family_SUPERNOVA][0] = "'an earlier CrysAlis'";
    CIF_item.device_catalogue[2].diffrn_detector = "'an earlier detector'";
    CIF_item.sample_ID = "kept";
    // The section names a lab but no diffractometer, so no preset can overwrite the old texts;
    // they go back to the start values through the reset alone.
    read("[DEVICE]\nlab = here\n");
    const CIF_device_texts& now = CIF_item;
    const CIF_device_texts& was = start;
    // The loop runs over pointers to members, so one expectation serves all the listed fields.
    // They must share one type, or the list would not compile.
    for (auto field : {&CIF_device_texts::diffrn_source, &CIF_device_texts::diffrn_radiation_type,
                       &CIF_device_texts::diffrn_measurement_device_type, &CIF_device_texts::diffrn_detector,
                       &CIF_device_texts::computing_data_collection, &CIF_device_texts::computing_data_reduction,
                       &CIF_device_texts::computing_molecular_graphics})
        EXPECT_EQ(now.*field, was.*field);
    EXPECT_EQ(CIF_item.family_computing_texts, start.family_computing_texts);
    EXPECT_EQ(CIF_item.device_catalogue[2].diffrn_detector, start.device_catalogue[2].diffrn_detector);
    EXPECT_EQ(CIF_item.sample_ID, "?");  // the CIF items of earlier files go too
}

}  // namespace
