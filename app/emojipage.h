#pragma once

#include "catalogs/emoji.h"

#include <QListView>
#include <QWidget>

class QTabBar;

namespace zib {

class EntryModel;

// Unicode's emoji in a grid, one of CLDR's groups at a time under a tab bar of their Spanish
// names, drawn with the colour emoji face. Each cell shows an emoji and is read by its Spanish
// name; the emoji that take a skin tone show it in the tone chosen. The window makes the page
// the first time it is shown: nothing of it costs anything before.
class EmojiPage : public QWidget {
    Q_OBJECT

public:
    EmojiPage(emoji::Tone tone, QWidget *parent);

    EntryModel *model() const { return m_emoji; }
    QListView *grid() const { return m_grid; }

    emoji::Tone tone() const { return m_tone; }
    // The cells again in that tone, the current cell kept.
    void setTone(emoji::Tone tone);

    emoji::Group group() const;
    void showGroup(emoji::Group group);

signals:
    // A click on a cell, or Return or Space on the current one.
    void chosen(int row);
    // The right button on a cell, or the menu key on the current one.
    void menuRequested(int row, const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    QTabBar *m_groups;
    QListView *m_grid;
    EntryModel *m_emoji;
    emoji::Tone m_tone;
};

} // namespace zib
