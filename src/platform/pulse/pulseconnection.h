// One connection to the sound server on a Loop of its own.
#pragma once

#include "platform/pulse/pulseloop.h"
#include "platform/pulse/pulsesources.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

#include <functional>

namespace pulse {

class Connection
{
  public:
    // Starts connecting to the default server; never starts a server. While the server is known
    // not to answer, no connection is made (it would only wait in the server's queue), and the
    // connection has ended at once; unless it is the one probe that finds the stall's end.
    enum class Purpose { Use, StallProbe };
    explicit Connection(Purpose purpose = Purpose::Use);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    pa_context *context() const { return context_; }
    Loop &loop() { return loop_; }
    bool ready() const;
    bool ended() const;

    // Waits up to `ms` for the server to answer; true when the connection is ready. While the
    // server is known not to answer, false at once; a wait that runs out makes it known.
    bool await(int ms);
    // Waits up to `ms` for an operation to finish (and releases it); true when it did. A wait
    // that runs out makes the server's stall known.
    bool await(pa_operation *operation, int ms);

    // Called when the connection fails or the server ends it.
    std::function<void()> onEnded;
    // Called when the server has answered and the connection is ready.
    std::function<void()> onReady;

  private:
    static void stateChanged(pa_context *context, void *self);

    Loop loop_;
    pa_context *context_;
};

SourceInfo InfoOf(const pa_source_info &source);

} // namespace pulse
