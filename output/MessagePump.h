#pragma once

#include <cstdint>

namespace quoralt {

// The list capture's way of keeping the window alive while it waits: everything the
// main loop has pending (input, painting, timers, browser events) is handled in between.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Handles every pending event and returns as soon as none is left.
    virtual void ProcessPending() = 0;
    virtual void SleepMilliseconds(int milliseconds) = 0;
    // A clock that only goes forward, for time limits.
    virtual std::int64_t MonotonicMilliseconds() const = 0;
};

// The default GLib main context, g_usleep and g_get_monotonic_time.
class GlibMessagePump : public MessagePump {
public:
    void ProcessPending() override;
    void SleepMilliseconds(int milliseconds) override;
    std::int64_t MonotonicMilliseconds() const override;
};

}  // namespace quoralt
