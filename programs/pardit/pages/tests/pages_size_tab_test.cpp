// The size tab of the size-strain page: its pages of size models are switched on and off
// themselves, by the stored size model and formulation at the opening and by the model
// and formulation boxes afterwards.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Size_Tab_Pages : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    // The pages 205, 265, 280, 286 last switched on (1) or off (0); -1 never set.
    static std::vector<int> pages_on() {
        std::vector<int> on;
        for (int page : {205, 265, 280, 286}) {
            int v = -1;
            for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
                if (e.int_arg("field") == 1290 && e.int_arg("page") == page && e.arg("error").empty())
                    v = e.int_arg("value") == gui::FieldDisabled ? 0 : 1;
            on.push_back(v);
        }
        return on;
    }
};

TEST_F(Size_Tab_Pages, TheStoredModelAndFormulationSwitchThePagesAtTheOpening) {
    struct Case {
        int str, size_model;
        std::vector<int> on;
    } const cases[] = {
        {0, 0, {0, 0, 0, 0}},  {0, 1, {1, 0, 0, 0}},  {0, -1, {1, 0, 0, 0}}, {0, -3, {0, 1, 0, 0}},
        {0, 17, {0, 0, 1, 0}}, {2, 0, {0, 0, 0, 1}},  {3, -2, {0, 1, 0, 1}},  {-1, 22, {0, 0, 1, 1}},
        {1, 5, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        Phase_Records[0].Str = k.str;
        Phase_Records[0].Size_Model = k.size_model;
        start_session("button 2\n");
        Dialog_Size_Strain(1, 1);
        EXPECT_EQ(pages_on(), k.on) << "Str " << k.str << " size model " << k.size_model;
    }
}

TEST_F(Size_Tab_Pages, TheModelAndFormulationBoxesSwitchThePages) {
    Phase_Records[0].Str = 0;
    Phase_Records[0].Size_Model = 0;
    start_session("in 134 field 1255 3\nbutton 2\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(pages_on(), (std::vector<int>{0, 1, 0, 0}));
    start_session("in 134 field 1255 4\nfield 1413 5\nbutton 2\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(pages_on(), (std::vector<int>{0, 0, 1, 1}));
    start_session("field 1413 5\nfield 1413 2\nin 134 field 1255 2\nbutton 2\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(pages_on(), (std::vector<int>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace pardit::testing
