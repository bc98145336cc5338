/*
 * Finds out whether a tray can take the icon without asking Qt too early. Available looks for a
 * StatusNotifier host through HostRegistered and, where built with xcb, for an XEmbed tray, and
 * asks Qt once one is there; with no session bus it asks Qt directly. The host's answer is kept in
 * m_hostRegistered until a bus signal runs forget, which also emits Changed so that listeners can
 * ask again.
 */
#include "ui/traywatch.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#ifdef SH_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#endif

#ifdef SH_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef SH_HAVE_QTDBUS
const QString kWatcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString kWatcherPath = u"/StatusNotifierWatcher"_s;
constexpr int kAskMs = 1000;
#endif

#ifdef SH_HAVE_XCB
/** The X screen the program is on ("host:0.1" is screen 1). */
int xScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    // Starting at the colon skips dots in a host name: in "pc.lan:0.1" the dot at index 8 is found
    // and gives 1; ":0" has none and gives 0.
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

/** True when an XEmbed tray owns the X screen's tray selection. */
bool xembedTrayPresent()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(xScreenNumber());
    // The 1 asks for an existing atom only; a name the server does not know comes back as
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // xcb allocates each reply for the caller, who has to free it.
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool present = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return present;
}
#endif

} // namespace

TrayWatch::TrayWatch(QObject* parent) : QObject(parent)
{
#ifdef SH_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_bus = bus.isConnected();
    if (!m_bus)
        return;
    m_watcher = new QDBusServiceWatcher(kWatcherService, bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatch::forget);
    // The watcher reports its service coming and going; these two signals tell of hosts changing
    // while the service stays.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(signal), this,
                    SLOT(forget()));
#endif
}

void TrayWatch::forget()
{
    // Cleared before the signal, so a listener calling Available from it does not get the old
    // answer.
    m_hostRegistered = -1;
    Q_EMIT Changed();
}

bool TrayWatch::HostRegistered()
{
#ifdef SH_HAVE_QTDBUS
    if (!m_bus)
        return false;
    if (m_hostRegistered < 0) {
        QDBusMessage ask = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        ask << kWatcherService << u"IsStatusNotifierHostRegistered"_s;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, kAskMs);
        // An error, a timeout or an empty reply is stored as 0 and stays until forget runs.
        m_hostRegistered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                           && qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
    }
    return m_hostRegistered == 1;
#else
    return false;
#endif
}

bool TrayWatch::Available()
{
    if (!m_bus)
        return QSystemTrayIcon::isSystemTrayAvailable();
    if (HostRegistered())
        return QSystemTrayIcon::isSystemTrayAvailable();
    if (QGuiApplication::platformName() == u"xcb"_s) {
#ifdef SH_HAVE_XCB
        // The order of the two tests matters: Qt is not asked while the X server has no tray.
        return xembedTrayPresent() && QSystemTrayIcon::isSystemTrayAvailable();
#else
        return QSystemTrayIcon::isSystemTrayAvailable(); // an XEmbed tray, looked for by Qt
#endif
    }
    return false; // Qt is not asked yet: it would decide for good that there is no host
}
