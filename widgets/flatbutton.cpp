#include "widgets/flatbutton.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>

namespace zib::widgets {

FlatButton::FlatButton(QWidget *parent) : QAbstractButton(parent) {
    // A button paints in the Button roles; this one in a label's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // Takes the focus only where it is given the policy, as a label.
    setFocusPolicy(Qt::NoFocus);
    // QAbstractButton leaves every button but the left to the parent, where a right press
    // opens the window's menu and a left one moves the window.
    setAttribute(Qt::WA_NoMousePropagation);
}

void FlatButton::setPicture(const QPixmap &picture) {
    m_picture = picture;
    update();
}

void FlatButton::setBlackBorder(bool on) {
    m_border = on;
    const int margin = on ? 1 : 0;
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void FlatButton::setCaptionAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void FlatButton::setCaption(const QString &caption) {
    const QKeySequence keys = shortcut();
    setText(caption);
    setShortcut(keys);
}

bool FlatButton::event(QEvent *event) {
    // QAbstractButton answers its shortcut with a click 100 ms later; the window's other keys
    // act at once.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QAbstractButton::event(event);
}

void FlatButton::keyPressEvent(QKeyEvent *event) {
    // A plain Return or Enter clicks it, a plain Space is Qt's press: QAbstractButton takes
    // Space with any modifier and moves the focus on the arrows. Every other key goes to the
    // parent, as from a label.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        if (plain)
            return QAbstractButton::keyPressEvent(event);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            event->accept();
            click();
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
}

void FlatButton::paintCaption(QPainter &painter) const {
    // Laid out in a text document, as a label that takes the focus lays out its text, and
    // centred to the fraction of a pixel.
    QTextDocument document;
    document.setDefaultFont(font());
    document.setPlainText(text());
    QTextOption option = document.defaultTextOption();
    option.setAlignment(m_alignment);
    option.setWrapMode(QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
    const QRectF area = contentsRect();
    document.setTextWidth(area.width());
    const qreal spare = area.height() - document.documentLayout()->documentSize().height();
    qreal top = 0;
    if (m_alignment & Qt::AlignVCenter)
        top = qMax(spare / 2, qreal(0));
    else if (m_alignment & Qt::AlignBottom)
        top = qMax(spare, qreal(0));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(QPointF(0, 0), area.size());
    painter.save();
    painter.translate(area.x(), area.y() + top);
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

void FlatButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!m_picture.isNull())
        style()->drawItemPixmap(&painter, contentsRect(), int(m_alignment), m_picture);
    if (!text().isEmpty())
        paintCaption(painter);
    if (m_border) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        // Inside the border, a frame in the highlight colour.
        const int inset = m_border ? 1 : 0;
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(inset, inset, -1 - inset, -1 - inset));
    }
}

} // namespace zib::widgets
