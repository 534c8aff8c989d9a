#pragma once

// Tells when every pixel of a docked tray icon is covered. A window manager's own tray (the
// taskbar of icewm, the toolbar of fluxbox) keeps the tray selection when a panel starts
// beside it; the panel then runs no tray of its own, and where it lies over the window
// manager's bar, the icon docks where nobody can see or click it.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <vector>

namespace zib::platform {

class TrayIconCover final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayIconCover(QObject *parent = nullptr);
    ~TrayIconCover() override;
    TrayIconCover(const TrayIconCover &) = delete;
    TrayIconCover &operator=(const TrayIconCover &) = delete;

    // Watches the windows Qt has made for the tray icons shown now; X11 only.
    void watchShownIcons();
    // Covered whole since a moment: a tray that redraws itself briefly does not count.
    bool covered() const { return m_covered; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void coveredChanged();

private:
    void settle();

    std::vector<quint32> m_windows; // X11 windows of the icons shown
    bool m_seenCovered = false;
    bool m_covered = false;
    QTimer m_settle;
};

} // namespace zib::platform
