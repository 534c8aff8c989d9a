/*
 * Makes a screen reader speak a text by sending Qt an accessibility event, in one of two ways
 * chosen by the Qt version at build time. From 6.8 on, an announcement event carries the text
 * itself. Before that, announce adds a Notice to the window and reports it as shown; Qt then gets
 * a NoticeAccessible from noticeAccessible, and the reader takes the text from its name.
 */
#include "platform/announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QList>
#include <QObject>
#include <QWidget>

namespace zib::platform {

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

void AccessibleAnnouncer::announce(QWidget &window, const QString &text) {
    QAccessibleAnnouncementEvent event(&window, text);
    QAccessible::updateAccessibility(&event);
}

#else

namespace {

constexpr const char *kNoticeName = "announcement";

// One announcement: a notification, child of the window, whose name is the text.
class Notice : public QObject {
public:
    // The window is the parent, so notices still kept are deleted with it.
    Notice(QWidget &window, const QString &text) : QObject(&window), m_text(text) {
        setObjectName(QLatin1String(kNoticeName));
    }
    const QString &text() const { return m_text; }

private:
    const QString m_text;
};

class NoticeAccessible : public QAccessibleObject {
public:
    explicit NoticeAccessible(Notice *notice) : QAccessibleObject(notice) {}

    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        // The cast holds because noticeAccessible builds this interface for a Notice alone.
        return kind == QAccessible::Name ? static_cast<Notice *>(object())->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

// Notice has no meta-object of its own, so Qt asks for it by QObject's class name.
QAccessibleInterface *noticeAccessible(const QString &, QObject *object) {
    // Other plain QObjects come through here too; null leaves them to Qt's other factories.
    if (auto *notice = dynamic_cast<Notice *>(object))
        return new NoticeAccessible(notice);
    return nullptr;
}

} // namespace

void AccessibleAnnouncer::announce(QWidget &window, const QString &text) {
    static const bool installed = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    (void)installed;
    const QList<QObject *> kept =
        window.findChildren<QObject *>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
    // Children come oldest first. With 8 kept, 0 + 8 <= 8 deletes the first and 1 + 8 stops,
    // leaving 7 and room for the new one.
    for (qsizetype i = 0; i + qsizetype(kKeptNotices) <= kept.size(); ++i)
        delete kept[i];
    auto *notice = new Notice(window, text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

#endif

} // namespace zib::platform
