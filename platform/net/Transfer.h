#pragma once
// Inside the HTTP client: the blocking transfer with its cancel flag and progress counters,
// and the wait of the interface thread around it (InteractiveWait.cpp).
#include "platform/net/HttpClient.h"

#include <atomic>

namespace platform::net::detail {

struct TransferControl {
    std::atomic<bool> cancel{false};
    std::atomic<qint64> sent{0};
    std::atomic<qint64> toSend{0};
    std::atomic<qint64> received{0};
    std::atomic<qint64> toReceive{0};
};

// The whole exchange (redirects included) on the calling thread; control may be null.
HttpReply sendBlocking(const HttpRequest& request, TransferControl* control);

// True on the thread of a QApplication when no interactive call is waiting there already.
bool shouldWaitInteractively();
// Runs sendBlocking on a worker thread while the interface thread keeps its windows
// painting, shows the progress window and offers the cancel.
HttpReply sendInteractively(const HttpRequest& request);

} // namespace platform::net::detail
