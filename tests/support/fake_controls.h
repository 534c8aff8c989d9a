#pragma once

// Recording fakes of the control interfaces: every call lands in one shared log, so a test
// sees the order of steps across the preview, the lists and the clipboard.

#include "platform/controls.h"

#include <QStringList>

#include <functional>

namespace zib::fakes {

struct Log {
    QStringList calls;
};

class Label : public platform::ILabel {
public:
    Label(Log &log, QString caption = {}) : m_log(log), m_caption(std::move(caption)) {}
    QString caption() const override { return m_caption; }
    void setCaption(const QString &text) override {
        m_log.calls << QStringLiteral("caption ") + text;
        m_caption = text;
    }
    double fontSize() const override { return m_size; }
    void setFontSize(double points) override {
        m_log.calls << QStringLiteral("size %1").arg(points);
        m_size = points;
    }
    int top() const override { return m_top; }
    void setTop(int twips) override { m_top = twips; }

private:
    Log &m_log;
    QString m_caption;
    double m_size = 0;
    int m_top = 0;
};

class Clipboard : public platform::IClipboard {
public:
    explicit Clipboard(Log &log) : m_log(log) {}
    void clear() override {
        m_log.calls << QStringLiteral("clear");
        text.clear();
    }
    void setText(const QString &t) override {
        m_log.calls << QStringLiteral("copy ") + t;
        text = t;
    }
    QString text;

private:
    Log &m_log;
};

// An unsorted list box that raises its click event on every change of selection.
class ListBox : public platform::IListBox {
public:
    ListBox(Log &log, QString name) : m_log(log), m_name(std::move(name)) {}
    void append(const QString &text) override { items << text; }
    int itemCount() const override { return int(items.size()); }
    QString itemText(int index) const override { return items.value(index); }
    int selectedIndex() const override { return m_index; }
    void setSelectedIndex(int index) override {
        m_log.calls << QStringLiteral("%1 select %2").arg(m_name).arg(index);
        if (index == m_index)
            return;
        m_index = index;
        if (onClick)
            onClick();
    }
    QString selectedText() const override { return itemText(m_index); }
    void repaintNow() override {
        m_log.calls << QStringLiteral("%1 refresh after %2").arg(m_name).arg(items.size());
    }
    int top() const override { return m_top; }
    void setTop(int twips) override { m_top = twips; }

    QStringList items;
    std::function<void()> onClick;

private:
    Log &m_log;
    QString m_name;
    int m_index = -1;
    int m_top = 0;
};

} // namespace zib::fakes
