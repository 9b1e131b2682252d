// The main window's market-feed operations.
#include "shell/dirozivuv.h"

namespace pelamir {

// The feed connection and its handlers come with the feed client; until then
// each of these does nothing visible.

}  // namespace pelamir
