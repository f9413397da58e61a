// libObjCryst's refinement of the bundled garnet pattern as a whole process, the peer
// of `korvcon garnet garnet.raw`: the model of objcryst_garnet_case.h set up and refined
// once from the start to convergence, exactly as BM_ObjCryst_Garnet_WholeRefinement
// refines it. Argument: the path of garnet.raw (default: garnet.raw in the working
// folder). Prints Rw and the number of refined parameters; exit status 1 when the
// pattern cannot be read.
#include <cstdio>

#include "objcryst_garnet_case.h"

int main(int argc, char** argv) {
    // As in the benchmark, the objects live to the end (the library keeps pointers to them).
    auto* g = new objcryst_garnet::Garnet(argc > 1 ? argv[1] : "garnet.raw");
    if (!g->ok) {
        std::fprintf(stderr, "garnet.raw not read\n");
        return 1;
    }
    auto* lsq = new ObjCryst::LSQNumObj;
    g->start(*lsq);
    objcryst_garnet::refine(*lsq);
    std::printf("Rw %.4f %% with %ld parameters\n", 100.0 * g->pattern.GetRw(),
                static_cast<long>(lsq->GetCompiledRefinedObj().GetNbParNotFixed()));
    return 0;
}
