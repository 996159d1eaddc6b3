/*
 * Hands out the watching script's text and defines its event's name.
 */
#include "capture/ScrollWatch.h"

#include "capture/ScrollWatchSource.h"

namespace quoralt {

const char* ScrollWatchScript() { return ScrollWatchSource; }

const char ScrollWatchedEvent[] = "quoralt-scroll-watched";

}  // namespace quoralt
