// Reference blocks of the REF_ keywords: screen lines always, CIF lines with CIF output on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <utility>

#include "runtime/channels.h"
#include "tavrex/cif_archive/tavrex_cif_references.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

std::vector<std::string> after(const std::vector<std::string>& log, const std::string& command, int count) {
    int at = find_line(log, "    >> Input command: " + command);
    if (at < 0) return {};
    std::vector<std::string> lines;
    for (int i = at + 3; i < at + 3 + count && i < static_cast<int>(log.size()); ++i) lines.push_back(log[i]);
    return lines;
}

// Every REF_ keyword raises the request of its own diffractometer or program.
TEST(CifReferences, EachReferenceKeywordRaisesItsOwnRequest) {
    using q = tavrex::reference_requests_type;
    const std::pair<const char*, bool q::*> cases[] = {
        {"REF_KCCD", &q::KCCD},          {"APEXII", &q::APEX},         {"REF_D8V_CU", &q::D8V_CU},
        {"REF_D8V_MO", &q::D8V_MO},      {"REF_SMART_X2S", &q::X2S},   {"REF_SUPERNOVA", &q::SUPERNOVA},
        {"REF_XCALIBUR", &q::XCALIBUR},  {"EVALCCD", &q::EVAL},        {"DENZO", &q::DENZO},
        {"REF_SHELX", &q::SHELX},        {"REF_SIR", &q::SIR},         {"REF_SUPERFLIP", &q::SPF},
        {"REF_SAD", &q::SADABS},         {"REF_ABS_CRYSALIS", &q::ABS_CRYSALIS}};
    for (const auto& [keyword, flag] : cases) {
        SCOPED_TRACE(keyword);
        tavrex::reference_requests = q{};
        tavrex::request_reference(tavrex::reference_code(keyword));
        EXPECT_TRUE(tavrex::reference_requests.*flag);
        int raised = 0;
        for (const auto& [other, other_flag] : cases) raised += (tavrex::reference_requests.*other_flag) ? 1 : 0;
        EXPECT_EQ(raised, 1);
    }
    tavrex::reference_requests = q{};
}

TEST(CifReferences, ScreenBlocksOfDevicesAndPrograms) {
    std::remove("tavrex.cif");
    auto r = run_keywords("REF_KCCD\nREF_SUPERNOVA\n&NO_DETAILS\nREF_SIR\nREF_SPF\nREF_APEX2\napex\n");
    auto k = after(r.log, "REF_KCCD", 16);
    ASSERT_EQ(k.size(), 16u);
    EXPECT_EQ(k[0], "#----------------------------------------------------------------------------#");
    EXPECT_EQ(k[1], "#                   DATA COLLECTION                                          #");
    EXPECT_EQ(k[4], "_diffrn_source                          'Enraf Nonius FR590'");
    // On the screen the probe follows the monochromator.
    EXPECT_EQ(k[9], "_diffrn_radiation_probe                 x-ray");
    auto s = after(r.log, "REF_SUPERNOVA", 14);
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s[6], "_diffrn_radiation_wavelength");
    EXPECT_EQ(s[7], "_diffrn_radiation_type");
    EXPECT_EQ(s[11], "_diffrn_radiation_source          X-ray microsource");
    EXPECT_TRUE(r.log.end() != std::find(r.log.begin(), r.log.end(), "#                        SIR TEAM PROGRAMS                                   #"));
    EXPECT_FALSE(rt::file_exists("tavrex.cif"));
    // Without details: an empty line and the three program names of SIR; the name of
    // SUPERFLIP alone, right after the empty line that closes the box.
    auto sir = after(r.log, "REF_SIR", 8);
    ASSERT_EQ(sir.size(), 8u);
    EXPECT_EQ(sir[1], "#                        SIR TEAM PROGRAMS                                   #");
    EXPECT_EQ(sir[4], " ");
    EXPECT_EQ(sir[5], "SIR97");
    EXPECT_EQ(sir[6], "SIR2004");
    EXPECT_EQ(sir[7], "SIR2014");
    auto spf = after(r.log, "REF_SPF", 6);
    ASSERT_EQ(spf.size(), 6u);
    EXPECT_EQ(spf[1], "#                        SUPERFLIP PROGRAM                                   #");
    EXPECT_EQ(spf[3], " ");
    EXPECT_EQ(spf[4], "SUPERFLIP");
    EXPECT_NE(spf[5], "  Palatinus, L. & Chapuis, G. (2007). J. Appl. Cryst. 40, 786-790.");
}

// The SUPERFLIP reference answers to four names.
TEST(CifReferences, SuperflipReferenceUnderEachOfItsNames) {
    auto r = run_keywords("&NO_DETAILS\nREF_SPF\nREF_SUPERFLIP\nSPF\nSUPERFLIP\n");
    for (const char* name : {"REF_SPF", "REF_SUPERFLIP", "SPF", "SUPERFLIP"}) {
        SCOPED_TRACE(name);
        auto spf = after(r.log, name, 5);
        ASSERT_EQ(spf.size(), 5u);
        EXPECT_EQ(spf[1], "#                        SUPERFLIP PROGRAM                                   #");
        EXPECT_EQ(spf[4], "SUPERFLIP");
        EXPECT_EQ(find_line(r.log, std::string(" > Unknown ") + name + " keyword !"), -1);
    }
}

// With details each program block ends with its DOI line: the texts that hold no line are
// not written.
TEST(CifReferences, DetailedProgramBlocksEndWithTheirDoiLines) {
    auto r = run_keywords("REF_SHELX\nREF_SIR\nREF_SPF\n");
    const std::pair<const char*, const char*> cases[] = {
        {"REF_SHELX", "  DOI: https://doi.org/10.1107/S2053273314026370"},
        {"REF_SIR", "  DOI: https://doi.org/10.1107/S1600576715001132"},
        {"REF_SPF", "  DOI: https://doi.org/10.1107/S0021889807029238"}};
    for (const auto& [command, doi] : cases) {
        SCOPED_TRACE(command);
        int start = find_line(r.log, std::string("    >> Input command: ") + command);
        ASSERT_GE(start, 0);
        int end = start + 1;
        while (end < static_cast<int>(r.log.size()) && r.log[end] != doi) ++end;
        ASSERT_LT(end + 1, static_cast<int>(r.log.size()));
        const std::string& next = r.log[end + 1];
        EXPECT_TRUE(next.rfind("    >> Input command: ", 0) == 0 || next.find_first_not_of(' ') == std::string::npos)
            << next;
        EXPECT_EQ(std::count(r.log.begin() + start, r.log.begin() + end, "?"), 0);
    }
}

TEST(CifReferences, CifPartWithCifOutputOrACifArgument) {
    std::remove("tavrex.cif");
    auto r = run_keywords("REF_KCCD CIF\nREF_SUPERNOVA\nREF_SIR ACTA\nREF_DENZO NOCIF\nREF_EVAL\n");
    auto c = odx_test::file_lines("tavrex.cif");
    // KCCD then SUPERNOVA (the CIF choice of the last REF_ line with arguments holds), no
    // SIR, no DENZO or EVAL after an argument without CIF.
    ASSERT_EQ(c.size(), 5u + 11u + 1u + 5u + 8u + 1u);
    EXPECT_EQ(c[2], "#                              DATA COLLECTION                               #");
    EXPECT_EQ(c[8], "_diffrn_radiation_probe                x-ray");
    EXPECT_EQ(c[9], "_diffrn_radiation_source               'fine-focus sealed tube'");
    EXPECT_EQ(c[16], "");
    // An empty device text goes to the CIF as unknown.
    EXPECT_EQ(c[24], "_diffrn_radiation_wavelength      ?");
    EXPECT_EQ(c[25], "_diffrn_radiation_source          X-ray microsource");
    // Appended to an existing file.
    auto again = run_keywords("REF_SADABS CIF\n");
    auto a = odx_test::file_lines("tavrex.cif");
    ASSERT_EQ(a.size(), c.size() + 6u);
    EXPECT_EQ(a[2], c[2]);
    EXPECT_EQ(a[a.size() - 3], "  [Sheldrick G.M. (2014). SADABS Bruker AXS Inc., Madison, Wisconsin, USA]");
    EXPECT_EQ(a.back(), "");
}

}  // namespace
