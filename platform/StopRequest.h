#pragma once

namespace platform {

// The user's request that a long-running command-line program stop: Ctrl+C, SIGINT or SIGTERM (on
// Windows the console's Ctrl+C, Ctrl+Break and close). Once CatchStopRequests has run they no longer
// end the program at once: StopRequested turns true, and the program ends its work in order when it
// sees it.
void CatchStopRequests();
bool StopRequested();

} // namespace platform
