#include "app/principal.h"

#include "catalogs/emoticons.h"
#include "catalogs/pages.h"
#include "paint/spprog.h"
#include "platform/dialogs.h"
#include "platform/win32.h"
#include "platform/wndproc.h"
#include "tray/systray.h"
#include "winutil/piens.h"

#include <QFontDatabase>
#include <QIcon>

using platform::placeTwips;

namespace {

const QString kAppTitle = QStringLiteral("ZIB");

constexpr platform::ColorRef kBlue = 0x00FF0000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF,
                             kBlack = 0x00000000, kRed = 0x000000FF, kOnTopBack = 0x00CD8844;

// The faces the window asks for, or the closest free face where they are missing.
QFont faceFont(const QString &face, double points, bool bold) {
    QFont font;
    if (QFontDatabase::hasFamily(face)) {
        font.setFamily(face);
    } else if (face == QLatin1String("Times New Roman")) {
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    } else if (face == QLatin1String("Arial Black")) {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        bold = true;  // a heavy sans stands in for the black face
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

principal::principal(platform::IClipboard *clipboard)
    : Form(5295, 3585),
      m_ownClipboard(clipboard ? nullptr : std::make_unique<platform::QtClipboard>()),
      m_clipboard(clipboard ? *clipboard : *m_ownClipboard) {
    setIcon(QStringLiteral(":/icon"));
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

    Lista1->onClick([this] { Lista1_Click(); });
    ListaA->onClick([this] { ListaA_Click(); });
    ListaB->onClick([this] { ListaB_Click(); });
    lbl_X->onClick([this] { lbl_X_Click(); });
    onTop->onClick([this] { onTop_Click(); });
    client()->onMouseDown([this](int b, int s, float x, float y) { Form_MouseDown(b, s, x, y); });
    barra->inner()->onMouseDown(
        [this](int b, int s, float x, float y) { barra_MouseDown(b, s, x, y); });
    Image1->onMouseDown([this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); });
    lbl_minimo->onClick([this] { lbl_minimo_Click(); });
    lbl_salir->onClick([this] { lbl_salir_Click(); });
    mnushow->onClick([this] { mnushow_Click(); });
    mnuTray->onClick([this] { mnuTray_Click(); });
    mnuexit->onClick([this] { mnuexit_Click(); });
    SysTray::setMouseEventHandler([this] { SysTrayMouseEventHandler(); });
    onRestoreFromIcon([this] { mnushow_Click(); });
    nameForScreenReaders();
    if (!platform::canPinWindows())
        onTop->setToolTip(QStringLiteral("Este escritorio no permite mantener la ventana encima"));
}

principal::~principal() = default;

void principal::buildStrip() {
    barra = new platform::PictureBox(client(), 0, 0, 5385, 360, false);
    barra->inner()->setBackColor(kRed);
    QWidget *strip = barra->inner();

    // Created back to front: a later sibling is drawn over an earlier one.
    auto caption = [strip](platform::ColorRef color, int left) {
        auto *label = new platform::Label(strip);
        placeTwips(label, left, -15, 1440, 315);
        label->setTransparent(color);
        QFont font = faceFont(QStringLiteral("Arial Black"), 12, false);
        font.setStyleStrategy(QFont::NoAntialias);  // keeps the one-pixel shadow crisp
        label->setFont(font);
        label->setCaption(QStringLiteral("ZIB v1.0"));
        return label;
    };
    Label1[1] = caption(kBlack, 915);
    Image2 = new platform::ImageBox(strip, QStringLiteral(":/glyphs"));
    Image2->move(platform::pixelsFromTwips(4425), platform::pixelsFromTwips(60));
    Image1 = new platform::ImageBox(strip, QStringLiteral(":/logo"));
    Image1->move(platform::pixelsFromTwips(150), platform::pixelsFromTwips(30));
    Label1[0] = caption(kYellow, 900);
    lbl_salir = new platform::Label(strip);
    placeTwips(lbl_salir, 4950, 0, 315, 315);
    lbl_minimo = new platform::Label(strip);
    placeTwips(lbl_minimo, 4425, 0, 240, 315);
}

void principal::buildPage() {
    QWidget *area = client();
    const QFont listFont = dialogFont();

    Lista1 = new platform::ListBox(area, false);
    placeTwips(Lista1, 75, 450, 2490, 1230);
    Lista1->setFont(listFont);

    muestra = new platform::Label(area);
    placeTwips(muestra, 2700, 675, 2490, 540);
    muestra->setColors(kBlue, platform::kSystemWindowBackground);
    muestra->setFont(faceFont(QStringLiteral("Times New Roman"), 18, true));
    muestra->setSingleBorder(true);
    muestra->setAlignment(Qt::AlignCenter);
    muestra->setWordWrap(true);  // the longest meanings take two lines at 10 points
    muestra->setCaption(QStringLiteral("*<:-)"));

    lbl_X = new platform::Label(area);
    placeTwips(lbl_X, 2700, 1425, 1215, 285);
    lbl_X->setColors(kBlue, kWhite);
    lbl_X->setFont(faceFont(QStringLiteral("Times New Roman"), 9.75, false));
    lbl_X->setSingleBorder(true);
    lbl_X->setAlignment(Qt::AlignCenter);
    lbl_X->setCaption(QStringLiteral("Acronimos"));

    onTop = new platform::CheckBox(area, QStringLiteral("On Top"));
    placeTwips(onTop, 4200, 1425, 1065, 270);
    onTop->setFont(listFont);
    onTop->setColors(kWhite, kOnTopBack);
    onTop->setValue(1);

    Picture1 = new platform::PictureBox(area, 75, 1800, 5115, 1665, true);
    Picture1->inner()->setBackColor(kWhite);
    Picture1->setFocusPolicy(Qt::TabFocus);
    buildPalette();

    ListaA = new platform::ListBox(area, false);
    placeTwips(ListaA, 75, 4425, 2490, 1620);
    ListaA->setFont(listFont);
    ListaA->setForeColor(kRed);

    ListaB = new platform::ListBox(area, true);
    placeTwips(ListaB, 2700, 4425, 2490, 1620);
    ListaB->setFont(listFont);
    ListaB->setForeColor(kBlue);

    Lista2 = new platform::ListBox(area, false);
    placeTwips(Lista2, 300, 6225, 3090, 840);
    Lista2->setFont(listFont);
}

void principal::buildPalette() {
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        // Each cell is exactly as large as its picture.
        auto *cell = new platform::ImageBox(Picture1->inner(),
                                            QStringLiteral(":/palette/%1").arg(n, 2, 10, QChar('0')));
        cell->move(platform::pixelsFromTwips(zib::PaletteCellLeft(n)),
                   platform::pixelsFromTwips(zib::PaletteCellTop(n)));
        cell->onClick([this, n] { iconoX_Click(n); });
        cell->setAccessibleName(QStringLiteral("%1 %2").arg(
            QString::fromLatin1(zib::PaletteCodes[n]), QString::fromUtf8(zib::PaletteDescriptions[n])));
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
    mnu_top.setVisible(false);
    mnushow = new platform::MenuItem(QStringLiteral("Mostrar"), &mnu_top);
    mnuTray = new platform::MenuItem(QStringLiteral("Minimizar"), &mnu_top);
    xx = new platform::MenuItem(QStringLiteral("-"), &mnu_top);
    mnuexit = new platform::MenuItem(QStringLiteral("E&xit"), &mnu_top);
}

void principal::Form_Load() {
    setHeightTwips(3675);
    // Painted into the kept images before the window is first shown.
    FadeBox(*this->client(), 0x00FFBC79, 0x008C4600);
    qint16 full = 100;
    spProg(full, *barra);
    SysTray::HookWindow(hWnd());
    SysTray::AddTrayIcon(hWnd(), Icon(), Icon(), kAppTitle);
    Hide();
    // Tray commands chosen in this second run inside it, "E&xit" among them.
    const float second = 1.0f;
    piens::WaitSeconds(second);
    mnushow_Click();
    piens::SetTopMost(*this);
    zib::FillEmoticonLists(*Lista1, *Lista2);
    zib::FillAcronymLists(AcronymTable, *ListaA, *ListaB);
}

void principal::SysTrayMouseEventHandler() {
    platform::win32().SetForegroundWindow(hWnd());
    PopupMenu(mnu_top);
}

void principal::dragWindow(int Button) {
    if (Button != 1)
        return;
    platform::win32().ReleaseCapture();
    platform::win32().SendMessageA(hWnd(), platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, 0);
}

void principal::Form_MouseDown(int Button, int, float, float) { dragWindow(Button); }
void principal::barra_MouseDown(int Button, int, float, float) { dragWindow(Button); }
void principal::Image1_MouseDown(int Button, int, float, float) { dragWindow(Button); }

void principal::lbl_minimo_Click() { mnuTray_Click(); }
void principal::lbl_salir_Click() { mnuexit_Click(); }

void principal::mnuTray_Click() {
    piens::SetNotTopMost(*this);
    mnuTray->setVisible(false);
    mnushow->setVisible(true);
    xx->setVisible(false);
    mnuexit->setVisible(false);
    SysTray::HookWindow(hWnd());
    SysTray::AddTrayIcon(hWnd(), Icon(), Icon(), kAppTitle);
    Hide();
}

void principal::mnushow_Click() {
    mnuTray->setVisible(true);
    mnushow->setVisible(false);
    xx->setVisible(true);
    mnuexit->setVisible(true);
    SysTray::UnhookWindow();
    Show();
    SysTray::RemoveTrayIcon();
    piens::SetTopMost(*this);
    onTop->setValue(1);  // raises onTop_Click only when the box was clear
}

bool principal::inTray() const { return SysTray::IsHooked != 0; }

QString principal::goodbyeText() {
    return QStringLiteral("Mas utilidades en : ") + QStringLiteral(ZIB_MAKER_WEB_ADDRESS) +
           QStringLiteral("\r\n\r\nSi el programa te es de utilidad, escribeme a:\r\n") +
           QStringLiteral(ZIB_MAKER_MAIL_ADDRESS);
}

void principal::mnuexit_Click() {
    Hide();
    platform::win32().MsgBox(goodbyeText(), platform::vbInformation,
                             QStringLiteral(" Dr. Vorlund's ZIB"));
    Unload();
    platform::win32().End();
}

void principal::onTop_Click() {
    if (onTop->Value() == 1)
        piens::SetTopMost(*this);
    else
        piens::SetNotTopMost(*this);
}

void principal::spProg(qint16 &val, platform::PictureBox &qpic) { paint::spProg(val, qpic); }

void principal::iconoX_Click(int Index) { zib::iconoX_Click(Index, *muestra, m_clipboard); }

void principal::lbl_X_Click() { zib::lbl_X_Click(*lbl_X, *Picture1, *ListaA, *ListaB); }

void principal::Lista1_Click() { zib::Lista1_Click(*Lista1, *Lista2, *muestra, m_clipboard); }

void principal::ListaA_Click() { zib::ListaA_Click(AcronymTable, *ListaA, *muestra, m_clipboard); }

void principal::ListaB_Click() { zib::ListaB_Click(AcronymTable, *ListaB, *muestra, m_clipboard); }
