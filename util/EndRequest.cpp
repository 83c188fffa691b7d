/*
 * One process-wide atomic flag with relaxed ordering: it orders no other memory around it.
 */
#include "EndRequest.h"

#include <atomic>

namespace {
std::atomic<bool> endRaised{false};
}

void EndRequest::raise() { endRaised.store(true, std::memory_order_relaxed); }
bool EndRequest::raised() { return endRaised.load(std::memory_order_relaxed); }
void EndRequest::reset() { endRaised.store(false, std::memory_order_relaxed); }
