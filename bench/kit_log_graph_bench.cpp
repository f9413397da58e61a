// The windowed kit on the headless backend: appending a run-log line to an editor that
// already holds many lines (the cost must not grow with the text), and drawing one live
// graph of a powder pattern into an off-screen bitmap and the window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace {

void BM_LogLineAppend(benchmark::State& state) {
    gui::reset_model();
    int log = 0;
    gui::WindowOpenChild(log);
    gui::WEditFile(" ");
    const std::string line = " => R-Factors:   4.14      5.12     Chi2:  3.69     DW-Stat.:  1.2345\r\n";
    for (int i = 0; i < state.range(0); ++i) gui::WEditPutTextPart(line, gui::WInfoEditor(log, gui::EditTextLength) + 1);
    gui::clear_journal();
    int n = 0;
    for (auto _ : state) {
        gui::WEditPutTextPart(line, gui::WInfoEditor(log, gui::EditTextLength) + 1);
        if (++n % 4096 == 0) gui::clear_journal();
    }
}
BENCHMARK(BM_LogLineAppend)->Arg(0)->Arg(10000)->Arg(100000);

void BM_PatternGraphDraw(benchmark::State& state) {
    gui::reset_model();
    const int n = static_cast<int>(state.range(0));
    std::vector<float> x(n), yo(n), yc(n), diff(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0f + 0.05f * i;
        yc[i] = 150.0f + 2000.0f * std::exp(-std::pow(std::fmod(x[i], 7.0f) - 3.5f, 2.0f) * 20.0f);
        yo[i] = yc[i] + 10.0f * std::sin(0.7f * i);
        diff[i] = yo[i] - yc[i] - 500.0f;
    }
    int graph = 0;
    gui::ChildWindowOptions o;
    o.width = 500;
    o.height = 700;
    gui::WindowOpenChild(graph, o);
    int bitmap = 0;
    for (auto _ : state) {
        if (bitmap) gui::WBitmapDestroy(bitmap);
        gui::WBitmapCreate(bitmap, 500, 700);
        gui::IGrSelect(gui::SelectBitmap, bitmap);
        gui::IPgArea(0.15, 0.15, 0.85, 0.85);
        gui::IPgUnits(x.front(), -700.0, x.back(), 2400.0);
        gui::IGrColourRGB(255, 0, 0);
        gui::IPgXYPairs(x, yo, gui::StyleMarker);
        gui::IGrColourRGB(0, 0, 0);
        gui::IPgXYPairs(x, yc, gui::StyleLine);
        gui::IGrColourRGB(0, 0, 255);
        gui::IPgXYPairs(x, diff, gui::StyleLine);
        gui::IPgAxes(-700.0);
        gui::WindowSelect(graph);
        gui::WBitmapPut(bitmap);
        gui::clear_journal();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PatternGraphDraw)->Arg(3000)->Arg(30000);

}  // namespace
