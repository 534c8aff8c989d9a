/*
 * Builds the program's one window from twip coordinates, wires its controls to handlers and moves
 * it between screen and tray. The constructor makes strip, page and menu in turn; Form_Load then
 * paints, shows the tray icon for a second, brings the window up and fills the lists. Clicks on
 * the lists, the palette and the page switch go, with the controls they need, to free functions of
 * the same name. mnuTray_Click and mnushow_Click undo one another, and the SysTray hook they set
 * and clear is the state inTray reads.
 */
#include "app/principal.h"

#include "catalogs/emoticonlists.h"
#include "catalogs/emoticons.h"
#include "catalogs/pages.h"
#include "paint/fadebox.h"
#include "paint/spprog.h"
#include "platform/desktop.h"
#include "tray/systray.h"
#include "winutil/piens.h"

#include <QAction>
#include <QFontDatabase>
#include <QHash>

namespace zib {

using controls::placeTwips;

namespace {

const QString kAppTitle = QStringLiteral("ZIB");

// The low byte is red and the third is blue, so 0x0000FFFF is red plus green, yellow, and
// kOnTopBack is red 0x44, green 0x88, blue 0xCD.
constexpr controls::ColorRef kBlue = 0x00FF0000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF,
                             kBlack = 0x00000000, kRed = 0x000000FF, kOnTopBack = 0x00CD8844;

// Asked once a face: each question resolves the face through fontconfig again.
bool faceInstalled(const QString &face) {
    // Kept for the whole run, missing faces included, so a font installed meanwhile is not noticed
    // until the next start.
    static QHash<QString, bool> known;
    auto it = known.constFind(face);
    if (it == known.constEnd())
        it = known.insert(face, QFontDatabase::hasFamily(face));
    return *it;
}

// The faces the window asks for, or the closest free face where they are missing.
QFont faceFont(const QString &face, double points, bool bold) {
    QFont font;
    if (faceInstalled(face)) {
        font.setFamily(face);
    } else if (face == QLatin1String("Times New Roman")) {
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    } else if (face == QLatin1String("Arial Black")) {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        bold = true; // a heavy sans stands in for the black face
    } else {
        font.setFamily(face);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The toolkit's default dialog font, for the list boxes and the check box.
QFont dialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8);
    return font;
}

} // namespace

// The size is in twips: at 15 to the pixel, 353 by 239. The three build calls come first because
// the tab order and the handlers below use the controls they create.
principal::principal(platform::Desktop &desktop) : Form(desktop, 5295, 3585) {
    setIcon(QStringLiteral(":/icon"), "ico");
    buildStrip();
    buildPage();
    buildMenu();

    // Keyboard order: onTop, Lista1, Lista2, Picture1, ListaB, ListaA; labels and images
    // never take the focus, and neither does the strip.
    QWidget::setTabOrder(onTop, Lista1);
    QWidget::setTabOrder(Lista1, Lista2);
    QWidget::setTabOrder(Lista2, Picture1);
    QWidget::setTabOrder(Picture1, ListaB);
    QWidget::setTabOrder(ListaB, ListaA);
    // The arrows move through the names from the start.
    Lista1->setFocus();

    Lista1->onClick([this] { Lista1_Click(); });
    ListaA->onClick([this] { ListaA_Click(); });
    ListaB->onClick([this] { ListaB_Click(); });
    lbl_X->onClick([this] { lbl_X_Click(); });
    // Connected after buildPage has set the box to 1, so that first value runs no handler.
    onTop->onClick([this] { onTop_Click(); });
    client()->onMouseDown([this](int b, int s, float x, float y) { Form_MouseDown(b, s, x, y); });
    barra->inner()->onMouseDown(
        [this](int b, int s, float x, float y) { barra_MouseDown(b, s, x, y); });
    Image1->onMouseDown([this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); });
    lbl_minimo->onClick([this] { lbl_minimo_Click(); });
    lbl_salir->onClick([this] { lbl_salir_Click(); });
    connect(mnushow, &QAction::triggered, this, [this] { mnushow_Click(); });
    connect(mnuTray, &QAction::triggered, this, [this] { mnuTray_Click(); });
    connect(mnuexit, &QAction::triggered, this, [this] { mnuexit_Click(); });
    SysTray::setMouseEventHandler([this] { SysTrayMouseEventHandler(); });
    desktop.setTrayMenu(&mnu_top);
    // When the desktop restores the window by itself, the same steps as "Mostrar" put the menu,
    // hook and tray icon back in order.
    desktop.onRestoredByDesktop(*this, [this] { mnushow_Click(); });
    nameForScreenReaders();
    if (!desktop.canPinWindows())
        onTop->setToolTip(QStringLiteral("Este escritorio no permite mantener la ventana encima"));
}

principal::~principal() = default;

void principal::buildStrip() {
    barra = new controls::PictureBox(client(), 0, 0, 5385, 360, false);
    barra->inner()->setBackColor(kRed);
    QWidget *strip = barra->inner();

    // Created back to front: a later sibling is drawn over an earlier one.
    auto caption = [strip](controls::ColorRef color, int left) {
        auto *label = new controls::Label(strip);
        placeTwips(label, left, -15, 1440, 315);
        label->setTransparent(color);
        QFont font = faceFont(QStringLiteral("Arial Black"), 12, false);
        font.setStyleStrategy(QFont::NoAntialias); // keeps the one-pixel shadow crisp
        label->setFont(font);
        label->setCaption(QStringLiteral("ZIB v1.0"));
        return label;
    };
    // The black copy stands 15 twips, one pixel at 96 dpi, right of the yellow one and is made
    // first, so the yellow text covers all but its edge.
    Label1[1] = caption(kBlack, 915);
    Image2 = new controls::ImageBox(strip, QStringLiteral(":/glyphs"));
    Image2->move(controls::pixelsFromTwips(4425), controls::pixelsFromTwips(60));
    Image1 = new controls::ImageBox(strip, QStringLiteral(":/logo"));
    Image1->move(controls::pixelsFromTwips(150), controls::pixelsFromTwips(30));
    Label1[0] = caption(kYellow, 900);
    // Made last, so these two captionless labels lie over the glyph picture and take its clicks;
    // Image2 itself has no handler.
    lbl_salir = new controls::Label(strip);
    placeTwips(lbl_salir, 4950, 0, 315, 315);
    lbl_minimo = new controls::Label(strip);
    placeTwips(lbl_minimo, 4425, 0, 240, 315);
}

void principal::buildPage() {
    QWidget *area = client();
    const QFont listFont = dialogFont();

    Lista1 = new controls::ListBox(area);
    placeTwips(Lista1, 75, 450, 2490, 1230);
    Lista1->setFont(listFont);

    muestra = new controls::Label(area);
    placeTwips(muestra, 2700, 675, 2490, 540);
    muestra->setColors(kBlue, controls::kSystemWindowBackground);
    muestra->setFont(faceFont(QStringLiteral("Times New Roman"), 18, true));
    muestra->setSingleBorder(true);
    muestra->setAlignment(Qt::AlignCenter);
    muestra->setWordWrap(true); // the longest meanings take two lines at 10 points
    muestra->setCaption(QStringLiteral("*<:-)"));

    lbl_X = new controls::Label(area);
    placeTwips(lbl_X, 2700, 1425, 1215, 285);
    lbl_X->setColors(kBlue, kWhite);
    lbl_X->setFont(faceFont(QStringLiteral("Times New Roman"), 9.75, false));
    lbl_X->setSingleBorder(true);
    lbl_X->setAlignment(Qt::AlignCenter);
    lbl_X->setCaption(QStringLiteral("Acronimos"));

    onTop = new controls::CheckBox(area, QStringLiteral("On Top"));
    placeTwips(onTop, 4200, 1425, 1065, 270);
    onTop->setFont(listFont);
    onTop->setColors(kWhite, kOnTopBack);
    onTop->setValue(1);

    Picture1 = new controls::PictureBox(area, 75, 1800, 5115, 1665, true);
    Picture1->inner()->setBackColor(kWhite);
    // Tab reaches the palette, but a click on it does not take the focus from the list.
    Picture1->setFocusPolicy(Qt::TabFocus);
    buildPalette();

    // Tops of 4425 and 6225 twips put this list and the next two below the form's bottom edge,
    // which Form_Load sets at 3675, so they begin out of sight.
    ListaA = new controls::ListBox(area);
    placeTwips(ListaA, 75, 4425, 2490, 1620);
    ListaA->setFont(listFont);
    ListaA->setForeColor(kRed);

    ListaB = new controls::ListBox(area);
    placeTwips(ListaB, 2700, 4425, 2490, 1620);
    ListaB->setFont(listFont);
    ListaB->setForeColor(kBlue);

    // Filled together with Lista1 and handed to Lista1_Click beside it; no click handler is
    // connected to it.
    Lista2 = new controls::ListBox(area);
    placeTwips(Lista2, 300, 6225, 3090, 840);
    Lista2->setFont(listFont);
}

void principal::buildPalette() {
    // Pictures are numbered with two digits, so cell 7 shows :/palette/07. Every slot of iconoX is
    // filled, since the array has kPaletteCount elements too.
    for (int n = 0; n < kPaletteCount; ++n) {
        // Each cell is exactly as large as its picture.
        auto *cell = new controls::ImageBox(
            Picture1->inner(), QStringLiteral(":/palette/%1").arg(n, 2, 10, QChar('0')));
        cell->move(controls::pixelsFromTwips(PaletteCellLeft(n)),
                   controls::pixelsFromTwips(PaletteCellTop(n)));
        cell->onClick([this, n] { iconoX_Click(n); });
        // Both arguments go in with one arg call, so a code that holds a percent sign and a digit
        // is not taken for a placeholder.
        cell->setAccessibleName(QStringLiteral("%1 %2").arg(
            QString::fromLatin1(PaletteCodes[n]), QString::fromUtf8(PaletteDescriptions[n])));
        iconoX[size_t(n)] = cell;
    }
}

void principal::nameForScreenReaders() {
    setAccessibleName(QStringLiteral("ZIB"));
    lbl_minimo->setAccessibleName(QStringLiteral("Minimizar"));
    lbl_salir->setAccessibleName(QStringLiteral("Cerrar"));
    barra->setAccessibleName(QStringLiteral("Barra de título"));
    Image1->setAccessibleName(QStringLiteral("Logotipo de ZIB"));
    Image2->setAccessibleName(QStringLiteral("Botones de la barra de título"));
    Lista1->setAccessibleName(QStringLiteral("Emoticonos por nombre"));
    muestra->setAccessibleName(QStringLiteral("Vista previa"));
    lbl_X->setAccessibleName(QStringLiteral("Cambiar de página"));
    Picture1->setAccessibleName(QStringLiteral("Paleta de emoticonos"));
    ListaA->setAccessibleName(QStringLiteral("Acrónimos"));
    ListaB->setAccessibleName(QStringLiteral("Significados"));
    Lista2->setAccessibleName(QStringLiteral("Códigos de los emoticonos"));
}

void principal::buildMenu() {
    mnushow = mnu_top.addAction(QStringLiteral("Mostrar"));
    mnuTray = mnu_top.addAction(QStringLiteral("Minimizar"));
    xx = mnu_top.addSeparator();
    mnuexit = mnu_top.addAction(QStringLiteral("E&xit"));
}

// The icon's identifier and the icon itself are one number: the icon's.
qint64 principal::iconHandle() const {
    // The key stays the same while the icon is not replaced, so Form_Load and mnuTray_Click
    // register the tray icon under one number.
    return icon().cacheKey();
}

void principal::FadeBox(controls::Surface &frm, const qint32 &colStart, const qint32 &colEnd) {
    paint::FadeBox(frm.image(), colStart, colEnd);
    frm.update();
}

void principal::spProg(qint16 &val, controls::PictureBox &qpic) {
    controls::Surface &surface = *qpic.inner();
    paint::spProg(val, surface.image(), controls::toQColor(surface.backColor()));
    surface.repaintNow();
}

void principal::Form_Load() {
    setHeightTwips(3675);
    // Painted into the kept images before the window is first shown.
    FadeBox(*this->client(), 0x00FFBC79, 0x008C4600);
    // spProg takes its percentage by reference, so 100, the whole bar, needs a variable.
    qint16 full = 100;
    spProg(full, *barra);
    SysTray::HookWindow(desktop(), this);
    SysTray::AddTrayIcon(desktop(), this, iconHandle(), icon(), kAppTitle);
    Hide();
    // Tray commands chosen in this second run inside it, "E&xit" among them.
    const float second = 1.0f;
    // A "Mostrar" chosen during the wait has already run mnushow_Click, which the next line calls
    // again, so that method must bear being run twice.
    piens::WaitSeconds(second, desktop().clock());
    mnushow_Click();
    piens::SetTopMost(*this);
    FillEmoticonLists(*Lista1, *Lista2);
    FillAcronymLists(AcronymTable, *ListaA, *ListaB);
}

void principal::SysTrayMouseEventHandler() {
    desktop().activate(*this);
    desktop().popUpMenu(mnu_top);
}

void principal::dragWindow(int Button) {
    if (Button != 1)
        return;
    desktop().startMove(*this);
}

void principal::Form_MouseDown(int Button, int, float, float) {
    dragWindow(Button);
}
void principal::barra_MouseDown(int Button, int, float, float) {
    dragWindow(Button);
}
void principal::Image1_MouseDown(int Button, int, float, float) {
    dragWindow(Button);
}

void principal::lbl_minimo_Click() {
    // With neither a tray nor a window manager the window would be lost: it stays.
    if (desktop().canBringBack())
        mnuTray_Click();
}
void principal::lbl_salir_Click() {
    mnuexit_Click();
}

void principal::mnuTray_Click() {
    // Unpinned while away; the box is left as it stands, since mnushow_Click sets it to 1 anyway.
    piens::SetNotTopMost(*this);
    mnuTray->setVisible(false);
    mnushow->setVisible(true);
    xx->setVisible(false);
    mnuexit->setVisible(false);
    // Hook and icon come before Hide, so the way back exists when the window goes.
    SysTray::HookWindow(desktop(), this);
    SysTray::AddTrayIcon(desktop(), this, iconHandle(), icon(), kAppTitle);
    Hide();
}

void principal::mnushow_Click() {
    mnuTray->setVisible(true);
    mnushow->setVisible(false);
    xx->setVisible(true);
    mnuexit->setVisible(true);
    SysTray::UnhookWindow(desktop());
    // Shown before the tray icon is removed, so the user is at no moment left without both.
    Show();
    SysTray::RemoveTrayIcon(desktop());
    // Coming back pins the window even if the box was clear before. The direct call is needed
    // because a box already at 1 raises no onTop_Click.
    piens::SetTopMost(*this);
    onTop->setValue(1); // raises onTop_Click only when the box was clear
}

bool principal::inTray() const {
    // The answer is SysTray's own hook state, with no second flag here that could disagree with
    // it.
    return SysTray::IsHooked != 0;
}

QString principal::goodbyeText() {
    return QStringLiteral("Mas utilidades en : ") + QStringLiteral(ZIB_MAKER_WEB_ADDRESS) +
           QStringLiteral("\r\n\r\nSi el programa te es de utilidad, escribeme a:\r\n") +
           QStringLiteral(ZIB_MAKER_MAIL_ADDRESS);
}

void principal::mnuexit_Click() {
    // The order matters: the window hides, the message is asked for while the form still exists,
    // and then the form is unloaded and the program ended.
    Hide();
    desktop().messageBox(goodbyeText(), platform::MessageIcon::Information,
                         QStringLiteral(" Dr. Vorlund's ZIB"));
    Unload();
    desktop().endProgram();
}

void principal::onTop_Click() {
    if (onTop->value() == 1)
        piens::SetTopMost(*this);
    else
        piens::SetNotTopMost(*this);
}

void principal::iconoX_Click(int Index) {
    // zib:: is needed here and in the handlers below: without it the name finds the member itself,
    // whose parameters do not fit.
    zib::iconoX_Click(Index, *muestra, desktop().clipboard());
}

void principal::lbl_X_Click() {
    // Switching pages gets no clipboard, unlike the handlers around it.
    zib::lbl_X_Click(*lbl_X, *Picture1, *ListaA, *ListaB);
}

void principal::Lista1_Click() {
    zib::Lista1_Click(*Lista1, *Lista2, *muestra, desktop().clipboard());
}

void principal::ListaA_Click() {
    zib::ListaA_Click(AcronymTable, *ListaA, *muestra, desktop().clipboard());
}

void principal::ListaB_Click() {
    zib::ListaB_Click(AcronymTable, *ListaB, *muestra, desktop().clipboard());
}

} // namespace zib
