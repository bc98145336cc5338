#pragma once

#include <functional>

class QObject;

/**
 * Calls shutDown on the event loop when the system asks the program to end
 * (SIGTERM, SIGHUP, SIGINT on Unix: logging off, a task manager, Ctrl+C).
 */
void OnTerminationRequest(QObject* owner, std::function<void()> shutDown);
