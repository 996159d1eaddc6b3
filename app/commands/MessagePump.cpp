#include "app/commands/MessagePump.h"

#include <glib.h>

namespace quoralt {

void GlibMessagePump::ProcessPending() {
    // A source that is always ready (an idle handler that keeps itself) must not keep
    // us here for ever, so the number of rounds is bounded.
    for (int round = 0; round < 10000 && g_main_context_pending(nullptr); ++round) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

}  // namespace quoralt
