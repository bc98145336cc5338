#pragma once

#include <QObject>

class QDBusServiceWatcher;

/**
 * Whether the desktop has a tray for the icon, and when that may have
 * changed. On Linux a tray is either a StatusNotifier host on the session bus
 * (GNOME's AppIndicator extension, KDE) or an XEmbed tray of the X server.
 * Qt decides once per process whether it uses the StatusNotifier one: the
 * first time it is asked. So Qt is asked only once a host is there (or an
 * XEmbed tray, which Qt finds anew each time); until then the answer is no,
 * and a host that comes later still gets the icon. The host's coming and
 * going is watched on the bus (Changed); the bus is first used when the
 * tray is first looked for, after the window has been painted.
 */
class TrayWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayWatch(QObject* parent = nullptr);

    /** Whether an icon added now would be shown. */
    bool Available();

    /** A StatusNotifier host on the session bus, as last learnt (Linux; false elsewhere). */
    bool HostRegistered();

Q_SIGNALS:
    /** A StatusNotifier watcher or host came or went: Available may answer otherwise now. */
    void Changed();

private Q_SLOTS:
    void forget(); // what was learnt of the host; tells Changed

private:

    bool m_bus = false;          // a session bus to watch
    int m_hostRegistered = -1;   // -1: not known yet
    QDBusServiceWatcher* m_watcher = nullptr;
};
