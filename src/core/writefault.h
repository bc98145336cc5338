#pragma once

// For tests only: makes writes through WriteFileAtomically fail on purpose, so
// that tests can show a failed write leaves the old file whole and reaches the
// user. The program itself never arms a fault; unarmed, the writes go straight
// to the temporary file.

#include <QtGlobal>

enum class WriteFaultKind {
    None,
    WriteError,  // a write fails with EIO once afterBytes bytes have gone into the temporary file
    DiskFull,    // the same with ENOSPC ("No space left on device")
    Interrupted, // all is written, then the temporary file is dropped before the rename (as if killed)
};

struct WriteFault {
    WriteFaultKind kind = WriteFaultKind::None;
    /** Which WriteFileAtomically call, counted from the arming, fails (1: the next). */
    int atCall = 1;
    /** WriteError and DiskFull: bytes accepted before the failure. */
    qint64 afterBytes = 0;
};

/** Arms fault for the coming writes (kind None disarms); it fires once. Resets the call count. */
void SetWriteFaultForTests(const WriteFault& fault);

/** WriteFileAtomically calls since the last SetWriteFaultForTests. */
int WriteCallsForTests();
