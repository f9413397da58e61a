#pragma once
// Space-group construction, settings and listings: everything in one include.
#include "spacegroups/hall_symbols.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/orbits.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/space_group_record.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/spacegroup_settings.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
