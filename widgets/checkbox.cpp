#include "widgets/checkbox.h"

namespace zib::widgets {

bool WideCheckBox::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

} // namespace zib::widgets
