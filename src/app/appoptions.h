#pragma once

#include <optional>

/**
 * The desktop program's "--help" and "--version": when the arguments ask for
 * one, prints its answer on the standard output and gives the exit code (0).
 * Runs before anything opens a display or looks for a running copy, so it
 * answers on a terminal without a desktop and never shows a running window.
 * Gives nothing when neither is asked; the arguments are then Qt's.
 */
std::optional<int> AnswerStandardOptions(int argc, const char* const argv[]);
