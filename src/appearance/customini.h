#pragma once

#include <QString>

struct AppState;

/**
 * Creates Custom.ini in the data folder with the default custom scheme (21
 * lines, section "Settings"), replacing any file of that name atomically.
 * False with a reason when it could not be written.
 */
bool WriteDefaultCustomIni(const AppState& state, QString* error = nullptr);
