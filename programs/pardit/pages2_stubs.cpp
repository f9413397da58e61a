// Stand-ins for the pages of pages2_entry.h until they are built.
#include "pardit/pages2_entry.h"

#include "messages/messages.h"

namespace pardit {

void Dialog_Refinement_Info() { odx::Show_Info("Refinement page: not built"); }
void Dialog_Constraints() { odx::Show_Info("Constraints page: not built"); }
void Dialog_Restraints_Relations() { odx::Show_Info("Restraints page: not built"); }
void Dialog_Output() { odx::Show_Info("Output page: not built"); }

}  // namespace pardit
