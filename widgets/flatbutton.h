#pragma once

#include <QAbstractButton>
#include <QPixmap>

class QPainter;

namespace zib::widgets {

// A button that paints as a label: QPushButton and QToolButton draw the style's bevel.
// It shows its picture, or its caption in its font and colour, on the Window role's colours,
// with an optional black border and a frame in the highlight colour while it has the focus.
class FlatButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit FlatButton(QWidget *parent);

    // Shown at its own size in the top left corner.
    void setPicture(const QPixmap &picture);
    void setBlackBorder(bool on);
    void setCaptionAlignment(Qt::Alignment alignment);
    // A new caption that keeps the shortcut: QAbstractButton::setText replaces the shortcut
    // with the caption's mnemonic.
    void setCaption(const QString &caption);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCaption(QPainter &painter) const;

    QPixmap m_picture;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_border = false;
};

} // namespace zib::widgets
