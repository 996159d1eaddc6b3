#pragma once

namespace quoralt {

// The list capture's way of keeping the window alive between its steps: everything the
// main loop has pending (input, painting, timers, browser events) is handled.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Handles every pending event and returns as soon as none is left.
    virtual void ProcessPending() = 0;
};

// The default GLib main context.
class GlibMessagePump : public MessagePump {
public:
    void ProcessPending() override;
};

}  // namespace quoralt
