#pragma once

#include <atomic>

/**
 * The stop request of one long run (a search, a list, the details of many
 * rows). Any thread may set it; the run tests it between steps and ends at
 * the next one. A run is handed a token that is clear.
 */
class CancelToken {
public:
    void Cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled{false};
};
