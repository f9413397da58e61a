// The pages the editor does not have yet: an information box names them.
#include "messages/messages.h"
#include "pardit/pages/pages.h"

namespace pardit {

}  // namespace pardit
