// The real zib on a table of desktops built from Debian packages, each driven from outside
// as a person would: the icon in that desktop's own tray (XEmbed or StatusNotifier), the menu
// the tray draws, or the desktop's way back where there is no tray; the window on top, a
// drag, and the last copy read by another program after the goodbye box and after TERM.

#include "copied_picture.h"
#include "maprecorder.h"
#include "waylanddesktop.h"
#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace zib::e2e {
namespace {

// Mutter is GNOME's on X11, Marco MATE's; MutterWayland and KwinWayland are the compositors
// themselves, headless, managing zib's window under their XWayland.
enum class WindowManager {
    None,
    Openbox,
    Xfwm4,
    Icewm,
    Fluxbox,
    Sway,
    Mutter,
    KwinX11,
    Marco,
    MutterWayland,
    KwinWayland
};
// LxpanelBottom lies over the window manager's own bar and the tray in it.
enum class Tray {
    None,
    Trayer,
    Tint2,
    XfcePanel,
    LxqtPanel,
    Lxpanel,
    LxpanelBottom,
    MatePanel,
    Plasmashell
};

struct DesktopRow {
    const char *name;
    WindowManager wm;
    bool wmTray; // the window manager's own notification area (icewm's taskbar, fluxbox's)
    Tray tray;   // a panel's beside it
    bool clipboardManager; // xfsettingsd owns CLIPBOARD_MANAGER
};

void PrintTo(const DesktopRow &row, std::ostream *os) {
    *os << row.name;
}

const DesktopRow kDesktops[] = {
    {"OpenboxTrayer", WindowManager::Openbox, false, Tray::Trayer, false},
    {"Xfce", WindowManager::Xfwm4, false, Tray::XfcePanel, true},
    {"OpenboxLxqtPanel", WindowManager::Openbox, false, Tray::LxqtPanel, false},
    {"IcewmTint2", WindowManager::Icewm, false, Tray::Tint2, false},
    {"Icewm", WindowManager::Icewm, true, Tray::None, false},
    {"IcewmTaskbarAndTint2", WindowManager::Icewm, true, Tray::Tint2, false},
    {"Fluxbox", WindowManager::Fluxbox, true, Tray::None, false},
    {"FluxboxLxpanel", WindowManager::Fluxbox, true, Tray::Lxpanel, false},
    {"FluxboxUnderLxpanel", WindowManager::Fluxbox, true, Tray::LxpanelBottom, false},
    {"SwayXwayland", WindowManager::Sway, false, Tray::None, false},
    {"GnomeX11", WindowManager::Mutter, false, Tray::None, false},
    {"KwinX11", WindowManager::KwinX11, false, Tray::None, false},
    {"Mate", WindowManager::Marco, false, Tray::MatePanel, false},
    {"MutterXwayland", WindowManager::MutterWayland, false, Tray::None, false},
    {"KwinXwayland", WindowManager::KwinWayland, false, Tray::None, false},
    {"Nothing", WindowManager::None, false, Tray::None, false},
};

bool statusNotifier(Tray tray) {
    return tray == Tray::XfcePanel || tray == Tray::LxqtPanel || tray == Tray::MatePanel ||
           tray == Tray::Plasmashell;
}

bool anyTray(const DesktopRow &row) {
    return row.wmTray || row.tray != Tray::None;
}

// A panel over the window manager's bar: the bar's tray keeps the selection, so the panel
// has none, and the icon docks where it cannot be seen or clicked.
bool trayCovered(const DesktopRow &row) {
    return row.wmTray && row.tray == Tray::LxpanelBottom;
}

// Client points: the strip's glyphs, bare strip, palette cells.
constexpr QPoint kMinimiseGlyph(303, 10);
constexpr QPoint kCloseGlyph(340, 10);
constexpr QPoint kStrip(200, 12);
QPoint paletteCell(int n) {
    return QPoint(7 + 5 + 25 * (n % 13) + 9, 122 + 5 + 25 * (n / 13) + 9);
}
const QString kFirstCode = QStringLiteral("(A)");
const QString kGoodbyeTitle = QStringLiteral(" Dr. Vorlund's ZIB");
const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");

void writeFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

const char kXfcePanel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

const char kLxqtPanel[] = R"([General]
__userfile__=true
panels=panel1

[panel1]
plugins=statusnotifier
position=Top
desktop=0

[statusnotifier]
alignment=Left
type=statusnotifier
)";

// A panel with its notification area alone, at the edge the row asks for.
const char kLxpanel[] = R"(Global {
  edge=%1
  align=left
  widthtype=percent
  width=100
  height=26
}
Plugin {
  type=tray
}
)";

// A top panel with the notification area alone.
const char kMatePanel[] = R"([Toplevel top]
expand=true
orientation=top
size=24

[Object notification-area]
object-type=applet
applet-iid=NotificationAreaAppletFactory::NotificationArea
toplevel-id=top
position=0
locked=true
)";

const char kTint2[] = R"(panel_items = S
panel_position = top right horizontal
panel_size = 100 24
systray_icon_size = 22
)";

// The colour most pixels of the image have.
QRgb background(const QImage &image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int n = -1;
    for (const auto &[colour, count] : counts)
        if (count > n)
            most = colour, n = count;
    return most;
}

// Runs of rows holding text: pixels far from the ground, inside a 3-pixel margin for frames.
std::vector<std::pair<int, int>> textLines(const QImage &image) {
    const QRgb ground = background(image);
    const auto ink = [&](QRgb p) {
        return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                   std::abs(qBlue(p) - qBlue(ground)) >
               150;
    };
    std::vector<std::pair<int, int>> lines;
    for (int y = 3; y < image.height() - 3; ++y) {
        bool any = false;
        for (int x = 3; x < image.width() - 3 && !any; ++x)
            any = ink(image.pixel(x, y));
        if (!any)
            continue;
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.emplace_back(y, y);
    }
    return lines;
}

// The bounding box of the pixels that differ inside area, empty when none do.
QRect changedArea(const QImage &before, const QImage &now, const QRect &area) {
    QRect changed;
    const QRect inside = area & before.rect() & now.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (before.pixel(x, y) != now.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

class Desktops : public ::testing::TestWithParam<DesktopRow> {
protected:
    void SetUp() override {
        const DesktopRow &row = GetParam();
        SessionOptions options;
        options.windowManager = row.wm == WindowManager::Openbox;
        options.tray = row.tray == Tray::Trayer;
        // GNOME's, KDE's and MATE's window managers keep their settings through the bus.
        const bool desktopWm = row.wm == WindowManager::Mutter ||
                               row.wm == WindowManager::KwinX11 || row.wm == WindowManager::Marco;
        options.sessionBus = statusNotifier(row.tray) || row.tray == Tray::Lxpanel ||
                             row.tray == Tray::LxpanelBottom || row.clipboardManager || desktopWm;
        options.sway = row.wm == WindowManager::Sway;
        if (row.wm == WindowManager::MutterWayland)
            options.desktopCompositor = DesktopCompositor::Mutter;
        if (row.wm == WindowManager::KwinWayland)
            options.desktopCompositor = DesktopCompositor::Kwin;
        if (row.tray == Tray::Tint2)
            options.trayClass = QStringLiteral("tint2");
        try {
            x = std::make_unique<XSession>(options);
        } catch (const std::exception &e) {
            if (!onWayland())
                throw;
            // Headless sway needs what some machines lack (a user to run as, shared memory),
            // and mutter and kwin_wayland a mount namespace.
            const std::string reason =
                std::string(GetParam().name) + " cannot run here: " + e.what();
            std::cout << reason << '\n';
            GTEST_SKIP() << reason;
        }
        home = QDir(x->directory()).filePath(QStringLiteral("home"));
        startWindowManager(row.wm);
        startTray(row.tray);
        if (row.clipboardManager) {
            x->startDesktopProgram(QStringLiteral("xfsettingsd"),
                                   {QStringLiteral("xfsettingsd"),
                                    QStringLiteral("--disable-wm-check"),
                                    QStringLiteral("--sm-client-disable")},
                                   {QStringLiteral("NO_AT_BRIDGE=1")});
            ASSERT_TRUE(waitFor(
                [&] { return x->selectionOwner(QStringLiteral("CLIPBOARD_MANAGER")) != 0; }, 20s))
                << "xfsettingsd did not take CLIPBOARD_MANAGER";
        }
    }

    void TearDown() override { endSession(x.get(), HasFailure()); }

    bool onWayland() const {
        const WindowManager wm = GetParam().wm;
        return wm == WindowManager::Sway || wm == WindowManager::MutterWayland ||
               wm == WindowManager::KwinWayland;
    }

    void startWindowManager(WindowManager wm) {
        if (wm == WindowManager::Xfwm4)
            x->startWindowManager(QStringLiteral("xfwm4"),
                                  {QStringLiteral("xfwm4"), QStringLiteral("--compositor=off")});
        if (wm == WindowManager::Mutter)
            x->startWindowManager(
                QStringLiteral("mutter"),
                {QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--replace")});
        if (wm == WindowManager::KwinX11)
            x->startWindowManager(QStringLiteral("kwin_x11"),
                                  {QStringLiteral("kwin_x11"), QStringLiteral("--replace")});
        if (wm == WindowManager::Marco)
            x->startWindowManager(QStringLiteral("marco"),
                                  {QStringLiteral("marco"), QStringLiteral("--replace")});
        if (wm == WindowManager::Icewm) {
            // IceWM's own taskbar holds a tray, off where the row's tray is tint2's alone.
            if (!GetParam().wmTray)
                writeFile(home + QStringLiteral("/.icewm/preferences"),
                          QStringLiteral("ShowTaskBar=0\n"));
            x->startWindowManager(QStringLiteral("icewm"), {QStringLiteral("icewm")});
        }
        if (wm == WindowManager::Fluxbox) {
            // No wallpaper: its setter would pop up a message where it cannot draw one.
            writeFile(home + QStringLiteral("/.fluxbox/overlay"),
                      QStringLiteral("background: none\n"));
            x->startWindowManager(QStringLiteral("fluxbox"), {QStringLiteral("fluxbox")});
        }
        if (GetParam().wmTray) {
            ASSERT_TRUE(waitFor(
                [&] { return x->selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) != 0; }, 20s))
                << "the window manager's tray did not take _NET_SYSTEM_TRAY_S0";
        }
    }

    // Waits for a panel's window of that class to show.
    void waitForPanel(const QString &panel) {
        ASSERT_TRUE(waitFor(
            [&] {
                return !x->searchWindows({QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--class"),
                                          QLatin1Char('^') + panel + QLatin1Char('$')})
                            .empty();
            },
            20s))
            << panel.toStdString() << " shows no panel";
    }

    void startTray(Tray tray) {
        if (tray == Tray::Tint2) {
            const QString rc = home + QStringLiteral("/tint2rc");
            writeFile(rc, QString::fromLatin1(kTint2));
            x->startTray(QStringLiteral("tint2"),
                         {QStringLiteral("tint2"), QStringLiteral("-c"), rc});
            waitForPanel(QStringLiteral("tint2"));
        }
        if (tray == Tray::Lxpanel || tray == Tray::LxpanelBottom) {
            writeFile(home + QStringLiteral("/.config/lxpanel/default/panels/panel"),
                      QString::fromLatin1(kLxpanel).arg(tray == Tray::Lxpanel
                                                            ? QStringLiteral("top")
                                                            : QStringLiteral("bottom")));
            x->startDesktopProgram(QStringLiteral("lxpanel"), {QStringLiteral("lxpanel")},
                                   {QStringLiteral("NO_AT_BRIDGE=1")});
            waitForPanel(QStringLiteral("lxpanel"));
        }
        if (!statusNotifier(tray))
            return;
        if (tray == Tray::XfcePanel) {
            writeFile(home + QStringLiteral("/.config/xfce4/xfconf/xfce-perchannel-xml/"
                                            "xfce4-panel.xml"),
                      QString::fromLatin1(kXfcePanel));
            panelClass = QStringLiteral("xfce4-panel");
        } else if (tray == Tray::MatePanel) {
            // Its notification area is a program the bus starts, which was started before
            // the display was there.
            x->runChecked({QStringLiteral("dbus-send"), QStringLiteral("--session"),
                           QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"),
                           QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.UpdateActivationEnvironment"),
                           QStringLiteral("dict:string:string:DISPLAY,") + x->display()});
            // mate-panel keeps the layout it is given in its settings, and ends.
            const QString layout = home + QStringLiteral("/tray.layout");
            writeFile(layout, QString::fromLatin1(kMatePanel));
            x->runChecked({QStringLiteral("mate-panel"), QStringLiteral("--layout"), layout,
                           QStringLiteral("--reset")},
                          20s);
            panelClass = QStringLiteral("mate-panel");
        } else if (tray == Tray::Plasmashell) {
            // Plasma's tray is a StatusNotifier host whose watcher is a module of kded5; its
            // shell asks the activity manager first.
            x->startDesktopProgram(
                QStringLiteral("kactivitymanagerd"),
                {QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd")});
            x->startDesktopProgram(QStringLiteral("kded5"), {QStringLiteral("kded5")});
            ASSERT_TRUE(waitFor(
                [&] {
                    return !dbus({QStringLiteral("--dest=org.kde.kded5"), QStringLiteral("/kded"),
                                  QStringLiteral("org.kde.kded5.loadModule"),
                                  QStringLiteral("string:statusnotifierwatcher")})
                                .isEmpty();
                },
                20s))
                << "kded5 did not load its StatusNotifierWatcher";
            panelClass = QStringLiteral("plasmashell");
        } else {
            writeFile(home + QStringLiteral("/.config/lxqt/panel.conf"),
                      QString::fromLatin1(kLxqtPanel));
            panelClass = QStringLiteral("lxqt-panel");
        }
        QStringList panel{panelClass};
        if (tray == Tray::Plasmashell)
            panel << QStringLiteral("--no-respawn");
        x->startDesktopProgram(panelClass, panel, {QStringLiteral("NO_AT_BRIDGE=1")});
        ASSERT_TRUE(waitFor([&] { return watcherRuns() && panelArea(); }, 40s))
            << panelClass.toStdString() << " registered no StatusNotifierWatcher";
        // What the panel shows before zib docks, to find zib's icon by what changes. Plasma's
        // fills its tray for a few seconds after it first shows.
        const Duration settle = tray == Tray::Plasmashell ? Duration(3s) : Duration(300ms);
        ASSERT_TRUE(waitFor(
            [&] {
                const QImage first = x->screenshot();
                std::this_thread::sleep_for(settle);
                panelBefore = x->screenshot();
                return changedArea(first, panelBefore, *panelArea()).isEmpty();
            },
            20s, 0ms))
            << "the panel does not settle";
    }

    // ---- D-Bus

    QString dbus(const QStringList &arguments) {
        const CommandResult r =
            x->run(QStringList{QStringLiteral("dbus-send"), QStringLiteral("--session"),
                               QStringLiteral("--print-reply")} +
                   arguments);
        return r.status.success() ? QString::fromUtf8(r.out) : QString();
    }

    bool watcherRuns() {
        return dbus({QStringLiteral("--dest=org.freedesktop.DBus"),
                     QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                     QStringLiteral("string:org.kde.StatusNotifierWatcher")})
            .contains(QLatin1String("boolean true"));
    }

    // The items the watcher lists whose bus connection belongs to zib.
    int zibItems() {
        const QString reply = dbus({QStringLiteral("--dest=org.kde.StatusNotifierWatcher"),
                                    QStringLiteral("/StatusNotifierWatcher"),
                                    QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                    QStringLiteral("string:org.kde.StatusNotifierWatcher"),
                                    QStringLiteral("string:RegisteredStatusNotifierItems")});
        int n = 0;
        const QRegularExpression item(QStringLiteral("string \"([^\"/]+)"));
        for (auto it = item.globalMatch(reply); it.hasNext();) {
            const QString pid =
                dbus({QStringLiteral("--dest=org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                      QStringLiteral("string:") + it.next().captured(1)});
            n += pid.contains(QStringLiteral("uint32 %1").arg(zib->pid()));
        }
        return n;
    }

    std::optional<QRect> panelArea() {
        std::optional<QRect> largest;
        const auto root = x->windowInfo(x->root());
        for (WindowId w :
             x->searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                               QLatin1Char('^') + panelClass + QLatin1Char('$')})) {
            const auto info = x->windowInfo(w);
            // Plasma's desktop, behind every window, is a window of its shell too.
            if (info && info->viewable && !info->overrideRedirect &&
                (!root || info->geometry.height() < root->geometry.height()) &&
                (!largest || info->geometry.width() > largest->width()))
                largest = info->geometry;
        }
        // Plasma's clock, at the right end of its panel, changes every minute.
        if (largest && GetParam().tray == Tray::Plasmashell)
            largest->setRight(largest->right() - largest->width() / 5);
        return largest;
    }

    // ---- the row's tray

    // zib's icons docked in any XEmbed tray: small viewable windows of zib that some other
    // client has taken from the root, however deep its embedder nests them.
    std::vector<WindowId> dockedIcons() {
        std::vector<WindowId> icons;
        for (WindowId w :
             x->searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(zib->pid())})) {
            const auto info = x->windowInfo(w);
            // Some embedders leave the icon override-redirect; menus and tooltips stay on the root.
            if (info && info->viewable && info->geometry.width() <= 64 &&
                info->geometry.height() <= 64 && x->parentOf(w) != x->root())
                icons.push_back(w);
        }
        return icons;
    }

    bool xembed() const { return anyTray(GetParam()) && !statusNotifier(GetParam().tray); }

    // Where zib's icon shows in the row's tray, in root coordinates.
    std::optional<QRect> icon() {
        const Tray tray = GetParam().tray;
        if (xembed()) {
            const auto icons = dockedIcons();
            const auto info = icons.size() == 1 ? x->windowInfo(icons.front()) : std::nullopt;
            return info ? std::optional<QRect>(info->geometry) : std::nullopt;
        }
        if (!statusNotifier(tray) || zibItems() != 1)
            return std::nullopt;
        const auto area = panelArea();
        QRect changed = area ? changedArea(panelBefore, x->screenshot(), *area) : QRect();
        // Plasma's tray moves the items after a new one over: the new one is the square at
        // the left of what changed.
        if (tray == Tray::Plasmashell)
            changed.setWidth(std::min(changed.width(), changed.height()));
        if (changed.width() < 8 || changed.height() < 8 || changed.width() > 48 ||
            changed.height() > 48)
            return std::nullopt;
        return changed;
    }

    bool iconGone() {
        const Tray tray = GetParam().tray;
        if (statusNotifier(tray))
            return zibItems() == 0;
        return dockedIcons().empty();
    }

    // Viewable override-redirect windows on the root: menus, whoever draws them.
    std::set<WindowId> popups() {
        std::set<WindowId> found;
        for (WindowId w : x->childrenOf(x->root())) {
            const auto info = x->windowInfo(w);
            if (info && info->viewable && info->overrideRedirect)
                found.insert(w);
        }
        return found;
    }

    // ---- zib

    void launch() {
        zib = &startZib(*x);
        window = waitForMainWindow(*x, *zib);
        ASSERT_TRUE(clipboardBecomes(*x, kFirstCode));
        if (pins()) {
            ASSERT_TRUE(waitFor([&] { return onTop(); })) << statesText();
        }
        // The window manager has framed the window where it is to stay.
        const WindowManager wm = GetParam().wm;
        if (wm == WindowManager::Mutter || wm == WindowManager::KwinX11 ||
            wm == WindowManager::Marco || wm == WindowManager::MutterWayland ||
            wm == WindowManager::KwinWayland) {
            // These frame no window that asks for none, and say so nowhere: managed is placed.
            ASSERT_TRUE(waitFor([&] { return wmState() == QLatin1String("Normal"); }))
                << "the window manager did not manage the window";
        } else if (wm != WindowManager::None && wm != WindowManager::Sway) {
            ASSERT_TRUE(waitFor([&] {
                return x->cardinalsProperty(window, QStringLiteral("_NET_FRAME_EXTENTS"))
                    .has_value();
            })) << "the window manager did not frame the window";
        }
    }

    // A window manager that keeps windows above others: none without one, and sway keeps
    // _NET_WM_STATE to itself with no layer above its floating windows.
    bool pins() const {
        return GetParam().wm != WindowManager::Sway && GetParam().wm != WindowManager::None;
    }
    // sway has no iconic state, and without a window manager nothing iconifies.
    bool iconifies() const { return pins(); }

    std::string statesText() { return e2e::statesText(*x, window); }
    bool onTop() { return hasState(*x, window, kAbove); }
    std::optional<QRect> geometry() {
        const auto info = x->windowInfo(window);
        return info ? std::optional<QRect>(info->geometry) : std::nullopt;
    }
    bool viewable() {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    }
    QString wmState() {
        const auto value = x->property(window, QStringLiteral("WM_STATE"));
        const auto m = QRegularExpression(QStringLiteral("window state: (\\w+)"))
                           .match(value.value_or(QString()));
        return m.hasMatch() ? m.captured(1) : QStringLiteral("(unset)");
    }

    // The clipboard as another program of this desktop reads it: wl-paste under sway.
    ::testing::AssertionResult clipboardHolds(const QString &expected) {
        if (GetParam().wm != WindowManager::Sway)
            return clipboardBecomes(*x, expected);
        QString seen;
        if (waitFor([&] {
                const CommandResult r =
                    x->run({QStringLiteral("wl-paste"), QStringLiteral("--no-newline")}, 5s);
                seen = r.status.success() ? QString::fromUtf8(r.out) : QStringLiteral("(nothing)");
                return seen == expected;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected \"" << expected.toStdString()
                                             << "\", wl-paste reads " << seen.toStdString();
    }

    void copyFromPalette(int cell, const QString &code) {
        x->click(window, clientToWindow(paletteCell(cell)));
        ASSERT_TRUE(clipboardBecomes(*x, code));
    }

    // A right click on the icon, then a left click on the one line of the menu the tray draws.
    void chooseMostrarFromTheTray(const QRect &at) {
        const std::set<WindowId> before = popups();
        x->movePointer(at.center());
        x->pressButton(3);
        x->releaseButton(3);
        // The largest new pop-up: a tooltip may open beside the menu.
        WindowId menu = 0;
        ASSERT_TRUE(waitFor([&] {
            int area = 0;
            for (WindowId w : popups()) {
                const auto info = before.count(w) ? std::nullopt : x->windowInfo(w);
                if (info && info->geometry.width() * info->geometry.height() > area)
                    menu = w, area = info->geometry.width() * info->geometry.height();
            }
            return menu != 0;
        })) << "no menu opened on the right click on the icon";
        // Plasma heads the menu with the item's title.
        const size_t expected = GetParam().tray == Tray::Plasmashell ? 2 : 1;
        QImage shot;
        std::vector<std::pair<int, int>> lines;
        waitFor([&] {
            shot = x->screenshot(menu);
            lines = textLines(shot);
            return lines.size() == expected;
        });
        ASSERT_EQ(lines.size(), expected) << "the menu shows " << lines.size() << " lines of text";
        EXPECT_FALSE(viewable()) << "the right click showed the window";
        x->click(menu, {shot.width() / 2, (lines.back().first + lines.back().second) / 2});
        EXPECT_TRUE(waitFor([&] { return !popups().count(menu); })) << "the menu stayed";
    }

    void closeThroughTheGoodbyeBox() {
        x->click(window, clientToWindow(kCloseGlyph));
        const WindowId box = waitForWindowTitled(*x, *zib, kGoodbyeTitle);
        EXPECT_FALSE(viewable()) << "the window shows beside the goodbye box";
        // Without a window manager the keys go where the pointer is.
        const auto info = x->windowInfo(box);
        ASSERT_TRUE(info);
        x->movePointer(info->geometry.center());
        if (GetParam().wm != WindowManager::None) {
            ASSERT_TRUE(x->activate(box)) << "the box cannot have the focus";
        }
        x->pressKeys({QStringLiteral("Return")});
        const auto status = zib->waitForExit(10s);
        ASSERT_TRUE(status) << "still running after Enter";
        EXPECT_TRUE(status->success()) << status->toString().toStdString();
    }

    std::unique_ptr<XSession> x;
    QString home;
    QString panelClass; // the StatusNotifier panel's WM_CLASS
    QImage panelBefore;
    Process *zib = nullptr;
    WindowId window = 0;
};

TEST_P(Desktops, StartsAsTheIconAloneThenShowsTheWindowOnTopWithTheFirstCode) {
    const MapRecorder order(x->display());
    zib = &startZib(*x);
    const Tray tray = GetParam().tray;
    // A StatusNotifier icon has no window: the last time zib had no item yet bounds it.
    std::optional<std::chrono::steady_clock::time_point> lastWithoutItem;
    std::vector<WindowId> docked;
    if (anyTray(GetParam())) {
        std::optional<QRect> at;
        ASSERT_TRUE(waitFor([&] {
            const auto asked = std::chrono::steady_clock::now();
            if (statusNotifier(tray) && zibItems() == 0)
                lastWithoutItem = asked;
            at = icon();
            return at || !zib->isRunning();
        })) << "no icon of zib in the tray";
        ASSERT_TRUE(at);
        if (!statusNotifier(tray))
            docked = dockedIcons();
    } else {
        // No tray to show in: the second of waiting still passes with nothing on screen.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 500ms) {
            ASSERT_TRUE(desktopWindows(*x, *zib).empty()) << "a window within 0.5 s of the start";
            std::this_thread::sleep_for(50ms);
        }
    }
    window = waitForMainWindow(*x, *zib);
    const auto windowShown = order.firstShown(window, x->topLevelAncestor(window));
    if (anyTray(GetParam())) {
        ASSERT_TRUE(windowShown) << "the window's map was not seen";
        if (statusNotifier(tray)) {
            EXPECT_FALSE(lastWithoutItem && order.readAt(*windowShown) < *lastWithoutItem)
                << "the window was mapped before zib had its icon";
        } else {
            ASSERT_EQ(docked.size(), 1u);
            const auto iconShown = order.firstInTray(docked.front());
            ASSERT_TRUE(iconShown) << "the icon's map was not seen";
            EXPECT_LT(*iconShown, *windowShown) << "the window was mapped before the icon";
        }
    }
    EXPECT_TRUE(waitFor([&] { return iconGone(); })) << "the icon stayed";
    EXPECT_TRUE(clipboardBecomes(*x, kFirstCode));
    if (pins()) {
        EXPECT_TRUE(waitFor([&] { return onTop(); })) << statesText();
    } else {
        std::cout << GetParam().name
                  << ": no check of pinning, nothing keeps windows on top here\n";
    }
}

TEST_P(Desktops, HidesAndComesBackInPlaceOnTopThroughItsOwnTray) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto before = geometry();
    ASSERT_TRUE(before);
    x->click(window, clientToWindow(kMinimiseGlyph));

    if (anyTray(GetParam()) && !trayCovered(GetParam())) {
        ASSERT_TRUE(waitFor([&] { return !viewable(); })) << "the window is still mapped";
        std::optional<QRect> at;
        ASSERT_TRUE(waitFor([&] {
            at = icon();
            return at.has_value();
        })) << "no icon of zib in the tray";
        if (pins()) {
            EXPECT_TRUE(waitFor([&] { return !onTop(); })) << statesText();
        }
        ASSERT_NO_FATAL_FAILURE(chooseMostrarFromTheTray(*at));
        EXPECT_TRUE(waitFor([&] { return iconGone(); })) << "the icon stayed";
    } else if (!iconifies()) {
        // Nothing could bring a hidden window back: it stays where it is.
        EXPECT_FALSE(waitFor([&] { return !viewable(); }, 700ms))
            << "the minimise glyph left nothing to come back to";
        EXPECT_TRUE(zib->isRunning());
    } else {
        // No tray, or one nobody can see: iconified, and the desktop's activation brings it
        // back.
        ASSERT_TRUE(waitFor([&] { return wmState() == QLatin1String("Iconic"); }))
            << "WM_STATE " << wmState().toStdString() << ", viewable " << viewable();
        ASSERT_TRUE(x->activate(window)) << "WM_STATE " << wmState().toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return viewable(); })) << "the window did not come back";
    EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{window});
    EXPECT_TRUE(waitFor([&] { return geometry() == before; })) << "not back in the same place";
    if (pins()) {
        EXPECT_TRUE(waitFor([&] { return onTop(); })) << statesText();
    }
    // Still answering.
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(0, QStringLiteral(":-)")));
}

TEST_P(Desktops, DragOnTheStripMovesTheWindow) {
    if (GetParam().wm == WindowManager::MutterWayland ||
        GetParam().wm == WindowManager::KwinWayland) {
        // The compositor moves a window after its own pointer, which XTEST does not move.
        const std::string reason = "XTEST moves no pointer of the compositor's";
        std::cout << GetParam().name << ": " << reason << '\n';
        GTEST_SKIP() << reason;
    }
    if (GetParam().wm == WindowManager::Sway) {
        // sway moves a window after its own pointer, and headless sway has no pointer device
        // a test can drive (XTEST reaches XWayland's clients only, and there is no uinput).
        const std::string reason = "headless sway has no pointer the test can move";
        std::cout << GetParam().name << ": " << reason << '\n';
        GTEST_SKIP() << reason;
    }
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto before = geometry();
    ASSERT_TRUE(before);
    const QPoint offset(-150, 90);
    x->drag(window, clientToWindow(kStrip), clientToWindow(kStrip) + offset);
    EXPECT_TRUE(waitFor([&] {
        return geometry() && geometry()->topLeft() == before->topLeft() + offset;
    })) << "from "
        << before->x() << ", " << before->y() << " to " << (geometry() ? geometry()->x() : -1)
        << ", " << (geometry() ? geometry()->y() : -1);
    EXPECT_TRUE(viewable());
}

TEST_P(Desktops, LastCopyOutlivesTheGoodbyeBox) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(0, QStringLiteral(":-)")));
    ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());
    EXPECT_TRUE(clipboardHolds(QStringLiteral(":-)")));
}

TEST_P(Desktops, LastCopyOutlivesTerm) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(51, QStringLiteral(":-#")));
    ASSERT_EQ(kill(zib->pid(), SIGTERM), 0);
    const auto status = zib->waitForExit(10s);
    ASSERT_TRUE(status) << "still running after TERM";
    EXPECT_TRUE(!status->exited && status->signal == SIGTERM)
        << "ended with " << status->toString().toStdString();
    EXPECT_TRUE(clipboardHolds(QStringLiteral(":-#")));
}

// zib --show and a second zib bring back a window that zib --toggle put away (into the tray,
// iconified, or withdrawn where neither is), each time in its place and pinned.
TEST_P(Desktops, ShowAndASecondZibBringTheWindowBackInPlaceOnTop) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto before = geometry();
    ASSERT_TRUE(before);
    const auto putAway = [&] { return !viewable() || wmState() == QLatin1String("Iconic"); };
    for (const QStringList &again : {QStringList{QStringLiteral("--show")}, QStringList{}}) {
        const std::string how = again.isEmpty() ? "a second zib" : "zib --show";
        const CommandResult toggle =
            x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--toggle")});
        ASSERT_TRUE(toggle.status.success()) << toggle.err.constData();
        ASSERT_TRUE(waitFor(putAway)) << "--toggle left the window shown, before " << how;
        const CommandResult r = x->run(QStringList{QStringLiteral(ZIB_BINARY)} + again, 15s);
        EXPECT_TRUE(r.status.success()) << how << ": " << r.status.toString().toStdString();
        EXPECT_TRUE(waitFor([&] { return !putAway(); })) << how << " did not bring the window";
        EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{window}) << how;
        if (GetParam().wm != WindowManager::Sway) {
            // sway places a window it maps again itself.
            EXPECT_TRUE(waitFor([&] { return geometry() == before; }))
                << how << " did not bring it back in the same place";
        }
        if (pins()) {
            EXPECT_TRUE(waitFor([&] { return onTop(); })) << how << ": " << statesText();
        }
    }
}

// As the session's autostart starts it: the icon alone, nothing copied, until it is asked for.
TEST_P(Desktops, HiddenStartShowsTheIconAloneWhereATrayShowsIt) {
    if (!anyTray(GetParam()) || trayCovered(GetParam())) {
        const std::string reason = "no tray shows icons here, so --hidden is a normal start";
        std::cout << GetParam().name << ": " << reason << '\n';
        GTEST_SKIP() << reason;
    }
    const QString before = QStringLiteral("previo");
    x->setClipboard(before);
    ASSERT_TRUE(clipboardBecomes(*x, before));
    zib = &startZib(*x, {QStringLiteral("--hidden")});
    EXPECT_TRUE(waitFor([&] { return icon().has_value(); }, 15s)) << "no icon of zib in the tray";
    EXPECT_FALSE(waitFor([&] { return !desktopWindows(*x, *zib).empty(); }, 2s))
        << "a window came up";
    EXPECT_EQ(x->clipboard(), before);

    const CommandResult show = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--show")}, 15s);
    EXPECT_TRUE(show.status.success()) << show.status.toString().toStdString();
    try {
        window = waitForMainWindow(*x, *zib);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    EXPECT_TRUE(waitFor([&] { return iconGone(); })) << "the icon stayed";
    EXPECT_EQ(x->clipboard(), before) << "--show copied";
}

INSTANTIATE_TEST_SUITE_P(Table, Desktops, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<DesktopRow> &info) {
                             return std::string(info.param.name);
                         });

// ---- sway with and without XWayland, and weston, which offers no clipboard control: what
// Wayland programs (wl-paste) and X programs (xclip) read of zib's copies, and zib's window as
// the compositor shows it.

const QString kAsap = QStringLiteral("Lo antes posible");
// Linux input codes of the keys typed on GNOME's remote-desktop keyboard.
constexpr int kShiftKey = 42;
constexpr int kDownKey = 108;
constexpr int kReturnKey = 28;

class WaylandDesktops : public ::testing::TestWithParam<WaylandDesktop> {
protected:
    void SetUp() override { x = startWaylandDesktop(GetParam()); }

    void TearDown() override { endSession(x.get(), HasFailure()); }

    bool onSway() const { return GetParam().compositor == Compositor::Sway; }
    bool onWeston() const { return GetParam().compositor == Compositor::Weston; }
    bool onGnome() const { return gnome(GetParam()); }
    bool xwayland() const { return GetParam().xwayland; }
    const char *compositor() const { return compositorName(GetParam().compositor); }

    QString sway(const QStringList &arguments) { return swayMessage(*x, arguments); }

    // zib's views in sway's tree, found by the process.
    std::vector<QJsonObject> views() {
        const QJsonDocument tree = QJsonDocument::fromJson(
            sway({QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")})
                .toUtf8());
        std::vector<QJsonObject> found;
        std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
            if (node.value(QStringLiteral("pid")).toInt() == zib->pid())
                found.push_back(node);
            for (const char *children : {"nodes", "floating_nodes"})
                for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
                    walk(child.toObject());
        };
        walk(tree.object());
        return found;
    }

    int visibleViews() {
        int n = 0;
        for (const QJsonObject &view : views())
            n += view.value(QStringLiteral("visible")).toBool();
        return n;
    }

    QStringList appIds() {
        QStringList ids;
        for (const QJsonObject &view : views())
            ids << view.value(QStringLiteral("app_id")).toString();
        return ids;
    }

    // What weston's kiosk shell shows on its black: zib's window, the only one, or nothing.
    QRect westonWindow() {
        const QImage screen = x->screenshot();
        QRect shown;
        for (int y = 0; y < screen.height(); ++y)
            for (int column = 0; column < screen.width(); ++column)
                if ((screen.pixel(column, y) & 0xffffff) != 0)
                    shown |= QRect(column, y, 1, 1);
        return shown;
    }

    // Natively GNOME's compositor tells no other program which windows it shows; its log of
    // window states (MUTTER_DEBUG) says when it first showed one, which is zib's where zib is
    // the only program with a window.
    bool gnomeShowedAWindow() {
        const Process *shell = x->desktopProcess(QLatin1String(compositor()));
        static const QRegularExpression showing(
            QStringLiteral("Showing window W\\d+, shaded: 0 iconic: 0"));
        return shell && showing.match(QString::fromUtf8(shell->output())).hasMatch();
    }

    // Under XWayland a window iconified (mutter and kwin do, where no tray shows) stays mapped.
    bool shown() {
        if (!xwayland())
            return onSway() ? visibleViews() == 1 : westonWindow().size() == kMainWindowSize;
        const auto info = x->windowInfo(window);
        return info && info->viewable &&
               !x->property(window, QStringLiteral("WM_STATE"))
                    .value_or(QString())
                    .contains(QLatin1String("Iconic"));
    }

    // GNOME's headless seat has no keyboard until a key is typed on the remote-desktop one; a
    // Shift tap brings it, with the focus and the input serial a copy needs, and gives wl-paste
    // the focus it reads with.
    void bringGnomeKeyboard() {
        if (onGnome())
            x->pressEvdevKeys({kShiftKey});
    }

    void launch() {
        zib = &startZib(*x);
        if (xwayland()) {
            window = waitForMainWindow(*x, *zib);
            if (pinsAbove(GetParam())) {
                // GNOME's and KWin's window managers place the window once they manage it, and
                // a click before that may miss it.
                ASSERT_TRUE(waitFor([&] {
                    return x->property(window, QStringLiteral("WM_STATE"))
                        .value_or(QString())
                        .contains(QLatin1String("Normal"));
                })) << compositor()
                    << " did not manage the window";
            }
            bringGnomeKeyboard();
            return;
        }
        if (onGnome()) {
            ASSERT_TRUE(waitFor([&] { return gnomeShowedAWindow() || !zib->isRunning(); }, 15s) &&
                        zib->isRunning())
                << compositor() << " shows no window of zib";
            bringGnomeKeyboard();
            return;
        }
        ASSERT_TRUE(waitFor([&] { return shown() || !zib->isRunning(); }, 15s) && zib->isRunning())
            << compositor() << " shows no window of zib";
        if (onWeston())
            westonTopLeft = westonWindow().topLeft();
    }

    // Natively on sway, where zib's surface starts in the layout: its container's corner and
    // the view's place in it.
    std::optional<QPoint> swayWindowTopLeft() {
        for (const QJsonObject &view : views()) {
            if (!view.value(QStringLiteral("visible")).toBool())
                continue;
            const QJsonObject box = view.value(QStringLiteral("rect")).toObject();
            const QJsonObject inside = view.value(QStringLiteral("window_rect")).toObject();
            return QPoint(
                box.value(QStringLiteral("x")).toInt() + inside.value(QStringLiteral("x")).toInt(),
                box.value(QStringLiteral("y")).toInt() + inside.value(QStringLiteral("y")).toInt());
        }
        return std::nullopt;
    }

    // Natively on sway, through the seat's cursor, which the session's virtual pointer lets
    // reach windows: set where the test aims in the layout, then pressed and let go.
    bool swayClick(QPoint inWindow, int button) {
        const std::optional<QPoint> topLeft = swayWindowTopLeft();
        if (!topLeft)
            return false;
        const QPoint at = *topLeft + inWindow;
        for (const QStringList &command :
             {QStringList{QStringLiteral("cursor"), QStringLiteral("set"), QString::number(at.x()),
                          QString::number(at.y())},
              QStringList{QStringLiteral("cursor"), QStringLiteral("press"),
                          QStringLiteral("button%1").arg(button)},
              QStringList{QStringLiteral("cursor"), QStringLiteral("release"),
                          QStringLiteral("button%1").arg(button)}}) {
            if (sway(QStringList{QStringLiteral("seat"), QStringLiteral("-")} + command).isEmpty())
                return false;
        }
        return true;
    }

    // A click where a person sees `at` in the window: on XWayland through XTEST, on weston
    // through the pointer of its X11 backend, natively on sway through a virtual pointer.
    // Native GNOME gives a test no pointer it can aim: false there.
    bool clickInWindow(QPoint at, int button = 1) {
        if (xwayland())
            x->click(window, at, button);
        else if (onWeston())
            x->click(x->root(), westonTopLeft + at, button);
        else if (onSway())
            return swayClick(at, button);
        else
            return false;
        return true;
    }

    bool clickPaletteCell(int index) { return clickInWindow(clientToWindow(paletteCell(index))); }

    // Natively on GNOME, wl-paste here never reads back what wl-copy copied while a window
    // of zib's or none has the focus (wl-copy ends at once with 0), so a check that needs
    // another Wayland program's copy is left out there.
    bool otherWaylandProgramsCopy() {
        if (!onGnome() || xwayland())
            return true;
        std::cout << GetParam().name
                  << ": no check against another program's copy, wl-copy's is cancelled here\n";
        return false;
    }

    // A key to the window that has the focus, where clicks cannot reach it.
    void pressKey(const QString &keysym) {
        if (onGnome()) {
            x->pressEvdevKeys({keysym == QLatin1String("Down") ? kDownKey : kReturnKey});
            return;
        }
        x->run({QStringLiteral("wtype"), QStringLiteral("-k"), keysym});
    }

    // On GNOME wl-paste reads through a window of its own, which takes the focus; read often,
    // it keeps the focus from the window of a program about to copy.
    Duration readInterval() const { return onGnome() ? 300ms : 25ms; }

    bool waylandReads(const QString &expected) {
        const CommandResult r =
            x->run({QStringLiteral("wl-paste"), QStringLiteral("--no-newline")}, 5s);
        return r.status.success() && QString::fromUtf8(r.out) == expected;
    }

    // What the programs of both sides paste, once they agree on `expected`; X programs only
    // when `xToo` (sway lets them read a Wayland program's copy only while one has the focus).
    ::testing::AssertionResult everyoneReads(const QString &expected, bool xToo = true) {
        QString wayland, other;
        const bool agree = waitFor(
            [&] {
                const CommandResult r =
                    x->run({QStringLiteral("wl-paste"), QStringLiteral("--no-newline")}, 5s);
                wayland =
                    r.status.success() ? QString::fromUtf8(r.out) : QStringLiteral("(nothing)");
                other = xwayland() && xToo ? x->clipboard().value_or(QStringLiteral("(nothing)"))
                                           : expected;
                return wayland == expected && other == expected;
            },
            10s, readInterval());
        if (agree)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "expected \"" << expected.toStdString() << "\"; wl-paste reads \""
               << wayland.toStdString() << "\", xclip reads \"" << other.toStdString() << '"';
    }

    CommandResult zibCommand(const QStringList &arguments) {
        return x->run(QStringList{QStringLiteral(ZIB_BINARY)} + arguments, 15s);
    }

    // A Wayland program copies, and keeps serving its text.
    void waylandProgramCopies(const QString &text) {
        x->start(QStringLiteral("wl-copy"),
                 {QStringLiteral("wl-copy"), QStringLiteral("--foreground"), text});
    }

    // Another program copies, until Wayland programs read its text: wl-copy, again where the
    // compositor dropped its copy (kwin and mutter may, under load, while it waits for the
    // focus); under XWayland on GNOME an X program, xclip, since wl-copy's window there loses
    // its focus to the one wl-paste reads through.
    ::testing::AssertionResult anotherProgramCopies(const QString &text) {
        const bool read = waitFor(
            [&] {
                if (onGnome() && xwayland())
                    x->setClipboard(text);
                else
                    waylandProgramCopies(text);
                return waitFor([&] { return waylandReads(text); }, 3s, readInterval());
            },
            20s, 0ms);
        if (read)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "wl-paste never read \"" << text.toStdString()
                                             << "\" that another program copied";
    }

    std::unique_ptr<XSession> x;
    Process *zib = nullptr;
    WindowId window = 0;
    QPoint westonTopLeft;
};

TEST_P(WaylandDesktops, TheStartupCopyAndEveryClickReachBothSides) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // Natively the window's app id names its desktop entry, so a shell shows its name and icon.
    if (onSway() && !xwayland()) {
        EXPECT_EQ(appIds(), QStringList{QStringLiteral("zib")});
    }
    EXPECT_TRUE(everyoneReads(kFirstCode)) << "the startup copy";
    if (!onSway() && !xwayland()) {
        // Here it waits for the window's first activation instead.
        EXPECT_TRUE(keepers(*x).empty())
            << "a keeper serves the startup copy: its window would have taken zib's focus";
    }
    // Without a tray Qt's own tray code would warn on Wayland at every start.
    EXPECT_FALSE(zib->errorOutput().contains("systemTrayWindowChanged"))
        << zib->errorOutput().constData();
    if (!clickPaletteCell(0)) {
        // The keyboard stands in: Down picks and copies the next emoticon.
        std::cout << GetParam().name << ": keys for clicks, no pointer the test can aim\n";
        pressKey(QStringLiteral("Down"));
        EXPECT_TRUE(everyoneReads(QStringLiteral("0:-)"))) << "Down on the list";
        if (!otherWaylandProgramsCopy())
            return;
        EXPECT_TRUE(anotherProgramCopies(QStringLiteral("otro")));
        pressKey(QStringLiteral("Return"));
        EXPECT_TRUE(everyoneReads(QStringLiteral("0:-)"))) << "Return on the list";
        return;
    }
    EXPECT_TRUE(everyoneReads(QStringLiteral(":-)"))) << "a click";
    ASSERT_TRUE(clickPaletteCell(51));
    EXPECT_TRUE(everyoneReads(QStringLiteral(":-#"))) << "another click";
}

// "Copiar como" kept in the settings before zib starts, each choice in turn: the startup copy
// and a click on the palette's heart give the code, its emoji or both, as Wayland programs
// (and X programs under XWayland) read them. Then the choice made in the window's menu.
TEST_P(WaylandDesktops, AClickCopiesWhatTheKeptCopyChoiceSays) {
    if (onGnome() && !xwayland()) {
        const std::string reason = "natively GNOME's compositor gives a test no pointer it can aim";
        std::cout << GetParam().name << ": " << reason << '\n';
        GTEST_SKIP() << reason;
    }
    const struct {
        const char *choice;
        QString startup, heart;
    } choices[] = {
        {"code", QStringLiteral("(A)"), QStringLiteral("(L)")},
        {"emoji", QStringLiteral("😇"), QStringLiteral("❤️")},
        {"both", QStringLiteral("(A) 😇"), QStringLiteral("(L) ❤️")},
    };
    // Each zib on a desktop of its own: natively weston never gives the startup copy of a
    // later zib's window the activation it waits for.
    const auto freshDesktop = [&](const char *choice) {
        if (zib) {
            endSession(x.get(), HasFailure());
            x.reset();
            x = startWaylandDesktop(GetParam());
            zib = nullptr;
        }
        if (x)
            writeFile(x->directory() + QStringLiteral("/home/.config/zib/settings"),
                      QStringLiteral("copy-as=%1\n").arg(QLatin1String(choice)));
        return x != nullptr;
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.choice);
        if (!freshDesktop(c.choice))
            return;
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(everyoneReads(c.startup)) << "the startup copy";
        ASSERT_TRUE(clickPaletteCell(22)) << "no click reached zib's window";
        EXPECT_TRUE(everyoneReads(c.heart)) << "a click on the heart";
    }
    if (!xwayland() || onWeston()) {
        std::cout << GetParam().name
                  << ": no choice from the menu, a right press on the strip and the test's keys "
                     "choose nothing there\n";
        return;
    }
    // Chosen in the window's menu, opened by a right press on the strip: its second item,
    // then the submenu's third, "Los dos". The next click and the settings file follow it.
    SCOPED_TRACE("the menu");
    if (!freshDesktop("code"))
        return;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(everyoneReads(kFirstCode)) << "the startup copy";
    ASSERT_TRUE(clickInWindow(clientToWindow(kStrip), 3));
    x->pressKeys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
                  QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    const QString settings = x->directory() + QStringLiteral("/home/.config/zib/settings");
    EXPECT_TRUE(waitFor([&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("copy-as=both\n");
    })) << "the choice was not kept";
    ASSERT_TRUE(clickPaletteCell(22));
    EXPECT_TRUE(everyoneReads(QStringLiteral("(L) ❤️"))) << "a click on the heart";
}

TEST_P(WaylandDesktops, CopyFromTheCommandLineReachesBothSidesAndStays) {
    bringGnomeKeyboard();
    if (otherWaylandProgramsCopy()) {
        ASSERT_TRUE(anotherProgramCopies(QStringLiteral("previo")));
    }
    const CommandResult r = zibCommand({QStringLiteral("--copy"), QStringLiteral("ASAP")});
    EXPECT_TRUE(r.status.success())
        << r.status.toString().toStdString() << ": " << r.err.constData();
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_TRUE(everyoneReads(kAsap));
    ASSERT_TRUE(waitFor([&] { return keeperServesAlone(*x); }, 10s))
        << keepers(*x).size() << " keepers, and none serves alone";
    EXPECT_TRUE(everyoneReads(kAsap)) << "once the keeper serves alone after zib --copy";
    // A code and its emoji, as --as asks for them.
    const CommandResult both = zibCommand({QStringLiteral("--copy"), QStringLiteral("22"),
                                           QStringLiteral("--as"), QStringLiteral("both")});
    EXPECT_TRUE(both.status.success())
        << both.status.toString().toStdString() << ": " << both.err.constData();
    EXPECT_TRUE(everyoneReads(QStringLiteral("(L) ❤️"))) << "zib --copy 22 --as both";
}

TEST_P(WaylandDesktops, TheLastCopyOutlivesZibUntilAnotherProgramCopies) {
    ASSERT_NO_FATAL_FAILURE(launch());
    QString last = kFirstCode;
    if (clickPaletteCell(51))
        last = QStringLiteral(":-#");
    ASSERT_TRUE(everyoneReads(last));
    ASSERT_EQ(kill(zib->pid(), SIGTERM), 0);
    ASSERT_TRUE(zib->waitForExit(10s)) << "still running after TERM";
    ASSERT_TRUE(waitFor([&] { return keeperServesAlone(*x); }, 10s))
        << keepers(*x).size() << " keepers, and none serves alone";
    EXPECT_TRUE(everyoneReads(last)) << "once the keeper serves alone after zib ended";
    EXPECT_EQ(keepers(*x).size(), 1u);

    if (!otherWaylandProgramsCopy())
        return;
    EXPECT_TRUE(anotherProgramCopies(QStringLiteral("otro")));
    if (GetParam().compositor == Compositor::Kwin) {
        // KWin's bridge hands a Wayland program's copy to X only at times, and the keeper
        // keeps X's side until someone takes it.
        std::cout << GetParam().name
                  << ": no check that the keeper ends, KWin's bridge may leave it X's side\n";
        return;
    }
    EXPECT_TRUE(waitFor([&] { return keepers(*x).empty(); }))
        << "the keeper stayed after another program copied";
}

// "Copiar la imagen" on the palette's first cell, by its key: the picture reaches Wayland
// programs (and X programs under XWayland) as image/png alone, and the keeper keeps it.
TEST_P(WaylandDesktops, ThePictureCopiedAsAnImageReachesEveryProgramAndOutlivesZib) {
    if (!onSway() && !xwayland())
        GTEST_SKIP() << GetParam().name
                     << ": natively no key of the test's reaches zib's window but through sway";
    if (onWeston())
        GTEST_SKIP() << GetParam().name
                     << ": weston's XWayland bridge carries text alone (UTF8_STRING) between X "
                        "and Wayland programs, so no image of an X program reaches them";
    const QImage smile(QStringLiteral(ZIB_PALETTE_DIR "/00.gif"));
    ASSERT_FALSE(smile.isNull());
    const auto wayland = [&](const QStringList &arguments) {
        return x->run(QStringList{QStringLiteral("wl-paste")} + arguments, 5s);
    };
    // image/png and no text; the compositor's XWayland bridge may list X's own targets
    // (TARGETS, TIMESTAMP) beside it, and the keeper its mark.
    const auto offeredAlone = [&] {
        const CommandResult r = wayland({QStringLiteral("--list-types")});
        const QStringList types =
            QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool text = std::any_of(types.begin(), types.end(), [](const QString &type) {
            return type.startsWith(QLatin1String("text/")) || type == QLatin1String("STRING") ||
                   type == QLatin1String("UTF8_STRING") || type == QLatin1String("TEXT");
        });
        return r.status.success() && types.contains(QStringLiteral("image/png")) && !text;
    };
    const auto pastedByEveryone = [&]() -> ::testing::AssertionResult {
        const CommandResult r = wayland({QStringLiteral("--type"), QStringLiteral("image/png")});
        auto read = pictures::isWholePixelEnlargement(QImage::fromData(r.out, "PNG"), smile);
        if (!read || !xwayland())
            return read << " (wl-paste)";
        const CommandResult fromX =
            x->run({QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"),
                    QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png")},
                   5s);
        return pictures::isWholePixelEnlargement(QImage::fromData(fromX.out, "PNG"), smile)
               << " (xclip)";
    };

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(everyoneReads(kFirstCode));
    // From the emoticon list, two Tabs reach the palette's first cell.
    if (xwayland()) {
        ASSERT_TRUE(x->activate(window));
        x->pressKeys(
            {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+shift+c")});
    } else {
        pressKey(QStringLiteral("Tab"));
        pressKey(QStringLiteral("Tab"));
        x->run({QStringLiteral("wtype"), QStringLiteral("-M"), QStringLiteral("ctrl"),
                QStringLiteral("-M"), QStringLiteral("shift"), QStringLiteral("-k"),
                QStringLiteral("c"), QStringLiteral("-m"), QStringLiteral("shift"),
                QStringLiteral("-m"), QStringLiteral("ctrl")});
    }
    ASSERT_TRUE(waitFor(offeredAlone, 10s, readInterval()))
        << wayland({QStringLiteral("--list-types")}).out.constData();
    EXPECT_TRUE(pastedByEveryone()) << "from zib";

    ASSERT_EQ(kill(zib->pid(), SIGTERM), 0);
    ASSERT_TRUE(zib->waitForExit(10s)) << "still running after TERM";
    ASSERT_TRUE(waitFor([&] { return keeperServesAlone(*x); }, 10s))
        << keepers(*x).size() << " keepers, and none serves alone";
    EXPECT_TRUE(waitFor(offeredAlone, 10s, readInterval()))
        << wayland({QStringLiteral("--list-types")}).out.constData();
    EXPECT_TRUE(pastedByEveryone()) << "from the keeper";
}

TEST_P(WaylandDesktops, ToggleWithdrawsTheWindowAndBringsItBack) {
    if (onGnome() && !xwayland()) {
        const std::string reason =
            "natively GNOME's compositor tells no other program whether a window shows";
        std::cout << GetParam().name << ": " << reason << '\n';
        GTEST_SKIP() << reason;
    }
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const bool shownAfter : {false, true}) {
        const CommandResult r = zibCommand({QStringLiteral("--toggle")});
        EXPECT_TRUE(r.status.success()) << r.err.constData();
        EXPECT_TRUE(waitFor([&] { return shown() == shownAfter; }))
            << (shownAfter ? "the second --toggle did not bring the window back"
                           : "--toggle left the window shown");
    }
}

// weston's headless backend gives its seat nothing at all: no keyboard, so no focus, so no
// way to set its clipboard. zib --copy says which side failed and why, and keeps the X side.
TEST(WaylandWithoutASeat, CopyFromTheCommandLineSaysWhyTheWaylandSideFailed) {
    SessionOptions options;
    options.windowManager = false;
    options.tray = false;
    XSession x(options);
    x.start(QStringLiteral("weston"),
            {QStringLiteral("weston"), QStringLiteral("--backend=headless-backend.so"),
             QStringLiteral("--no-config"), QStringLiteral("--idle-time=0"),
             QStringLiteral("--socket=wayland-headless")});
    if (!waitFor([&] {
            return QFileInfo::exists(
                QDir(x.directory()).filePath(QStringLiteral("runtime/wayland-headless")));
        })) {
        const std::string reason = "weston cannot run here:\n" + x.diagnostics().toStdString();
        std::cout << reason << '\n';
        GTEST_SKIP() << reason;
    }
    const CommandResult r =
        x.run({QStringLiteral("env"), QStringLiteral("WAYLAND_DISPLAY=wayland-headless"),
               QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), QStringLiteral("ASAP")},
              15s);
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_EQ(r.err.toStdString(),
              "zib: the Wayland clipboard does not have the text: the compositor has no seat\n");
    EXPECT_TRUE(clipboardBecomes(x, kAsap)) << "the X side";
    endSession(&x, HasFailure());
}

INSTANTIATE_TEST_SUITE_P(Table, WaylandDesktops, ::testing::ValuesIn(kWaylandDesktops),
                         [](const ::testing::TestParamInfo<WaylandDesktop> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zib::e2e
