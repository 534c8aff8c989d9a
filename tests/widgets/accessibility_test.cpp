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
        {w.minimiseButton, "Minimizar"},           {w.closeButton, "Cerrar"},
        {w.emoticonList, "Emoticonos por nombre"}, {w.preview, "Vista previa"},
        {w.pageSwitch, "Cambiar de página"},       {w.onTopBox, "On Top"},
        {w.paletteBox, "Paleta de emoticonos"},    {w.acronymList, "Acrónimos"},
        {w.meaningList, "Significados"},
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
        EXPECT_EQ(accessibleName(w.paletteCells[size_t(c.n)]), QString::fromUtf8(c.name));
    QStringList all;
    for (widgets::Label *cell : w.paletteCells) {
        const QString name = accessibleName(cell);
        EXPECT_GT(name.size(), 5);
        all << name;
    }
    all.removeDuplicates();
    EXPECT_EQ(all.size(), zib::kPaletteCount) << "no two cells share a name";
}
