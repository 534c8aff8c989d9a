#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

namespace zib::widgets {

// A surface in stepped rows of colour: a QLinearGradient blends every row where these step.
// The rows are worked out once for each size it takes. Presses fall through to the parent.
class Surface : public QWidget {
public:
    // The colour of each row, top to bottom, for a surface of the given size.
    using Rows = std::function<std::vector<QRgb>(QSize)>;

    Surface(QWidget *parent, Rows rows);

    // The colour painted over row y; 0 outside the rows.
    QRgb rowColour(int y) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void workOutRows();

    Rows m_rowsFor;
    std::vector<QRgb> m_rows;
    QSize m_rowsSize; // the size m_rows were worked out for
};

} // namespace zib::widgets
