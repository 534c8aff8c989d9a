#pragma once

#include "controls/basics.h"

#include <QLabel>

namespace zib::controls {

// A label; a transparent one paints no background but still takes the mouse in its whole
// rectangle. Text is always plain: "&" and "<" show as themselves.
class Label : public QLabel, public ILabel {
public:
    explicit Label(QWidget *container);

    QString caption() const override { return text(); }
    void setCaption(const QString &text) override { setText(text); }
    double fontSize() const override { return font().pointSizeF(); }
    void setFontSize(double points) override;
    int top() const override;
    void setTop(int twips) override;

    void setColors(ColorRef foreground, ColorRef background); // opaque
    void setTransparent(ColorRef foreground);
    void setSingleBorder(bool on);
    void onClick(ClickHandler handler) { m_clicks.onClick(std::move(handler)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_border = false;
    Clicks m_clicks;
};

} // namespace zib::controls
