#pragma once

#include "platform/handles.h"

#include <type_traits>

namespace paint {

// What FadeBox asks of the surface it paints.
class FadeSurface {
public:
    virtual ~FadeSurface() = default;
    virtual qint32 ScaleMode() const = 0; // 3 is pixels
    virtual void setScaleMode(qint32 mode) = 0;
    virtual float ScaleWidth() const = 0; // the inner area in the current unit
    virtual float ScaleHeight() const = 0;
    virtual platform::Handle hDC() = 0; // the device context to fill on
};

// Paints the inner area of frm with 64 horizontal bands of solid colour, from colStart at
// the top to one step short of colEnd at the bottom (colours 0x00BBGGRR). The surface's
// scale mode is put back, unless a run-time error stops the routine first.
void FadeBox(FadeSurface &frm, const qint32 &colStart, const qint32 &colEnd);

// The same for any surface that offers ScaleMode, ScaleWidth, ScaleHeight and hDC by name.
template <typename Frm, typename = std::enable_if_t<!std::is_base_of_v<FadeSurface, Frm>>>
void FadeBox(Frm &frm, const qint32 &colStart, const qint32 &colEnd) {
    struct ByName final : FadeSurface {
        explicit ByName(Frm &surface) : s(surface) {}
        qint32 ScaleMode() const override { return s.ScaleMode(); }
        void setScaleMode(qint32 mode) override { s.setScaleMode(mode); }
        float ScaleWidth() const override { return s.ScaleWidth(); }
        float ScaleHeight() const override { return s.ScaleHeight(); }
        platform::Handle hDC() override { return s.hDC(); }
        Frm &s;
    } byName(frm);
    FadeBox(static_cast<FadeSurface &>(byName), colStart, colEnd);
}

} // namespace paint
