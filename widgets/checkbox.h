#pragma once

#include <QCheckBox>

namespace zib::widgets {

// A check box that toggles on a left click anywhere on its width; QCheckBox answers only over
// its indicator and its text.
class WideCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override;
};

} // namespace zib::widgets
