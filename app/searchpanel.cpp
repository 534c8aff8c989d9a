/*
 * Joins a text field to a list view so that one keyboard focus serves both. Typing emits
 * queryChanged; whoever listens refills the model, and its reset brings showFirstResult, so a pick
 * is ready at once. An event filter on the field turns the moving keys into selection changes and
 * the rest into chosen, close or menuRequested. The panel searches nothing itself and acts on no
 * entry: rows leave it as plain numbers, valid only until the model's next reset.
 */
#include "app/searchpanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

namespace zib {

// The model is only pointed at, never owned, and has to outlive the panel's use of it.
SearchPanel::SearchPanel(QAbstractItemModel *results, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_results(new QListView(this)),
      m_rows(results) {
    m_field->setObjectName(QStringLiteral("searchField"));
    m_results->setObjectName(QStringLiteral("searchResults"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_field);
    column->addWidget(m_results);
    m_field->setPlaceholderText(tr("Buscar"));
    m_field->setAccessibleName(tr("Buscar"));
    m_field->setClearButtonEnabled(false);
    m_results->setModel(m_rows);
    m_results->setAccessibleName(tr("Resultados"));
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    // moveSelection counts on this too: it takes the height of row 0 for every row.
    m_results->setUniformItemSizes(true);
    // The keyboard stays in the field; the list follows its keys.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    m_field->installEventFilter(this);
    // Closed, the field is no stop of the window's Tab order.
    m_field->setFocusPolicy(Qt::NoFocus);
    // A press that neither child takes must not reach the window, which moves on it; and
    // the page it covers must not show through.
    setAttribute(Qt::WA_NoMousePropagation);
    setAutoFillBackground(true);
    // Hidden explicitly, the panel stays out of sight when its parent is shown, until open().
    hide();

    // Connected after setModel, so the view has already handled the reset and dropped its old
    // current row when showFirstResult sets the new one.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &SearchPanel::showFirstResult);
    connect(m_field, &QLineEdit::textChanged, this, &SearchPanel::queryChanged);
    connect(m_results, &QListView::clicked, this,
            [this](const QModelIndex &index) { emit chosen(index.row()); });
    connect(m_results, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The position comes in the viewport's coordinates, as indexAt expects; below the last row
        // the index is invalid and no menu opens.
        const QModelIndex index = m_results->indexAt(at);
        if (!index.isValid())
            return;
        m_results->setCurrentIndex(index);
        requestMenu(index.row(), m_results->viewport()->mapTo(this, at));
    });
}

QString SearchPanel::query() const {
    return m_field->text();
}

void SearchPanel::setResultsFont(const QFont &font) {
    m_results->setFont(font);
}

void SearchPanel::open() {
    const bool wasOpen = m_open;
    m_open = true;
    m_field->setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    // Not a shortcut's reason: the field would select its text first, and a screen reader
    // that hears of the caret before the focus names the field no more.
    m_field->setFocus(Qt::OtherFocusReason);
    // Exactly one queryChanged is wanted for a fresh search. Clearing old text emits it through
    // textChanged; a field already empty changes nothing, so it is emitted by hand, but not when
    // the panel was open with an empty field, whose results are listed already.
    if (!m_field->text().isEmpty())
        m_field->clear(); // queryChanged with the empty text
    else if (!wasOpen)
        emit queryChanged(QString());
}

void SearchPanel::close() {
    if (!m_open)
        return;
    // Cleared before the signal, so a slot of closed sees isOpen() false and a second close()
    // returns early without another signal.
    m_open = false;
    m_field->setFocusPolicy(Qt::NoFocus);
    hide();
    emit closed();
}

// An empty model leaves no current row, and selectedRow() then gives -1.
void SearchPanel::showFirstResult() {
    if (m_rows->rowCount() > 0)
        m_results->setCurrentIndex(m_rows->index(0, 0));
    m_results->scrollToTop();
}

void SearchPanel::selectRow(int row) {
    const QModelIndex index = m_rows->index(row, 0);
    if (!index.isValid())
        return;
    m_results->setCurrentIndex(index);
    m_results->scrollTo(index);
}

int SearchPanel::selectedRow() const {
    const QModelIndex current = m_results->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QRect SearchPanel::rowRect(int row) const {
    // visualRect answers in the viewport's coordinates, so the corner is mapped to the panel's,
    // which requestMenu takes.
    const QRect inViewport = m_results->visualRect(m_rows->index(row, 0));
    return QRect(m_results->viewport()->mapTo(this, inViewport.topLeft()), inViewport.size());
}

void SearchPanel::requestMenu(int row, const QPoint &inPanel) {
    emit menuRequested(row, mapToGlobal(inPanel));
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event) {
    // Escape closes the search before any shortcut of the window's takes it.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press, which comes
        // back through this filter to the case that closes the panel.
        event->accept();
        return true;
    }
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        moveSelection(key->key());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectedRow() >= 0)
            emit chosen(selectedRow());
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // Only Shift+F10 stands for the menu key; F10 with other modifiers, or none, goes on to
        // the field.
        if (key->key() == Qt::Key_F10 && key->modifiers() != Qt::ShiftModifier)
            break;
        if (selectedRow() >= 0)
            requestMenu(selectedRow(), rowRect(selectedRow()).center());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPanel::moveSelection(int key) {
    const int count = m_rows->rowCount();
    if (count == 0)
        return;
    const int rowHeight = std::max(1, m_results->sizeHintForRow(0));
    // A page is one row less than fits, so a row stays in view as a landmark: 200 pixels of
    // 20-pixel rows give 10 - 1 = 9. Both max calls keep a tiny viewport or a missing size hint
    // from giving a zero divisor or step.
    const int page = std::max(1, m_results->viewport()->height() / rowHeight - 1);
    const int steps[] = {-1, 1, -page, page};
    const int step = steps[key == Qt::Key_Down       ? 1
                           : key == Qt::Key_PageUp   ? 2
                           : key == Qt::Key_PageDown ? 3
                                                     : 0];
    // Clamped, not wrapped: with 12 rows, a page of 9 down from row 5 stops at 11. With nothing
    // selected, Down goes from -1 to 0.
    const int row = std::clamp(selectedRow() + step, 0, count - 1);
    m_results->setCurrentIndex(m_rows->index(row, 0));
}

} // namespace zib
