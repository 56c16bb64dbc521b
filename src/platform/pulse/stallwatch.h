// A server that took a connection but did not answer within the wait counts as not answering
// (serverstall.h) until a connection of its own, followed in the Qt event loop, is answered
// (the server goes on) or ends (the server is gone). Meanwhile the program's calls towards the
// server fail at once instead of waiting again.
#pragma once

namespace pulse {

// Starts the watch unless one runs already.
void WatchStall();

} // namespace pulse
