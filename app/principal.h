#pragma once

#include "catalogs/acronyms.h"
#include "catalogs/palette.h"
#include "paint/fadebox.h"
#include "platform/clipboard.h"
#include "platform/forms.h"

#include <array>
#include <memory>

// The program's one window, laid out as designed, with its handlers. Controls keep the names
// the rest of the program knows them by.
class principal : public platform::Form {
public:
    explicit principal(platform::IClipboard *clipboard = nullptr);
    ~principal() override;

    // The title strip and its children, front to back: lbl_minimo, lbl_salir, Label1(0),
    // Image1, Image2, Label1(1).
    platform::PictureBox *barra;
    platform::Label *lbl_minimo;
    platform::Label *lbl_salir;
    std::array<platform::Label *, 2> Label1;
    platform::ImageBox *Image1;
    platform::ImageBox *Image2;

    platform::ListBox *Lista1;
    platform::Label *muestra;
    platform::Label *lbl_X;
    platform::CheckBox *onTop;
    platform::PictureBox *Picture1;
    std::array<platform::ImageBox *, zib::kPaletteCount> iconoX;  // inside Picture1
    platform::ListBox *ListaA;
    platform::ListBox *ListaB;
    platform::ListBox *Lista2;

    // The tray pop-up; the root is never shown as a menu bar.
    platform::MenuItem mnu_top{QStringLiteral("Opciones")};
    platform::MenuItem *mnushow;
    platform::MenuItem *mnuTray;
    platform::MenuItem *xx;
    platform::MenuItem *mnuexit;

    zib::AcronymCells AcronymTable;

    // Painters: a 64-band gradient over any surface with a scale and a device context, and
    // the strip bar over val per cent of a picture box.
    template <typename Frm>
    void FadeBox(Frm &frm, const qint32 &colStart, const qint32 &colEnd) {
        paint::FadeBox(frm, colStart, colEnd);
    }
    void spProg(qint16 &val, platform::PictureBox &qpic);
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

    std::unique_ptr<platform::IClipboard> m_ownClipboard;
    platform::IClipboard &m_clipboard;
};
