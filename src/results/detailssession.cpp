/*
 * Reads song details one path at a time, testing for a cancel before each and reporting around
 * each read.
 */
#include "results/detailssession.h"

#include "core/cancelflag.h"

DetailsOutcome RunDetailsSession(const QStringList& paths, DetailsObserver& observer,
                                 const CancelFlag& cancel)
{
    DetailsOutcome outcome;
    const int n = static_cast<int>(paths.size());
    outcome.rows.reserve(n);
    for (int row = 0; row < n; ++row) {
        if (cancel.IsCancelled()) {
            outcome.stopped = true;
            break;
        }
        // With three rows, row 0 reports 2 remaining and row 2 reports 0.
        observer.Reading(row, n - row - 1);
        outcome.rows.append(SongDetails(paths.at(row)));
        observer.Read(row, outcome.rows.last());
    }
    return outcome;
}
