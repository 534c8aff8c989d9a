#include "platform/x11/trayiconcover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

#if ZIB_HAVE_XCB
#include "xcbutil/xcb.h"
#endif

namespace zib::platform {

namespace {

constexpr int kSettleMs = 500;
// A tray docks, places and maps an icon some time after it is shown; its place is checked then.
constexpr int kCheckAfterMs[] = {300, 1500};

#if ZIB_HAVE_XCB
// True when one mapped window stacked above the icon's top-level window covers all of it.
bool coveredWhole(xcb_connection_t *connection, xcb_window_t icon) {
    using xcbutil::own;
    const auto geometry =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, icon), nullptr));
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    const int width = geometry->width, height = geometry->height;
    const auto origin = own(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, icon, root, 0, 0), nullptr));
    if (!origin)
        return false;
    const int left = origin->dst_x, top = origin->dst_y;
    // The icon's top-level window: the child of the root that holds it.
    xcb_window_t topLevel = icon;
    for (;;) {
        const auto tree =
            own(xcb_query_tree_reply(connection, xcb_query_tree(connection, topLevel), nullptr));
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        topLevel = parent;
    }
    const auto tree =
        own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    bool covered = false;
    bool above = false; // children come bottom first
    for (int i = 0; i < count && !covered; ++i) {
        if (children[i] == topLevel) {
            above = true;
            continue;
        }
        if (!above)
            continue;
        const auto attributes = own(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                           attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        if (!shown)
            continue;
        const auto over = own(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        if (!over)
            continue;
        const int border = over->border_width;
        covered = over->x <= left && over->y <= top &&
                  over->x + over->width + 2 * border >= left + width &&
                  over->y + over->height + 2 * border >= top + height;
    }
    return covered;
}
#endif

} // namespace

TrayIconCover::TrayIconCover(QObject *parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { settle(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

TrayIconCover::~TrayIconCover() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void TrayIconCover::watchShownIcons() {
#if ZIB_HAVE_XCB
    // The offscreen platform answers for X11 too, with no connection.
    auto *x11 = qApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // A new icon window has not been seen covered yet.
    m_windows.clear();
    m_seenCovered = false;
    settle();
    // Qt's X11 tray icon is a top-level widget of its own, not public API: found by its class.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("QSystemTrayIconSys") || !widget->isVisible())
            continue;
        const auto window = xcb_window_t(widget->winId());
        const auto attributes = xcbutil::own(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        if (!attributes)
            continue;
        // Qt's own events stay selected beside the one asked for here.
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        m_windows.push_back(window);
    }
    xcb_flush(connection);
    // The tray may have mapped the icon before the events were asked for, and X sends no
    // visibility event for a state that does not change: the place is looked at as well.
    for (const int after : kCheckAfterMs)
        QTimer::singleShot(after, this, [this, windows = m_windows, connection] {
            if (windows != m_windows)
                return; // another icon window since
            bool covered = !windows.empty();
            for (const xcb_window_t window : windows)
                covered = covered && coveredWhole(connection, window);
            m_seenCovered = covered;
            m_settle.start();
        });
#endif
}

bool TrayIconCover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
#if ZIB_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || m_windows.empty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *visibility = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    if (std::find(m_windows.begin(), m_windows.end(), visibility->window) == m_windows.end())
        return false;
    m_seenCovered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    m_settle.start();
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

void TrayIconCover::settle() {
    m_settle.stop();
    if (m_seenCovered == m_covered)
        return;
    m_covered = m_seenCovered;
    emit coveredChanged();
}

} // namespace zib::platform
