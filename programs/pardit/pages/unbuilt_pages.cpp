// The pages the editor does not have yet: an information box names them.
#include "messages/messages.h"
#include "pardit/pages/pages.h"

namespace pardit {

void Dialog_Restraints_Relations() { odx::Show_Info("Restraints page: not built"); }

}  // namespace pardit
