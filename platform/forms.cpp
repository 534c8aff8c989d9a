#include "platform/forms.h"

#include "platform/clipboard.h"
#include "platform/shell.h"
#include "platform/win32.h"
#include "platform/x11.h"

#include <QCloseEvent>
#include <QCollator>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>

namespace platform {

// ---- Label

Label::Label(QWidget *container) : QLabel(container) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

int Label::Top() const { return topTwips(this); }
void Label::setTop(int twips) { moveTopTwips(this, twips); }

void Label::setColors(ColorRef foreground, ColorRef background) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    pal.setColor(QPalette::Window, toQColor(background));
    setPalette(pal);
    setAutoFillBackground(true);
}

void Label::setTransparent(ColorRef foreground) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    setPalette(pal);
    setAutoFillBackground(false);
}

void Label::setSingleBorder(bool on) {
    m_border = on;
    setContentsMargins(on ? 1 : 0, on ? 1 : 0, on ? 1 : 0, on ? 1 : 0);
    update();
}

void Label::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    if (m_border) {
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// A label takes every press itself, so a press on it never reaches its container.
void Label::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void Label::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_click)
        m_click();
}

// ---- ImageBox

// QImage reads only the first frame of an animated picture.
ImageBox::ImageBox(QWidget *container, const QString &picture)
    : QLabel(container), m_picture(picture) {
    resize(m_picture.size());
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageBox::paintEvent(QPaintEvent *) {
    // Pixel art: at a scale factor above 1 each pixel becomes a block, never a blur.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_picture);
}

int ImageBox::Top() const { return topTwips(this); }
void ImageBox::setTop(int twips) { moveTopTwips(this, twips); }

void ImageBox::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
    if (m_mouseDown)
        m_mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
}

void ImageBox::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_click)
        m_click();
}

// ---- ListBox

ListBox::ListBox(QWidget *container, bool sorted) : QListWidget(container) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    if (sorted) {
        // Code-point order would put "¿" and accented letters after "Z".
        m_collator = std::make_unique<QCollator>(QLocale(QLocale::Spanish, QLocale::Spain));
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        m_collator->setIgnorePunctuation(true);
    }
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionMoved(); });
}

ListBox::~ListBox() = default;

void ListBox::AddItem(const QString &text) {
    int at = count();
    if (m_collator) {
        // After every item that does not sort after the new one, so equal items keep their
        // order of insertion.
        int lo = 0, hi = count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (m_collator->compare(item(mid)->text(), text) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    insertItem(at, text);
    if (m_listIndex >= at)
        ++m_listIndex;  // the same item stays selected, one place further down
}

QString ListBox::List(int index) const {
    const QListWidgetItem *it = index >= 0 ? item(index) : nullptr;
    return it ? it->text() : QString();
}

void ListBox::setListIndex(int index) {
    m_clearing = index < 0 || index >= count();
    if (m_clearing)
        clearSelection();
    else
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    m_clearing = false;
}

void ListBox::selectionMoved() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    const int index = selected.isEmpty() ? -1 : selected.first().row();
    if (index == m_listIndex)
        return;
    if (index < 0 && !m_clearing) {
        // A user can pick another item but not unpick the selected one (Qt lets a Ctrl+click
        // or a drag off the items do that): the item stays selected and nothing is raised.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->select(model()->index(m_listIndex, 0),
                                 QItemSelectionModel::ClearAndSelect);
        viewport()->update();
        return;
    }
    m_listIndex = index;
    if (index >= 0)
        scrollToItem(item(index));
    if (m_click)
        m_click();
}

void ListBox::keyPressEvent(QKeyEvent *event) {
    // Only a selection puts text on the clipboard: Qt's item views copy the current item on
    // Ctrl+C, which would put a name there in place of its code.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

int ListBox::Top() const { return topTwips(this); }
void ListBox::setTop(int twips) { moveTopTwips(this, twips); }

void ListBox::setForeColor(ColorRef color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, toQColor(color));
    setPalette(pal);
}

// ---- CheckBox

CheckBox::CheckBox(QWidget *container, const QString &caption) : QCheckBox(caption, container) {
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (m_click)
            m_click();
    });
}

int CheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int value) {
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CheckBox::Top() const { return topTwips(this); }
void CheckBox::setTop(int twips) { moveTopTwips(this, twips); }

void CheckBox::setColors(ColorRef foreground, ColorRef background) {
    // A button fills its background with the Button role, not Window.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    pal.setColor(QPalette::ButtonText, toQColor(foreground));
    pal.setColor(QPalette::Button, toQColor(background));
    setPalette(pal);
    setAutoFillBackground(true);
}

// ---- MenuItem

MenuItem::MenuItem(QString caption, MenuItem *parent) : m_caption(std::move(caption)) {
    if (parent) {
        parent->m_owned.emplace_back(this);
        parent->m_children.push_back(this);
    }
}

void MenuItem::Click() const {
    if (m_click)
        m_click();
}

// ---- Form

Form::Form(int clientWidthTwips, int clientHeightTwips)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(new Surface(this)) {
    m_client->setBackColor(kSystemButtonFace);
    setFixedSize(pixelsFromTwips(clientWidthTwips) + 2 * kFramePixels,
                 pixelsFromTwips(clientHeightTwips) + 2 * kFramePixels);
    layoutClient();
}

Handle Form::hWnd() { return handleOf(this); }

Handle Form::Icon() const { return m_icon ? handleOf(m_icon) : 0; }

void Form::setIcon(const QString &picture) {
    const QIcon icon(picture);
    delete m_icon;
    m_icon = new IconObject(icon, this);
    setWindowIcon(icon);
}

void Form::PopupMenu(const MenuItem &menu) {
    QMenu popup;
    QHash<QAction *, const MenuItem *> commands;
    for (const MenuItem *item : menu.children()) {
        if (!item->Visible())
            continue;
        if (item->isSeparator())
            popup.addSeparator();
        else
            commands.insert(popup.addAction(item->Caption()), item);
    }
    if (popup.isEmpty())
        return;
    QAction *chosen = popup.exec(QCursor::pos());
    if (const MenuItem *item = commands.value(chosen))
        item->Click();
}

void Form::beginCaptionMove() {
    QWindow *window = windowHandle();
    if (window && window->startSystemMove())
        return;
    m_following = true;
    m_grabOffset = QCursor::pos() - pos();
    grabMouse();
}

void Form::mouseMoveEvent(QMouseEvent *event) {
    if (m_following)
        move(event->globalPosition().toPoint() - m_grabOffset);
    QWidget::mouseMoveEvent(event);
}

void Form::mouseReleaseEvent(QMouseEvent *event) {
    if (m_following && event->button() == Qt::LeftButton) {
        m_following = false;
        releaseMouse();
    }
    QWidget::mouseReleaseEvent(event);
}

bool canPinWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void EndProgram() {
    // The process ends at once, so Qt never hands the clipboard on: the keeper does.
    handOffClipboard();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void Form::setHeightTwips(int twips) {
    setFixedHeight(pixelsFromTwips(twips));
    layoutClient();
}

void Form::Show() {
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    if (m_iconifiedForTray) {
        m_iconifiedForTray = false;
        x11::keepOutOfTaskbar(this);
        showNormal();
        return;
    }
    if (!isVisible())
        x11::keepOutOfTaskbar(this);
    show();
}

void Form::Hide() {
    if (m_hasNotificationIcon && isVisible() && !QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hidden behind an icon nobody can see, the program could never be reached again.
        m_iconifiedForTray = true;
        x11::setNetWmStates(this, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"},
                            false);
        showMinimized();
        return;
    }
    hide();
}

void Form::Unload() {
    m_unloading = true;
    close();
}

void Form::closeEvent(QCloseEvent *event) {
    event->accept();
    // Closed from outside (the window manager's close, Alt+F4): the program ends, as it does
    // when its one form unloads; nothing must stay running with no window and no icon.
    if (!m_unloading)
        win32().End();
}

void Form::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_iconifiedForTray && !isMinimized() &&
        m_restoreFromIcon) {
        // The desktop brought the window back: restore as the icon's menu would.
        QTimer::singleShot(0, this, [this] {
            if (m_iconifiedForTray)
                m_restoreFromIcon();
        });
    }
}

void Form::layoutClient() {
    m_client->setGeometry(kFramePixels, kFramePixels, width() - 2 * kFramePixels,
                          height() - 2 * kFramePixels);
}

void Form::paintEvent(QPaintEvent *) {
    // The fixed dialog frame: a raised edge of light, white and face grey over dark grey and
    // grey, then a row of face grey.
    QPainter p(this);
    drawEdge(p, size(), 0, kFaceGrey, QColor(64, 64, 64));
    drawEdge(p, size(), 1, QColor(255, 255, 255), QColor(128, 128, 128));
    drawEdge(p, size(), 2, kFaceGrey, kFaceGrey);
}

} // namespace platform
