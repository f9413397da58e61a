#pragma once
// Generator texts of the centring translations of a lattice letter, added to the
// operators of a little group when its space group is built from generators.
#include <string>
#include <vector>

namespace odx::reflections_detail {

inline void Add_Centring_Generators(char lattice, std::vector<std::string>& gen) {
    switch (lattice) {
        case 'A': gen.push_back("x,y+1/2,z+1/2"); break;
        case 'B': gen.push_back("x+1/2,y,z+1/2"); break;
        case 'C': gen.push_back("x+1/2,y+1/2,z"); break;
        case 'I': gen.push_back("x+1/2,y+1/2,z+1/2"); break;
        case 'F':
            gen.push_back("x+1/2,y+1/2,z");
            gen.push_back("x+1/2,y,z+1/2");
            break;
        case 'R': gen.push_back("x+2/3,y+1/3,z+1/3"); break;
        default: break;
    }
}

}  // namespace odx::reflections_detail
