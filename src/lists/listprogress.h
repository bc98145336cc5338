#pragma once

class QString;

/**
 * What a song-list run shows while it works, on the thread it runs on. The
 * Make List dialog passes the steps on to the progress window; the command
 * line uses this class as it is (every step does nothing).
 */
class ListProgress {
public:
    virtual ~ListProgress() = default;
    /** The run is accepted: the dialog hides itself and an open Results window is unloaded. */
    virtual void Starting() {}
    /** The walk begins: the search controls are hidden, the progress window shows caption. */
    virtual void Begin(const QString& /*caption*/) {}
    /** The progress window's first line becomes caption, repainted at once. */
    virtual void SetCaption(const QString& /*caption*/) {}
    /** After every directory entry and every entry written. */
    virtual void Pump() {}
    /** Between the phases of a run (walk, sort, write). */
    virtual void PumpNow() {}
    /** A folder list element is neither a folder nor a drive (trimmed text); the walk goes on. */
    virtual void FolderMissing(const QString& /*folder*/) {}
    /** The progress window closes. */
    virtual void End() {}
};
