#pragma once
// Operations on the slots of the pattern store (the store itself, nperfiles and
// ProfilePRFactive are in zentrel_state.h; the copy and clear of one half of a slot in
// prf_profile.h): trimming a freshly read pattern to its point count, exchanging and
// sorting slots, dropping marked slots, and sorting hand-picked point lists.
#include <span>
#include <vector>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

namespace zentrel {

// Cuts x, y and ycalc (those that hold data) to exactly npts values; the other arrays
// are left alone. npts must not exceed the arrays.
void Trim_Pattern_Arrays(odx::Diffraction_Pattern& pattern);

// Exchange the whole contents of two records, arrays included.
void Swap_Patterns(odx::Diffraction_Pattern& a, odx::Diffraction_Pattern& b);
void Swap_Prf_Profiles(Prf_Profile& a, Prf_Profile& b);

// Bubble sort of slots 1..nperfiles by key[0..nperfiles-1] (key k-1 belongs to slot k):
// order 1 ascending, 2 descending, anything else leaves store and key unchanged. Equal
// keys keep their order. The keys move with their slots.
void Sort_Pattern_Store(int order, std::span<float> key);

// Drops the slots whose mark (marked[k-1] for slot k) is set: the kept ones move to the
// front in their order, nperfiles falls by the number dropped and the freed slots are
// cleared. The marks move with their slots.
void Delete_Marked_Profiles(std::vector<int>& marked);

// Sorts the first n points by ascending x, carrying one or two companion lists along
// (exchange sort; equal positions are not exchanged).
void Sort_Points_By_X(std::span<float> x, std::span<float> companion, int n);
void Sort_Points_By_X(std::span<float> x, std::span<float> companion, int n, std::span<float> companion2);
void Sort_Points_By_X(std::span<float> x, std::span<int> companion, int n);

}  // namespace zentrel
