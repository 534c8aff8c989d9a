#pragma once

#include "catalogs/acronyms.h"
#include "catalogs/palette.h"
#include "catalogs/palettecell.h"
#include "controls/checkbox.h"
#include "controls/form.h"
#include "controls/imagebox.h"
#include "controls/label.h"
#include "controls/listbox.h"
#include "controls/popupmenu.h"
#include "controls/surface.h"

#include <array>

class QAction;

namespace zib {

// The program's one window, with its handlers. Controls keep the names the rest of the
// program knows them by.
class principal : public controls::Form {
public:
    explicit principal(platform::Desktop &desktop);
    ~principal() override;

    // The title strip and its children, front to back: lbl_minimo, lbl_salir, Label1(0),
    // Image1, Image2, Label1(1).
    controls::PictureBox *barra;
    controls::Label *lbl_minimo;
    controls::Label *lbl_salir;
    std::array<controls::Label *, 2> Label1;
    controls::ImageBox *Image1;
    controls::ImageBox *Image2;

    controls::ListBox *Lista1;
    controls::Label *muestra;
    controls::Label *lbl_X;
    controls::CheckBox *onTop;
    controls::PictureBox *Picture1;
    std::array<controls::ImageBox *, kPaletteCount> iconoX; // inside Picture1
    controls::ListBox *ListaA;
    controls::ListBox *ListaB;
    controls::ListBox *Lista2;

    // The tray pop-up; the root is never shown as a menu bar.
    controls::PopupMenu mnu_top{QStringLiteral("Opciones")};
    QAction *mnushow;
    QAction *mnuTray;
    QAction *xx;
    QAction *mnuexit;

    AcronymCells AcronymTable;

    // Painters: a 64-band gradient over a surface, and the strip bar over val per cent of a
    // picture box.
    void FadeBox(controls::Surface &frm, const qint32 &colStart, const qint32 &colEnd);
    void spProg(qint16 &val, controls::PictureBox &qpic);
    // Brings the window forward and pops up the tray menu at the mouse.
    void SysTrayMouseEventHandler();

    void barra_MouseDown(int Button, int Shift, float x, float y);
    void Form_MouseDown(int Button, int Shift, float x, float y);
    void iconoX_Click(int Index);
    void Image1_MouseDown(int Button, int Shift, float x, float y);
    void lbl_minimo_Click();
    void lbl_salir_Click();
    void lbl_X_Click();
    void Lista1_Click();
    void ListaA_Click();
    void ListaB_Click();
    void onTop_Click();
    void mnuexit_Click();
    void mnushow_Click();
    void mnuTray_Click();

    // True from mnuTray_Click to mnushow_Click: hidden behind the tray icon, or iconified
    // where no tray shows it.
    bool inTray() const;

    // The closing message: four lines joined by CR LF, with the maker's two addresses.
    static QString goodbyeText();

protected:
    void Form_Load() override;

private:
    void buildStrip();
    void buildPage();
    void buildPalette();
    void buildMenu();
    void dragWindow(int Button);
    void nameForScreenReaders();
    qint64 iconHandle() const;
};

} // namespace zib
