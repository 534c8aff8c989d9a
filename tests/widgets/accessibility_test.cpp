#include "window_fixture.h"

#include "catalogs/palette.h"

#include <QAccessible>

using namespace zib;

namespace {

QString accessibleName(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(Window, EveryControlAUserCanReachHasAName) {
    const struct {
        QWidget *control;
        const char *name;
    } named[] = {
        {w.lbl_minimo, "Minimizar"},          {w.lbl_salir, "Cerrar"},
        {w.Lista1, "Emoticonos por nombre"},  {w.muestra, "Vista previa"},
        {w.lbl_X, "Cambiar de página"},       {w.onTop, "On Top"},
        {w.Picture1, "Paleta de emoticonos"}, {w.ListaA, "Acrónimos"},
        {w.ListaB, "Significados"},
    };
    for (const auto &n : named)
        EXPECT_EQ(accessibleName(n.control), QString::fromUtf8(n.name));
}

TEST_F(Window, EachPaletteCellSaysItsCodeAndWhatItShows) {
    const struct {
        int n;
        const char *name;
    } cells[] = {{0, ":-) cara sonriente"},
                 {21, "(^) tarta de cumpleaños con tres velas"},
                 {30, "(&) cara de perro"},
                 {51, ":-# cara con la boca cerrada con cremallera"}};
    for (const auto &c : cells)
        EXPECT_EQ(accessibleName(w.iconoX[size_t(c.n)]), QString::fromUtf8(c.name));
    QStringList all;
    for (controls::ImageBox *cell : w.iconoX) {
        const QString name = accessibleName(cell);
        EXPECT_GT(name.size(), 5);
        all << name;
    }
    all.removeDuplicates();
    EXPECT_EQ(all.size(), zib::kPaletteCount) << "no two cells share a name";
}
