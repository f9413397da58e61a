#pragma once
// The live pattern graph of korvwin: observed and calculated profiles, their difference,
// the background, the reflection ticks of each phase and the excluded regions of the
// pattern Plot_Pattern, drawn off-screen into a bitmap and copied to the graph window.
#include <optional>
#include <vector>

namespace korvane {

// Handle of the graph child window (not positive when there is none) and of the bitmap
// that each drawing fills.
inline int Graph_Window = 0;
inline int Graph_Bitmap = 0;
inline bool Graph_Ready = false;
inline bool Graph_Rescale_Request = false;
// Data limits of the graph; Graph_Y_Step = 0.08 (Graph_Y_Max - Graph_Y_Min).
inline float Graph_X_Min = 0.0f, Graph_X_Max = 1.0f, Graph_Y_Min = 0.0f, Graph_Y_Max = 1.0f;
inline float Graph_Y_Step = 0.08f;

// The engine's call after a cycle: scales and frames the graph when needed and, for a
// positive cycle, draws it. Declared in state/run_log.h:
//   void Update_Pattern_Graph(int& cycle);

// Limits of Plot_Pattern.
void Scale_Pattern_Graph();
// Clears the graph window and sets its plot area and world window.
void Draw_Graph_Frame();
// Draws the pattern; repaints pass an argument, and then the difference curve keeps
// the background.
void Draw_Pattern_Graph(std::optional<int> repaint = std::nullopt);

// The background of pattern p at each of its points, as the graph draws it.
std::vector<float> Pattern_Graph_Background(int p);

// Tick unit of the reflection levels: Graph_Y_Step / (phases + 1) with three phases or
// more, else Graph_Y_Step / 4.
float Tick_Unit(int phases);

}  // namespace korvane
