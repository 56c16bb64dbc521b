// Whether the sound server is known not to answer. A server that stops (SIGSTOP, a debugger,
// a hang) still takes connections, and every client call then waits for its answer: ALSA's
// plugin for the server without any limit. Each wait that runs out and is still pending marks
// the stall until it ends, so that later calls towards the server fail at once instead of
// waiting again.
#pragma once

namespace serverstall {

// How long the program waits for the sound server, in milliseconds.
constexpr int AnswerMs = 1000;

// The reason given for a call that found the server stalled.
constexpr const char *NoAnswer = "the sound server does not answer";

// A wait has run out while its call is still pending; End when that call is over. Any thread.
void Begin();
void End();
bool Known();

} // namespace serverstall
