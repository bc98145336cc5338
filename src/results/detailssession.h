#pragma once

#include "results/songdetails.h"

#include <QList>
#include <QStringList>

class CancelFlag;

/**
 * What reading the details of many rows reports, on the thread it runs on.
 * Every step does nothing unless overridden.
 */
class DetailsObserver {
public:
    virtual ~DetailsObserver() = default;
    /** Row (0-based) is read next; remaining is how many rows follow it. */
    virtual void Reading(int /*row*/, int /*remaining*/) {}
    /** The cells of row, read. */
    virtual void Read(int /*row*/, const SongDetailTexts& /*texts*/) {}
};

/** What one details run read. */
struct DetailsOutcome {
    /** The cells of the first rows, in row order: all of them unless stopped. */
    QList<SongDetailTexts> rows;
    bool stopped = false;
};

/**
 * The Length, Size and Genre cells of every path in order (SongDetails),
 * without windows and safe to run off the GUI thread. cancel is tested before
 * each row; once set, the run ends with the rows read so far.
 */
DetailsOutcome RunDetailsSession(const QStringList& paths, DetailsObserver& observer,
                                 const CancelFlag& cancel);
