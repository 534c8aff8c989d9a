#pragma once

#include "platform/basics.h"

#include <type_traits>

namespace paint {

// What spProg asks of the picture box it paints.
class StripBox {
public:
    virtual ~StripBox() = default;
    virtual void Cls() = 0;                        // wipes the drawing to the background colour
    virtual void setScaleHeight(float height) = 0; // each switches to a user scale
    virtual void setScaleWidth(float width) = 0;
    virtual void Line(float x1, float y1, float x2, float y2, platform::ColorRef color) = 0;
    virtual void Refresh() = 0; // shows the drawing at once
};

// Clears qpic and fills val per cent of its width, from the left, with 256 lines from
// pink-red at the top to deep purple at the bottom. A val above 100 is set to 100 in the
// caller's variable; 0 or less draws no line. The box keeps the user scale 100 x 256.
void spProg(qint16 &val, StripBox &qpic);

// The same for a picture box type that offers those operations by name.
template <typename Box, typename = std::enable_if_t<!std::is_base_of_v<StripBox, Box>>>
void spProg(qint16 &val, Box &qpic) {
    struct ByName final : StripBox {
        explicit ByName(Box &box) : b(box) {}
        void Cls() override { b.Cls(); }
        void setScaleHeight(float height) override { b.setScaleHeight(height); }
        void setScaleWidth(float width) override { b.setScaleWidth(width); }
        void Line(float x1, float y1, float x2, float y2, platform::ColorRef color) override {
            b.Line(x1, y1, x2, y2, color);
        }
        void Refresh() override { b.Refresh(); }
        Box &b;
    } byName(qpic);
    spProg(val, static_cast<StripBox &>(byName));
}

} // namespace paint
