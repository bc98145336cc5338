/*
 * Turns a termination signal into an ordinary call on the event loop: the handler writes one byte
 * into a socket pair, and a notifier on the other end reads it and runs shutDown there.
 */
#include "app/termination.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe calls may run in a handler; write is one.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace

void OnTerminationRequest(QObject* owner, std::function<void()> shutDown)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [notifier, shutDown = std::move(shutDown)] {
                         char byte = 0;
                         [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
                         // Later signals still write their byte, but nothing reads it, so shutDown
                         // runs at most once.
                         notifier->setEnabled(false);
                         shutDown();
                     });
    // The handlers go in last, once the pair and its reader exist.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}
#else
void OnTerminationRequest(QObject*, std::function<void()>)
{
    // Windows ends the session through the application's own quit; see main().
}
#endif
