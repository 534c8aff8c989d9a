#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

namespace zib::widgets {

// A painted surface whose drawing is kept and survives being covered; a QWidget forgets what
// was painted on it. A drawing of one colour a row (a clear surface, a vertical gradient) is
// kept as those colours once it has been shown; any other drawing is kept as an image.
// Presses fall through to the parent.
class Surface : public QWidget {
public:
    explicit Surface(QWidget *parent, QColor background = Qt::white);

    QColor background() const { return m_background; }
    void clear();    // wipes the kept drawing to the background
    QImage &image(); // the kept drawing as an image, always as large as the surface

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void keepRowsIfUniform();
    void paintRows(QPainter &painter, const QRect &part) const;

    QImage m_image;           // the drawing, unless it is kept as rows
    std::vector<QRgb> m_rows; // or the colour of each row, in a drawing m_rowsWidth wide
    int m_rowsWidth = 0;
    bool m_imageHandedOut = false; // someone may have drawn on m_image since it was checked
    QColor m_background;
};

} // namespace zib::widgets
