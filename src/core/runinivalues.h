#pragma once

#include <QString>

struct AppState;

/**
 * Settings the user changed that could not be written to their file (a
 * read-only data folder, a full disk) still hold until the program closes:
 * the writer keeps them in AppState and the reader of this run gives them back.
 */

/** Value of key as it holds for this run: a value that could not be written, else the file's. */
QString ReadIniValueForRun(const AppState& state, const QString& file, const QString& section,
                           const QString& key);

/**
 * WriteIniValue, and when the write fails the value is kept for this run
 * (a later successful write forgets it). False when the file was not written.
 */
bool WriteIniValueForRun(AppState& state, const QString& file, const QString& section,
                         const QString& key, const QString& value);
