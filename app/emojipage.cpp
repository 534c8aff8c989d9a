/*
 * Shows emoji one group at a time in a grid and reports the row a user chooses or asks a menu for;
 * it copies nothing itself. The tab bar holds the current group, and a change of tab or tone runs
 * fill, which rebuilds the model's entries from the emoji catalog. Mouse signals and the key
 * filter on the grid both end in chosen or menuRequested. The rows they carry count within the
 * model as filled now, so a listener must look them up before the next fill.
 */
#include "app/emojipage.h"

#include "app/entrymodel.h"

#include <QKeyEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zib {

namespace {

constexpr QSize kCell(26, 26);
constexpr double kEmojiPoints = 13;

// The menu key, or Shift+F10.
bool isMenuKey(const QKeyEvent &key) {
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

} // namespace

EmojiPage::EmojiPage(emoji::Tone tone, QWidget *parent)
    : QWidget(parent), m_groups(new QTabBar(this)), m_grid(new QListView(this)),
      m_emoji(new EntryModel(this)), m_tone(tone) {
    setObjectName(QStringLiteral("emojiPage"));
    m_groups->setObjectName(QStringLiteral("emojiGroups"));
    m_grid->setObjectName(QStringLiteral("emojiGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_groups);
    column->addWidget(m_grid, 1);

    QFont small = font();
    small.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    small.setPointSizeF(8);
    m_groups->setFont(small);
    m_groups->setExpanding(false);
    m_groups->setUsesScrollButtons(true);
    m_groups->setElideMode(Qt::ElideNone);
    m_groups->setAccessibleName(QStringLiteral("Grupos de emoji"));
    // The arrows move through the tabs: the scroll buttons are no Tab stops of their own.
    for (QToolButton *scroll : m_groups->findChildren<QToolButton *>())
        scroll->setFocusPolicy(Qt::NoFocus);
    // Tabs are added in the order of the Group values, so that a tab's index is its group's
    // number; group and showGroup cast between the two on that ground. The name is passed with its
    // length and needs no terminator.
    for (int group = 0; group < emoji::kGroupCount; ++group)
        m_groups->addTab(QString::fromUtf8(emoji::groupName(emoji::Group(group)).data(),
                                           int(emoji::groupName(emoji::Group(group)).size())));

    // The colour face where it is installed; fontconfig's fallback otherwise.
    QFont face = font();
    face.setFamilies({QStringLiteral("Noto Color Emoji")});
    face.setPointSizeF(kEmojiPoints);
    m_grid->setFont(face);
    m_grid->setModel(m_emoji);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setGridSize(kCell);
    m_grid->setUniformItemSizes(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A press the grid does not use stops here and does not reach the widgets below, where it
    // could start a move of the window.
    m_grid->setAttribute(Qt::WA_NoMousePropagation);
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { emit chosen(index.row()); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_grid->indexAt(at);
        if (index.isValid())
            emit menuRequested(index.row(), m_grid->viewport()->mapToGlobal(at));
    });
    // Connected after the tabs are added: the first addTab already changes the current index, and
    // would run fill before the grid has its model. The constructor fills once by hand instead.
    connect(m_groups, &QTabBar::currentChanged, this, [this] {
        fill();
        m_grid->setCurrentIndex(m_emoji->index(0));
    });
    fill();
    m_grid->setCurrentIndex(m_emoji->index(0));
}

emoji::Group EmojiPage::group() const {
    return emoji::Group(m_groups->currentIndex());
}

// Asking for the group already shown emits no currentChanged, so the cells and the current one
// stay as they are.
void EmojiPage::showGroup(emoji::Group group) {
    m_groups->setCurrentIndex(int(group));
}

void EmojiPage::setTone(emoji::Tone tone) {
    if (tone == m_tone)
        return;
    // Set before fill, which reads it for each cell.
    m_tone = tone;
    // The reset in fill clears the current index, so the row is kept across it. The same row is
    // the same emoji in the new tone, because fill picks its rows by group and base alone. With no
    // current cell the row is -1, which gives an invalid index and leaves none current.
    const int current = m_grid->currentIndex().row();
    fill();
    m_grid->setCurrentIndex(m_emoji->index(current));
}

void EmojiPage::fill() {
    const emoji::Group shown = group();
    std::vector<Entry> cells;
    for (int index = 0; index < emoji::count(); ++index) {
        const emoji::Emoji each = emoji::at(index);
        // A tone form is reached through its emoji without tone.
        if (each.group != shown || each.base != index)
            continue;
        Entry cell = emoji::entryOf(emoji::withTone(index, m_tone));
        // The cell draws the text that a copy would give, and a screen reader says the key.
        cell.shown = cell.copied;
        cell.spoken = cell.key;
        cells.push_back(std::move(cell));
    }
    m_emoji->setEntries(std::move(cells));
    m_grid->setAccessibleName(m_groups->tabText(m_groups->currentIndex()));
}

bool EmojiPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QModelIndex current = m_grid->currentIndex();
    // Only a choice puts text on the clipboard, never the view's own copy of a cell.
    if (key->matches(QKeySequence::Copy))
        return true;
    const bool choose =
        key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl, Shift or
    // Alt held the key is no choice and goes on to the grid.
    if (choose && !(key->modifiers() & ~Qt::KeypadModifier)) {
        if (current.isValid())
            emit chosen(current.row());
        return true;
    }
    if (isMenuKey(*key)) {
        // The key has no pointer position, so the menu opens at the middle of the current cell,
        // turned from viewport to screen coordinates.
        if (current.isValid())
            emit menuRequested(current.row(), m_grid->viewport()->mapToGlobal(
                                                  m_grid->visualRect(current).center()));
        return true;
    }
    return false;
}

} // namespace zib
