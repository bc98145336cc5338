#pragma once

class QObject;

/**
 * For start-up benchmarks: when the environment variable
 * SONGHOUND_EXIT_AFTER_SHOWN is 1, the process ends (exit code 0, nothing
 * saved, no shut-down) on the event loop's next turn after the first paint of
 * window or one of its children, that is once the window is shown, mapped and
 * its first picture handed to the window system. Does nothing otherwise.
 */
void ExitAfterFirstPaintIfAsked(QObject* window);
