#pragma once

// Waiting for the window manager, by events rather than by time. A window
// manager handles a program's maps, moves and resizes in its own time, and
// until it has, Qt reports the geometry the program asked for (or, while an
// older configure notify is still on its way, the one before). A round trip
// through the window manager settles that: a _NET_REQUEST_FRAME_EXTENTS for a
// window it does not manage is answered by setting _NET_FRAME_EXTENTS on that
// window, and it answers in order, after every request sent before it; the
// notify of that answer reaches this program after everything the window
// manager did before it (its configure notifies and frame extents included).

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

class WindowManagerSync : public QAbstractNativeEventFilter {
public:
    WindowManagerSync()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        m_request = atom("_NET_REQUEST_FRAME_EXTENTS");
        m_extents = atom("_NET_FRAME_EXTENTS");
        m_state = atom("WM_STATE");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Never shown, so never managed: the window manager only estimates its frame.
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_flush(m_connection);
        qApp->installNativeEventFilter(this);
    }
    ~WindowManagerSync() override
    {
        if (!m_connection)
            return;
        qApp->removeNativeEventFilter(this);
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    WindowManagerSync(const WindowManagerSync&) = delete;
    WindowManagerSync& operator=(const WindowManagerSync&) = delete;

    /**
     * One round trip: true once the window manager has handled every request
     * made before it and this program has taken in what it did, false when
     * it does not answer within timeoutMs.
     */
    bool RoundTrip(int timeoutMs)
    {
        if (!m_connection)
            return false;
        const int before = m_answers;
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = m_window;
        ask.type = m_request;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(m_connection);
        if (!QTest::qWaitFor([&] { return m_answers > before; }, timeoutMs))
            return false;
        // The geometry changes Qt queued while reading the events before the answer.
        QCoreApplication::processEvents();
        return true;
    }

    /**
     * Round trips until one leaves the place and size of every shown window
     * as they were (the program's own answers to the window manager, such
     * as a resize snapping to another window, handled too); false when they
     * do not settle within timeoutMs.
     */
    bool Settle(int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QList<QRect> before = shownGeometries();
            if (!RoundTrip(int(timeoutMs - clock.elapsed())))
                return false;
            if (shownGeometries() == before)
                return true;
        }
        return false;
    }

    /**
     * The frame the window manager has given window: its client area (as Qt
     * has it) with the window's _NET_FRAME_EXTENTS around it, in Qt's
     * coordinates; empty while the window manager does not frame it (not
     * shown, or not managed yet). Read from the window manager rather than
     * taken from QWidget::frameGeometry(), which keeps the frame margins
     * Qt read once, even margins of none read before the window was framed.
     */
    QRect Frame(const QWidget* window)
    {
        if (!m_connection || !window->isVisible() || !managed(window->winId()))
            return {};
        const QList<quint32> extents = cardinals(window->winId(), m_extents, 4);
        if (extents.size() != 4 || extents[2] == 0)
            return {};
        // left, right, top, bottom, in the X server's pixels
        const qreal ratio = window->devicePixelRatioF();
        const auto logical = [ratio](quint32 pixels) { return qRound(pixels / ratio); };
        return window->geometry().marginsAdded(QMargins(logical(extents[0]), logical(extents[2]),
                                                        logical(extents[1]), logical(extents[3])));
    }

    /** Whether the window manager allows action (e.g. "_NET_WM_ACTION_CLOSE") on window. */
    bool Allows(const QWidget* window, const char* action)
    {
        if (!m_connection)
            return false;
        return cardinals(window->winId(), atom("_NET_WM_ALLOWED_ACTIONS"), 64)
            .contains(atom(action));
    }

    /**
     * What window asks of the window manager for its size and its title bar's
     * buttons, as the window manager reads it: whether its least and largest
     * sizes (WM_NORMAL_HINTS) are one, and whether its _MOTIF_WM_HINTS leave
     * out the maximise function and the maximise button.
     */
    bool AsksFixedSize(const QWidget* window)
    {
        // flags, x, y, width, height, min width, min height, max width, max height, ...
        const QList<quint32> hints = cardinals(window->winId(), XCB_ATOM_WM_NORMAL_HINTS, 18);
        constexpr quint32 kMinSize = 1 << 4;
        constexpr quint32 kMaxSize = 1 << 5;
        return hints.size() >= 9 && (hints[0] & kMinSize) && (hints[0] & kMaxSize)
               && hints[5] == hints[7] && hints[6] == hints[8];
    }
    bool AsksNoMaximise(const QWidget* window)
    {
        // flags, functions, decorations, input mode, status
        const QList<quint32> motif = cardinals(window->winId(), atom("_MOTIF_WM_HINTS"), 5);
        constexpr quint32 kFunctions = 1 << 0;
        constexpr quint32 kDecorations = 1 << 1;
        constexpr quint32 kAll = 1 << 0;
        constexpr quint32 kMaximiseFunction = 1 << 4;
        constexpr quint32 kMaximiseButton = 1 << 6;
        return motif.size() >= 3 && (motif[0] & kFunctions) && (motif[0] & kDecorations)
               && !(motif[1] & (kAll | kMaximiseFunction)) && !(motif[2] & (kAll | kMaximiseButton));
    }

    /**
     * Asks the window manager to maximise window, as its title bar's maximise
     * button does (a _NET_WM_STATE request); a round trip shows what it did.
     */
    void AskMaximised(const QWidget* window)
    {
        if (!m_connection)
            return;
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = xcb_window_t(window->winId());
        ask.type = atom("_NET_WM_STATE");
        ask.data.data32[0] = 1; // add
        ask.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        ask.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        ask.data.data32[3] = 1; // from an application
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(m_connection);
    }

    /**
     * The buttons the window manager drew on window's title bar (its square
     * windows above the client area that are shown), left to right, in the
     * X server's pixels on the screen: openbox's layout ends in minimise,
     * maximise, close.
     */
    QList<QRect> TitleButtons(const QWidget* window)
    {
        QList<QRect> buttons;
        if (!m_connection)
            return buttons;
        // The frame: the client's ancestor that is a child of the root window.
        xcb_window_t frame = xcb_window_t(window->winId());
        for (;;) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, frame), nullptr);
            if (!tree)
                return buttons;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == m_root || parent == XCB_WINDOW_NONE)
                break;
            frame = parent;
        }
        const QRect client = screenRect(xcb_window_t(window->winId()));
        QList<xcb_window_t> pending{frame};
        while (!pending.isEmpty()) {
            const xcb_window_t w = pending.takeFirst();
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr);
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                pending << children[i];
            std::free(tree);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            const QRect r = screenRect(w);
            if (shown && r.width() == r.height() && r.width() >= 6 && r.bottom() < client.top())
                buttons << r;
        }
        std::sort(buttons.begin(), buttons.end(),
                  [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        return buttons;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == m_window && notify->atom == m_extents
                && notify->state == XCB_PROPERTY_NEW_VALUE)
                ++m_answers;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        xcb_atom_t found = XCB_ATOM_NONE;
        if (reply)
            found = reply->atom;
        std::free(reply);
        return found;
    }

    /** Up to count 32-bit values of property on window (of any type); none when it has none. */
    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property, uint32_t count)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, count);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            const int n = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < n; ++i)
                values.append(data[i]);
        }
        std::free(reply);
        return values;
    }

    /** Where window stands on the screen, in the X server's pixels. */
    QRect screenRect(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect r;
        if (geometry && at)
            r = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(at);
        return r;
    }

    /** True while the window manager manages window as a normal (not iconic) window. */
    bool managed(xcb_window_t window)
    {
        const QList<quint32> state = cardinals(window, m_state, 1);
        return !state.isEmpty() && state[0] == kNormalState;
    }

    static QList<QRect> shownGeometries()
    {
        QList<QRect> rects;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                rects << w->geometry();
        }
        return rects;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_request = XCB_ATOM_NONE;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    /** WM_STATE's NormalState (ICCCM 4.1.3.1). */
    static constexpr quint32 kNormalState = 1;
    int m_answers = 0;
};
