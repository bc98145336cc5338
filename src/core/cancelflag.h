#pragma once

#include <atomic>

/**
 * The stop request of one long run (a search, a list, the details of many
 * rows), and the only one: Stop, closing a window and shut-down set it. Any
 * thread may set it; the run tests it between steps and ends at the next
 * one. Each run is handed a flag of its own that is clear, so a stop never
 * outlives its run.
 */
class CancelFlag {
public:
    void Cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled{false};
};
