#include "app/mainwindow.h"

#include "app/emojipage.h"
#include "app/entrymenu.h"
#include "app/entrymodel.h"
#include "app/layout.h"
#include "app/searchpanel.h"
#include "app/startup.h"
#include "assets/desktopicon.h"
#include "catalogs/emojisearch.h"
#include "catalogs/palette.h"
#include "catalogs/search.h"
#include "catalogs/tables.h"
#include "paint/gradient.h"
#include "paint/titlestrip.h"
#include "paint/wholepixels.h"
#include "platform/autostart.h"
#include "userstate/userdata.h"
#include "userstate/userpaths.h"
#include "widgets/accessible.h"
#include "widgets/checkablemenuitems.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <tuple>

namespace zib {

static_assert(MainWindow::kPaletteCells == kPaletteCount);
static_assert(layout::kCellColumns == kPaletteColumns);

namespace {

const QString kInsertionItem = QStringLiteral("Escribir en la ventana activa");
const QString kInsertionTip = QStringLiteral(
    "Cada clic pega además lo copiado en la ventana en la que escribes. Mientras está "
    "activo, esta ventana no recibe el teclado (Ctrl+E lo activa), salvo cuando la traes con "
    "una tecla (zib --show o zib --toggle en un atajo): entonces Intro escribe lo elegido en "
    "la ventana en la que escribías y Esc vuelve a ella sin escribir nada");
const QString kInsertionX11Only =
    QStringLiteral(". Con Wayland solo llega a las ventanas de X11 (XWayland), y lo elegido con "
                   "el teclado se escribe donde el compositor devuelve el foco: la ventana se "
                   "retira para ello");
const QString kInsertionNowhere = QStringLiteral(
    "Con Wayland esta ventana no puede escribir en la de otro programa: solo el compositor "
    "decide dónde va el teclado. «zib --copy CLAVE --paste» escribe donde el escritorio lo "
    "permite (sway y los demás de wlroots, KDE Plasma, GNOME); zib --doctor dice si aquí lo "
    "permite");

const QString kTitle = QStringLiteral("ZIB");
const QString kToAcronyms = QStringLiteral("Acronimos"); // the page switch's two captions
const QString kToEmoticons = QStringLiteral("Emoticons");

// Why a file could not be written, as the window says it.
QString reasonInSpanish(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("el disco está lleno");
    case EDQUOT:
        return QStringLiteral("se acabó la cuota de disco");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para escribir en la carpeta");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EWOULDBLOCK:
        return QStringLiteral("otro ZIB lo tiene bloqueado");
    case EIO:
        return QStringLiteral("error de entrada/salida del disco");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

QString noticeText(const WriteNotice &notice) {
    const QString file = QString::fromStdString(notice.file);
    if (notice.errorNumber == 0)
        return QStringLiteral("No se pudo leer %1; se guardó aparte como %2.")
            .arg(file, QString::fromStdString(notice.aside));
    return QStringLiteral("No se pudo guardar %1: %2.\n\nZIB conserva los cambios y los "
                          "guarda en cuanto pueda escribir el archivo.")
        .arg(file, reasonInSpanish(notice.errorNumber));
}

// How long after a copy the recent entries are written: the ending writes them too.
constexpr auto kRecentSaveDelay = std::chrono::milliseconds(1000);

// The menu key, or Shift+F10.
bool isMenuKey(const QKeyEvent &key) {
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

constexpr double kCodePoints = 18;    // the preview's size for emoticon codes
constexpr double kAcronymPoints = 10; // and for acronyms and their meanings

const QColor kSky(121, 188, 255), kNavy(0, 70, 140); // the background's gradient
const QColor kStripRed(255, 0, 0), kOnTopBack(68, 136, 205);

// Asked once a face: each question resolves the face through fontconfig again.
bool faceInstalled(const QString &face) {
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

// The small sans face of the lists and the check box.
QFont smallSans() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8);
    return font;
}

void setPointSize(QWidget *widget, double points) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
}

void setColours(QWidget *widget, const QColor &text, const QColor &back) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, back);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, QPalette::ColorRole role, const QColor &text) {
    QPalette palette = widget->palette();
    palette.setColor(role, text);
    widget->setPalette(palette);
}

// A picture at its own size, its first frame still. At a scale factor above 1 each pixel
// becomes a block: QLabel would smooth a picture it has to scale.
QPixmap blockPicture(const QImage &image, qreal ratio) {
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The palette's picture of a row of its catalog.
QString paletteResource(int row) {
    return QStringLiteral(":/palette/%1").arg(row, 2, 10, QChar('0'));
}

// The longest side of a copied picture: a chat shows it at its own size, about a line's
// height or two, each of its pixels a block of six (the 19-pixel pictures become 114).
constexpr int kCopiedPictureSide = 128;

bool isCopyImageKey(const QKeyEvent &key) {
    return key.key() == Qt::Key_C && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}

QLabel *pictureLabel(QLabel *label, const QString &picture, QPoint at) {
    const QImage image(picture);
    label->setPixmap(blockPicture(image, label->devicePixelRatioF()));
    label->resize(image.size());
    label->move(at);
    return label;
}

// Line n of a list, an emoticon with its emoji after its code in what a reader says; a line
// still shows the name alone.
EntryModel::EntryMaker listLines(Entry::Kind list, std::shared_ptr<const Catalogs> catalogs) {
    return [list, catalogs = std::move(catalogs)](std::size_t line) {
        Entry entry = listEntry(list, line, *catalogs);
        if (list == Entry::Kind::Emoticon)
            entry.spoken = emoji::namingEmoji(entry).spoken;
        return entry;
    };
}

} // namespace

MainWindow::MainWindow(platform::Desktop &desktop, UserData *userData)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      background(new widgets::Surface(this,
                                      [](QSize size) {
                                          return paint::gradientRows(size.width(), size.height(),
                                                                     kSky, kNavy);
                                      })),
      titleStrip(new widgets::Surface(
          background, [](QSize size) { return paint::stripRows(size.height(), kStripRed); })),
      tray(desktop, *this), m_desktop(desktop), m_icon(desktopIcon()),
      m_ownUserData(userData ? nullptr
                             : std::make_unique<UserData>(std::nullopt, search::builtinTables())),
      m_userData(userData ? *userData : *m_ownUserData) {
    setFixedSize(layout::kWindow);
    m_catalogRead = new BackgroundRead([this] { return catalogRead(); }, this);
    m_catalogRead->setObjectName(QStringLiteral("catalogRead"));
    m_recentSaving = new QTimer(this);
    m_recentSaving->setSingleShot(true);
    m_recentSaving->setInterval(kRecentSaveDelay);
    connect(m_recentSaving, &QTimer::timeout, this, [this] {
        tell(m_userData.saveRecent());
        tellOfWrites();
    });
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(layout::kClient);
    titleStrip->setObjectName(QStringLiteral("titleStrip"));
    titleStrip->setGeometry(layout::kTitleStrip);
    setWindowIcon(m_icon);
    buildTitleStrip();
    buildPage();
    windowMenu = new QMenu(this);
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    buildWindowMenu();
    buildEmojiMenus();
    startWithSessionAction = windowMenu->addAction(QStringLiteral("Iniciar con la sesión"));
    startWithSessionAction->setObjectName(QStringLiteral("startWithSessionAction"));
    startWithSessionAction->setCheckable(true);
    // Read each time the menu opens: the desktop's session settings may have changed it.
    connect(windowMenu, &QMenu::aboutToShow, this,
            [this] { startWithSessionAction->setChecked(platform::startsWithSession()); });
    connect(startWithSessionAction, &QAction::triggered, this, &MainWindow::startWithSession);

    // Keyboard order: the box, the names, the page switch, the palette, the meanings, the
    // acronyms. Of the palette only one cell is a stop, the one the arrows left the focus on;
    // the other labels and pictures never take the focus, and neither does the strip. Qt
    // orders only widgets that take the focus, so every cell takes it until it is in place.
    pageSwitch->setFocusPolicy(Qt::TabFocus);
    for (widgets::FlatButton *cell : paletteCells)
        cell->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(onTopBox, emoticonList);
    QWidget::setTabOrder(emoticonList, pageSwitch);
    QWidget::setTabOrder(pageSwitch, paletteCells.front());
    for (int n = 1; n < kPaletteCells; ++n)
        QWidget::setTabOrder(paletteCells[size_t(n - 1)], paletteCells[size_t(n)]);
    QWidget::setTabOrder(paletteCells.back(), acronymList); // left to right
    QWidget::setTabOrder(acronymList, meaningList);
    for (widgets::FlatButton *cell : paletteCells)
        cell->setFocusPolicy(cell == paletteCells.front() ? Qt::TabFocus : Qt::NoFocus);
    // The arrows move through the names from the start.
    emoticonList->setFocus();

    for (widgets::ListView *list : {emoticonList, acronymList, meaningList})
        connect(list, &widgets::ListView::entryPicked, this, [this, list](int row) {
            // A move by the keys copies, as ever; only a choice is typed into another window.
            const QScopedValueRollback<bool> moved(m_movedByKeys, list->movingByKeys());
            copyEntryOf(modelOf(list), row);
        });
    connect(pageSwitch, &widgets::FlatButton::clicked, this, &MainWindow::switchPage);
    connect(this, &MainWindow::pageChanged, this, [this](Page page) {
        pageSwitch->setCaption(page == Page::Palette ? kToAcronyms : kToEmoticons);
    });
    connect(onTopBox, &QCheckBox::stateChanged, this, &MainWindow::pinAsTheBoxSays);
    connect(minimiseButton, &widgets::FlatButton::clicked, this, &MainWindow::minimise);
    connect(closeButton, &widgets::FlatButton::clicked, this, &MainWindow::sayGoodbyeAndExit);
    connect(&tray.showAction(), &QAction::triggered, this, &MainWindow::bringBack);
    connect(&tray.minimiseAction(), &QAction::triggered, this, &MainWindow::putAway);
    connect(&tray.exitAction(), &QAction::triggered, this, &MainWindow::sayGoodbyeAndExit);
    desktop.onRestoredByDesktop(*this, [this] { bringBack(); });
    buildSearch();
    nameParts();
    nameForScreenReaders();
    bindKeys();
    askWhetherPinning();
}

void MainWindow::askWhetherPinning() {
    const bool couldPin = m_canPin;
    m_canPin = m_desktop.canPinWindows();
    onTopBox->setEnabled(m_canPin);
    onTopBox->setToolTip(
        m_canPin ? QString()
                 : QStringLiteral("Este escritorio no permite mantener la ventana encima"));
    if (!m_canPin) {
        const QSignalBlocker quiet(onTopBox); // nothing to unpin
        onTopBox->setChecked(false);
    } else if (!couldPin) {
        const QSignalBlocker quiet(onTopBox); // pinned by the caller
        onTopBox->setChecked(true);
    }
}

void MainWindow::buildTitleStrip() {
    // Created back to front: a later sibling is drawn over an earlier one.
    auto captionLabel = [this](const QColor &colour, const QRect &place) {
        auto *label = new QLabel(titleStrip);
        label->setAttribute(Qt::WA_NoMousePropagation);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(place);
        setTextColour(label, QPalette::WindowText, colour);
        QFont font = faceFont(QStringLiteral("Arial Black"), 12, false);
        font.setStyleStrategy(QFont::NoAntialias); // keeps the one-pixel shadow crisp
        label->setFont(font);
        label->setText(QStringLiteral("ZIB v1.0"));
        return label;
    };
    captionShadow = captionLabel(Qt::black, layout::kCaptionShadow);
    titleGlyphs =
        pictureLabel(new QLabel(titleStrip), QStringLiteral(":/glyphs"), layout::kTitleGlyphs);
    titleGlyphs->setAttribute(Qt::WA_NoMousePropagation);
    // The logo leaves its presses to the strip: a press on it moves the window.
    logo = pictureLabel(new QLabel(titleStrip), QStringLiteral(":/logo"), layout::kLogo);
    caption = captionLabel(Qt::yellow, layout::kCaption);
    closeButton = new widgets::FlatButton(titleStrip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(layout::kCloseArea);
    minimiseButton = new widgets::FlatButton(titleStrip);
    minimiseButton->setObjectName(QStringLiteral("minimiseButton"));
    minimiseButton->setGeometry(layout::kMinimiseArea);
}

void MainWindow::buildPage() {
    const QFont listFont = smallSans();
    auto list = [this, &listFont](QWidget *parent, const QRect &place) {
        auto *view = new widgets::ListView(parent);
        view->setModel(new EntryModel(this));
        view->setGeometry(place);
        view->setFont(listFont);
        // Presses on the frame, or below the last entry, stay in the list.
        view->setAttribute(Qt::WA_NoMousePropagation);
        return view;
    };
    emoticonList = list(background, layout::kEmoticonList);

    preview = new widgets::BorderedLabel(background);
    preview->setGeometry(layout::kPreview);
    setColours(preview, Qt::blue, QGuiApplication::palette().color(QPalette::Base));
    preview->setFont(faceFont(QStringLiteral("Times New Roman"), kCodePoints, true));
    preview->setAlignment(Qt::AlignCenter);
    preview->setWordWrap(true); // the longest meanings take two lines at 10 points
    preview->setText(QStringLiteral("*<:-)"));

    pageSwitch = new widgets::FlatButton(background);
    pageSwitch->setObjectName(QStringLiteral("pageSwitch"));
    pageSwitch->setGeometry(layout::kPageSwitch);
    setColours(pageSwitch, Qt::blue, Qt::white);
    pageSwitch->setFont(faceFont(QStringLiteral("Times New Roman"), 9.75, false));
    pageSwitch->setBlackBorder(true);
    pageSwitch->setCaptionAlignment(Qt::AlignCenter);
    pageSwitch->setCaption(kToAcronyms);

    onTopBox = new widgets::WideCheckBox(QStringLiteral("On Top"), background);
    onTopBox->setGeometry(layout::kOnTop);
    onTopBox->setFont(listFont);
    onTopBox->setAttribute(Qt::WA_NoMousePropagation);
    // A button fills its background with the Button role, not Window.
    QPalette boxColours = onTopBox->palette();
    boxColours.setColor(QPalette::WindowText, Qt::white);
    boxColours.setColor(QPalette::ButtonText, Qt::white);
    boxColours.setColor(QPalette::Button, kOnTopBack);
    onTopBox->setPalette(boxColours);
    onTopBox->setAutoFillBackground(true);
    onTopBox->setChecked(true);

    // One page at a time; the other is hidden, so it takes no keys and a screen reader does
    // not count it among what shows.
    pageStack = new QStackedWidget(background);
    pageStack->setObjectName(QStringLiteral("pageStack"));
    pageStack->setGeometry(layout::kPages);
    paletteBox =
        new widgets::SunkenBox(pageStack, QRect(QPoint(), layout::kPages.size()), Qt::white);
    buildPalette();
    pageStack->addWidget(paletteBox);

    auto *acronymPage = new QWidget(pageStack);
    acronymPage->setObjectName(QStringLiteral("acronymPage"));
    const QPoint pageOrigin = layout::kPages.topLeft();
    acronymList = list(acronymPage, layout::kAcronymList.translated(-pageOrigin));
    setTextColour(acronymList, QPalette::Text, Qt::red);
    meaningList = list(acronymPage, layout::kMeaningList.translated(-pageOrigin));
    setTextColour(meaningList, QPalette::Text, Qt::blue);
    pageStack->addWidget(acronymPage);
    pageStack->setCurrentWidget(paletteBox);
}

void MainWindow::buildPalette() {
    std::vector<Entry> pictures;
    for (int n = 0; n < kPaletteCells; ++n)
        pictures.push_back(
            emoji::namingEmoji(entryFor(Entry::Kind::Picture, n, m_userData.catalogs())));
    m_pictures = new EntryModel(this);
    m_pictures->setEntries(std::move(pictures));
    // A cell a row, each exactly as large as its picture.
    for (int n = 0; n < kPaletteCells; ++n) {
        const QModelIndex entry = m_pictures->index(n);
        auto *cell = new widgets::FlatButton(paletteBox->content());
        cell->setObjectName(QStringLiteral("paletteCell%1").arg(n));
        const QImage picture(paletteResource(m_pictures->entryAt(n)->row));
        cell->setPicture(blockPicture(picture, cell->devicePixelRatioF()));
        cell->setGeometry(QRect(layout::paletteCell(n), picture.size()));
        connect(cell, &widgets::FlatButton::clicked, this,
                [this, n] { copyEntryOf(m_pictures, n); });
        cell->setAccessibleName(entry.data(EntryModel::SpokenRole).toString());
        cell->installEventFilter(this);
        paletteCells[size_t(n)] = cell;
    }
}

void MainWindow::buildSearch() {
    m_results = new EntryModel(this);
    search = new SearchPanel(m_results, background);
    search->setGeometry(layout::kPages); // over the page, whichever shows
    search->setResultsFont(smallSans());
    entryMenu = new EntryMenu(this);
    for (const QString &keys : {QStringLiteral("Ctrl+F"), QStringLiteral("/")})
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this,
                &MainWindow::openSearch);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), this), &QShortcut::activated,
            this, &MainWindow::toggleFavorite);
    connect(search, &SearchPanel::queryChanged, this, &MainWindow::listResults);
    connect(search, &SearchPanel::chosen, this, [this](int row) { copyEntryOf(m_results, row); });
    connect(search, &SearchPanel::menuRequested, this,
            [this](int row, const QPoint &at) { offerEntryMenu(m_results, row, at); });
    connect(search, &SearchPanel::closed, this, [this] {
        QWidget *back = m_focusBeforeSearch;
        m_focusBeforeSearch = nullptr;
        if (back && back->focusPolicy() != Qt::NoFocus && back->isVisible())
            back->setFocus(Qt::OtherFocusReason);
        else
            emoticonList->setFocus(Qt::OtherFocusReason);
    });
    connect(entryMenu, &EntryMenu::toggled, this, &MainWindow::toggleMenuEntry);
    connect(entryMenu, &EntryMenu::imageChosen, this, [this] { copyPicture(m_menuEntry); });

    // The entries' own menus: a right press on a row picks it (and copies it) first.
    for (widgets::ListView *list : {emoticonList, acronymList, meaningList}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->installEventFilter(this);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &at) { offerMenuOfList(list, at); });
    }
    for (int n = 0; n < kPaletteCells; ++n) {
        widgets::FlatButton *cell = paletteCells[size_t(n)];
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cell, &QWidget::customContextMenuRequested, this,
                [this, cell, n](const QPoint &at) {
                    offerEntryMenu(m_pictures, n, cell->mapToGlobal(at));
                });
    }
    const auto isFavorite = [this](const Entry &entry) { return m_userData.isFavorite(entry); };
    for (EntryModel *model : models())
        model->setFavoriteTest(isFavorite);
}

std::vector<EntryModel *> MainWindow::models() const {
    std::vector<EntryModel *> all{modelOf(emoticonList), modelOf(acronymList), modelOf(meaningList),
                                  m_pictures, m_results};
    if (emojiPage)
        all.push_back(emojiPage->model());
    return all;
}

EntryModel *MainWindow::modelOf(const widgets::ListView *list) {
    return static_cast<EntryModel *>(list->model());
}

void MainWindow::nameParts() {
    // The surfaces, the buttons and the cells are named where they are made.
    const std::pair<QObject *, const char *> parts[] = {
        {captionShadow, "captionShadow"},
        {titleGlyphs, "titleGlyphs"},
        {logo, "logo"},
        {caption, "caption"},
        {emoticonList, "emoticonList"},
        {preview, "preview"},
        {onTopBox, "onTopBox"},
        {paletteBox, "palette"},
        {acronymList, "acronymList"},
        {meaningList, "meaningList"},
        {search, "search"},
    };
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));
}

void MainWindow::nameForScreenReaders() {
    setAccessibleName(kTitle);
    widgets::exposeAsWindow(this);
    widgets::reportCheckableMenuItems();
    minimiseButton->setAccessibleName(QStringLiteral("Minimizar"));
    closeButton->setAccessibleName(QStringLiteral("Cerrar"));
    titleStrip->setAccessibleName(QStringLiteral("Barra de título"));
    logo->setAccessibleName(QStringLiteral("Logotipo de ZIB"));
    titleGlyphs->setAccessibleName(QStringLiteral("Botones de la barra de título"));
    emoticonList->setAccessibleName(QStringLiteral("Emoticonos por nombre"));
    // The preview and the page switch are read by their texts: a name would hide them.
    preview->setAccessibleDescription(QStringLiteral("Vista previa"));
    paletteBox->setAccessibleName(QStringLiteral("Paleta de emoticonos"));
    acronymList->setAccessibleName(QStringLiteral("Acrónimos"));
    meaningList->setAccessibleName(QStringLiteral("Significados"));
}

void MainWindow::bindKeys() {
    // Every action of the window has a key; the tooltips and the readers name them. The
    // buttons hold the first key of theirs, which readers name for the press.
    const struct {
        QKeySequence keys;
        void (MainWindow::*action)();
    } bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), &MainWindow::switchPage},
        {QKeySequence(Qt::ALT | Qt::Key_A), &MainWindow::showAcronymPage},
        {QKeySequence(Qt::ALT | Qt::Key_E), &MainWindow::showEmoticonPage},
        // Where a window manager takes Alt+F4 itself, its close comes to closeEvent.
        {QKeySequence(Qt::ALT | Qt::Key_F4), &MainWindow::sayGoodbyeAndExit},
    };
    for (const auto &binding : bindings)
        connect(new QShortcut(binding.keys, this), &QShortcut::activated, this, binding.action);

    const struct {
        widgets::FlatButton *button;
        QString tip;
        QKeySequence keys;
    } buttons[] = {
        {pageSwitch, QStringLiteral("Cambiar de página (Ctrl+Tab; Alt+A, Alt+E; Alt+J el emoji)"),
         QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {minimiseButton, QStringLiteral("Minimizar a la bandeja (Esc)"),
         QKeySequence(Qt::Key_Escape)},
        {closeButton, QStringLiteral("Cerrar (Ctrl+Q, Alt+F4)"),
         QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto &b : buttons) {
        b.button->setToolTip(b.tip);
        b.button->setShortcut(b.keys);
    }
}

void MainWindow::start() {
    // Started from the command line, as a key brings it: noted before the window shows, so
    // that a choice kept from the last run never locks the keyboard out of it.
    noteFocusForKeys();
    if (m_insertion)
        m_desktop.setTakesFocus(*this, true);
    startup().start();
}

void MainWindow::startInTray() {
    startup().startBehindIcon();
}

Startup &MainWindow::startup() {
    if (m_startup)
        return *m_startup;
    StartupSteps steps;
    steps.showIconAlone = [this] {
        tray.listen();
        tray.showIcon(m_icon, kTitle);
        m_desktop.hideWindow(*this);
    };
    steps.menuOpen = [this] { return tray.menuOpen(); };
    steps.showWindow = [this] {
        bringBack();
        setPinned(true);
        fillLists(true);
    };
    steps.trayShowsIcons = [this] { return m_desktop.trayShowsIcons(); };
    steps.stayBehindIcon = [this] {
        fillLists(false);
        putAway();
    };
    m_startup = std::make_unique<Startup>(m_desktop.clock(), std::move(steps));
    return *m_startup;
}

MainWindow::~MainWindow() {
    tell(m_userData.saveRecent());
}

void MainWindow::fillLists(bool copyFirst) {
    showLists(m_userData.sharedCatalogs());
    if (copyFirst)
        emoticonList->pick(0); // shows and copies the first code
    m_recordCopies = true;     // the startup copy above is no user's
    m_started = true;
}

MainWindow::ListMakers MainWindow::showLists(const std::shared_ptr<const Catalogs> &catalogs) {
    ListMakers replaced;
    for (const auto &[list, kind, count] :
         {std::tuple(emoticonList, Entry::Kind::Emoticon, catalogs->emoticons.size()),
          std::tuple(acronymList, Entry::Kind::Acronym, catalogs->acronyms.size()),
          std::tuple(meaningList, Entry::Kind::Meaning, catalogs->meaningOrder.size())})
        replaced.push_back(modelOf(list)->setEntriesMadeOnDemand(count, listLines(kind, catalogs)));
    return replaced;
}

void MainWindow::readUserFilesAgain() {
    int changed = UserData::Nothing;
    tell(m_userData.reloadChangedLists(changed));
    // The tables are read and merged, and the lists' lines made, on a thread of their own.
    if (m_userData.catalogFilesChanged())
        m_catalogRead->start();
    if (changed & UserData::Favorites)
        for (EntryModel *model : models())
            model->favoritesChanged();
    if (changed && search->isOpen())
        listResultsAgain();
}

BackgroundRead::Read MainWindow::catalogRead() {
    return [this, reading = m_userData.catalogReading()]() -> BackgroundRead::Finish {
        auto read = std::make_shared<CatalogReading::Result>(reading.run());
        if (!read->changed) // a change told twice, read the first time
            return {};
        return [this, read]() -> BackgroundRead::Leftovers {
            struct Replaced {
                CatalogFiles files;
                ListMakers lists;
            };
            auto replaced = std::make_shared<Replaced>();
            tell(m_userData.adoptCatalogs(std::move(*read), &replaced->files));
            replaced->lists = showListsKeepingPicks(m_userData.sharedCatalogs());
            if (search->isOpen())
                listResultsAgain();
            else // a closed search's lines would keep the old catalogs alive
                m_results->setEntries({});
            return replaced;
        };
    };
}

MainWindow::ListMakers
MainWindow::showListsKeepingPicks(const std::shared_ptr<const Catalogs> &shared) {
    // The rows picked stay picked, and nothing is copied: the built-in rows keep their
    // places, a meaning is found again by its row.
    const Catalogs &catalogs = *shared;
    const int emoticon = emoticonList->pickedRow();
    const int acronym = acronymList->pickedRow();
    const Entry *picked = modelOf(meaningList)->entryAt(meaningList->pickedRow());
    const std::string meaning = picked ? picked->key : std::string();
    const QSignalBlocker quietNames(emoticonList), quietAcronyms(acronymList),
        quietMeanings(meaningList);
    ListMakers replaced = showLists(shared);
    emoticonList->pick(emoticon < int(catalogs.emoticons.size()) ? emoticon : -1);
    acronymList->pick(acronym < int(catalogs.acronyms.size()) ? acronym : -1);
    // A meaning line's key is its meaning.
    const std::vector<int> &meanings = catalogs.meaningOrder;
    const auto place = std::find_if(meanings.begin(), meanings.end(), [&](int row) {
        return !meaning.empty() && catalogs.acronyms[std::size_t(row)].copied == meaning;
    });
    meaningList->pick(place == meanings.end() ? -1 : int(place - meanings.begin()));
    return replaced;
}

void MainWindow::tell(const std::vector<std::string> &problems) const {
    for (const std::string &problem : problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
}

void MainWindow::tellOfWrites() {
    for (const WriteNotice &notice : m_userData.takeNotices()) {
        const bool failed = notice.errorNumber != 0;
        if (failed && m_writeFailureTold)
            continue;
        m_writeFailureTold = m_writeFailureTold || failed;
        m_desktop.messageBox(noticeText(notice), platform::MessageIcon::None, {});
    }
    // Writes work again: the next failure is news.
    if (!m_userData.lastWriteFailed())
        m_writeFailureTold = false;
}

void MainWindow::paintEvent(QPaintEvent *) {
    // The fixed dialog frame: a raised edge of light, white and face grey over dark grey and
    // grey, then a row of face grey.
    QPainter painter(this);
    widgets::drawEdge(painter, size(), 0, widgets::kFaceGrey, QColor(64, 64, 64));
    widgets::drawEdge(painter, size(), 1, Qt::white, QColor(128, 128, 128));
    widgets::drawEdge(painter, size(), 2, widgets::kFaceGrey, widgets::kFaceGrey);
}

void MainWindow::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // The frame itself is no handle, and opens no menu.
    if (!layout::kClient.contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton)
        m_desktop.startMove(*this);
    else if (event->button() == Qt::RightButton)
        windowMenu->popup(event->globalPosition().toPoint());
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
    // The menu key where no entry's menu takes it: the window's own, at the widget that has
    // the keyboard, as a right press on the background opens it.
    if (!isMenuKey(*event))
        return QWidget::keyPressEvent(event);
    event->accept();
    const QWidget *at = focusWidget() ? focusWidget() : this;
    windowMenu->popup(at->mapToGlobal(at->rect().center()));
}

void MainWindow::buildWindowMenu() {
    insertionAction = windowMenu->addAction(kInsertionItem);
    insertionAction->setObjectName(QStringLiteral("insertionAction"));
    insertionAction->setCheckable(true);
    insertionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    insertionAction->setShortcutContext(Qt::WindowShortcut);
    windowMenu->setToolTipsVisible(true);
    addAction(insertionAction); // the key works with the menu closed
    connect(insertionAction, &QAction::triggered, this, [this](bool on) { setInsertion(on); });

    const platform::InsertionReach reach = m_desktop.insertionReach();
    if (reach == platform::InsertionReach::Nowhere) {
        insertionAction->setEnabled(false);
        insertionAction->setToolTip(kInsertionNowhere);
        return;
    }
    insertionAction->setToolTip(kInsertionTip + (reach == platform::InsertionReach::X11WindowsOnly
                                                     ? kInsertionX11Only
                                                     : QStringLiteral(".")));
    m_settings = settings::Settings::forUser(processEnvironment());
    Problems settingsProblems;
    const bool inserting = m_settings && m_settings->insertIntoFocusedWindow(&settingsProblems);
    tell(settingsProblems);
    if (inserting) {
        m_insertion = true;
        insertionAction->setChecked(true);
        m_desktop.setTakesFocus(*this, false);
    }
}

void MainWindow::setInsertion(bool on) {
    if (!insertionAction->isEnabled())
        return;
    insertionAction->setChecked(on);
    if (on == m_insertion)
        return;
    m_insertion = on;
    m_byKeys = false; // switched from inside the window: no window was noted for it
    m_desktop.setTakesFocus(*this, !on);
    announce(kInsertionItem +
             (on ? QStringLiteral(": activado") : QStringLiteral(": desactivado")));
    std::string error;
    if (m_settings && !m_settings->setInsertIntoFocusedWindow(on, error))
        std::fprintf(stderr, "zib: the choice is not kept for the next run: %s\n", error.c_str());
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_exiting) {
        event->accept();
        return;
    }
    // Closed from outside (the window manager's close, Alt+F4): the goodbye, as the glyph
    // says it, once the window manager's request has been answered.
    event->ignore();
    QTimer::singleShot(0, this, &MainWindow::sayGoodbyeAndExit);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (openMenuByKey(watched, event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int cell = m_paletteFocus;
    if (watched == paletteCells[size_t(cell)] && isCopyImageKey(*key)) {
        copyPicture(*m_pictures->entryAt(cell));
        return true;
    }
    if (watched != paletteCells[size_t(cell)] || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    constexpr int columns = layout::kCellColumns;
    int next = -1;
    switch (key->key()) {
    case Qt::Key_Left:
        next = cell - 1;
        break;
    case Qt::Key_Right:
        next = cell + 1;
        break;
    case Qt::Key_Up:
        next = cell - columns;
        break;
    case Qt::Key_Down:
        next = cell + columns;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = kPaletteCells - 1;
        break;
    default:
        return false;
    }
    // At an edge the focus stays where it is.
    if (next >= 0 && next < kPaletteCells)
        focusPaletteCell(next);
    return true;
}

void MainWindow::focusPaletteCell(int cell) {
    const bool hadFocus = paletteCells[size_t(m_paletteFocus)]->hasFocus();
    paletteCells[size_t(m_paletteFocus)]->setFocusPolicy(Qt::NoFocus);
    m_paletteFocus = cell;
    paletteCells[size_t(cell)]->setFocusPolicy(Qt::TabFocus);
    if (hadFocus)
        paletteCells[size_t(cell)]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setPinned(bool on) {
    if (on && !m_canPin)
        return;
    m_desktop.setPinned(*this, on);
}

void MainWindow::pinAsTheBoxSays() {
    setPinned(onTopBox->checkState() == Qt::Checked);
}

void MainWindow::minimise() {
    // With neither a tray nor a window manager the window would be lost: it stays, and
    // Escape still gives back the focus it took.
    if (!m_desktop.canBringBack())
        return giveKeysBack({});
    const QString told =
        m_desktop.trayShowsIcons()
            ? QStringLiteral("ZIB, en el área de notificación. Vuelve con Mostrar, en el menú "
                             "de su icono, o abriendo ZIB otra vez")
            : QStringLiteral("ZIB, minimizado. Vuelve desde la lista de ventanas, o abriendo "
                             "ZIB otra vez");
    putAway();
    // Told once the window has gone: a reader cuts off what it is saying when the active
    // window changes, which comes a few milliseconds after the hide. Brought back by then, it
    // says nothing.
    QTimer::singleShot(kAwayNoticeDelay, this, [this, told] {
        if (isPutAway())
            announce(told);
    });
}

void MainWindow::putAway() {
    setPinned(false);
    tray.offerItemsFor(true);
    tray.listen();
    tray.showIcon(m_icon, kTitle);
    m_desktop.hideWindow(*this);
    giveKeysBack({});
}

void MainWindow::noteFocusForKeys() {
    const platform::OtherWindow focused = m_desktop.focusedOtherWindow();
    // Brought again while it has the focus itself: the window noted before stays the one.
    if (focused || !m_byKeys)
        m_focusReturnsTo = focused;
    m_byKeys = true;
}

void MainWindow::bringBackByKey() {
    noteFocusForKeys();
    if (m_insertion)
        m_desktop.setTakesFocus(*this, true);
    if (isPutAway())
        bringBack();
    else
        pinAgain();
    m_desktop.activate(*this);
}

void MainWindow::giveKeysBack(std::function<void()> then) {
    if (!m_byKeys)
        return;
    m_byKeys = false;
    if (!m_insertion)
        return;
    m_desktop.setTakesFocus(*this, false);
    // Where no program may hand the focus to another, the desktop gives it back to the window
    // it came from once this one goes; the key that brought it brings it again.
    if (!m_desktop.canReturnFocus() && !isPutAway())
        putAway();
    m_desktop.returnFocus(m_focusReturnsTo, std::move(then));
}

void MainWindow::bringBack() {
    tray.offerItemsFor(false);
    tray.stopListening();
    m_desktop.showWindow(*this);
    tray.hideIcon();
    pinAgain();
}

void MainWindow::pinAgain() {
    askWhetherPinning();
    setPinned(true);
    if (m_canPin)
        onTopBox->setChecked(true); // pins once more only when the box was clear
}

QString MainWindow::goodbyeText() {
    return QStringLiteral("Mas utilidades en : ") + QStringLiteral(ZIB_MAKER_WEB_ADDRESS) +
           QStringLiteral("\n\nSi el programa te es de utilidad, escribeme a:\n") +
           QStringLiteral(ZIB_MAKER_MAIL_ADDRESS);
}

void MainWindow::sayGoodbyeAndExit() {
    // Chosen in the startup second: the window never comes.
    if (m_startup)
        m_startup->cancel();
    m_desktop.hideWindow(*this);
    m_desktop.messageBox(goodbyeText(), platform::MessageIcon::Information,
                         QStringLiteral(" Dr. Vorlund's ZIB"));
    m_exiting = true;
    close();
    m_desktop.endProgram();
}

void MainWindow::startWithSession(bool on) {
    QString error;
    if (!platform::setStartsWithSession(on, &error))
        m_desktop.messageBox((on ? QStringLiteral("No se pudo iniciar ZIB con la sesión:\n")
                                 : QStringLiteral("No se pudo dejar de iniciar ZIB con la "
                                                  "sesión:\n")) +
                                 error,
                             platform::MessageIcon::None, {});
    startWithSessionAction->setChecked(platform::startsWithSession());
}

void MainWindow::showAndCopy(const QString &text, double points) {
    setPointSize(preview, points);
    const bool sameText = preview->text() == text;
    preview->setText(text);
    m_desktop.clipboard().setText(text);
    announce(QStringLiteral("Copiado: ") + text);
    // The label tells a screen reader of a new text; a copy of the same one is news too.
    if (sameText) {
        QAccessibleEvent copied(preview, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&copied);
    }
    if (!m_insertion || !m_started || m_movedByKeys)
        return;
    if (m_byKeys)
        giveKeysBack([&desktop = m_desktop, text] { desktop.insertIntoFocusedWindow(text); });
    else
        m_desktop.insertIntoFocusedWindow(text);
}

void MainWindow::copyEntryOf(const EntryModel *model, int row) {
    if (const Entry *entry = model->entryAt(row))
        copyEntry(*entry);
}

void MainWindow::copyEntry(const Entry &result) {
    const bool isCode = result.kind == Entry::Kind::Emoticon ||
                        result.kind == Entry::Kind::Picture || result.kind == Entry::Kind::Emoji;
    showAndCopy(QString::fromStdString(emoji::copiedAs(result, m_copyAs, m_skinTone)),
                isCode ? kCodePoints : kAcronymPoints);
    rememberCopy(emoji::copiedEntry(result, m_skinTone));
}

void MainWindow::rememberCopy(const Entry &entry) {
    m_lastCopied = entry;
    if (!m_recordCopies)
        return;
    m_userData.recordCopy(entry);
    // One write for a run of clicks; the file is written and synced while nothing happens.
    if (!m_recentSaving->isActive())
        m_recentSaving->start();
}

void MainWindow::copyPicture(const Entry &picture) {
    if (picture.kind != Entry::Kind::Picture || picture.row < 0 || picture.row >= kPaletteCells)
        return;
    const QImage image(paletteResource(picture.row));
    const QString told = QStringLiteral("Imagen de ") + QString::fromStdString(picture.spoken);
    setPointSize(preview, kAcronymPoints); // a line of words, as the acronym page's
    preview->setText(told);
    m_desktop.clipboard().setImage(paint::enlargedByWholePixels(image, kCopiedPictureSide));
    announce(QStringLiteral("Copiado: ") + told);
    // The recent entries keep lines of text: the picture is kept as its entry, which copies
    // its code when chosen again.
    rememberCopy(picture);
}

void MainWindow::openSearch() {
    if (!search->isOpen())
        m_focusBeforeSearch = focusWidget();
    search->open();
}

void MainWindow::listResults(const QString &query) {
    const std::shared_ptr<const Catalogs> catalogs = m_userData.sharedCatalogs();
    if (query.trimmed().isEmpty()) {
        // A recalled entry stays as it was kept, so that its pin can be taken off.
        std::vector<Entry> results =
            recalledResults(m_userData.favorites(), m_userData.recent(), *catalogs);
        for (Entry &result : results)
            result = emoji::namingEmoji(std::move(result));
        m_results->setEntries(std::move(results));
        return;
    }
    // A found emoji shows the form with the kept tone that it copies, once.
    auto hits = std::make_shared<std::vector<SearchHit>>();
    std::vector<char> emojiListed(std::size_t(emoji::count()));
    for (SearchHit hit : searchHits(query.toStdString(), *catalogs)) {
        if (hit.entry->kind == Entry::Kind::Emoji) {
            if (m_skinTone != emoji::Tone::None)
                if (const int toned = emoji::copiedEntry(*hit.entry, m_skinTone).row;
                    toned != hit.entry->row && toned >= 0 && toned < emoji::count())
                    hit.entry = &emoji::foundEntry(toned);
            const int row = hit.entry->row;
            if (row >= 0 && row < emoji::count() &&
                std::exchange(emojiListed[std::size_t(row)], char(1)))
                continue;
        }
        hits->push_back(hit);
    }
    // A letter may find every row: only the lines a view shows are made. The hits point into
    // the catalogs, which stay alive with them through a reload.
    m_results->setEntriesMadeOnDemand(hits->size(), [catalogs, hits](std::size_t row) {
        return emoji::namingEmoji(hitEntry((*hits)[row], *catalogs));
    });
}

void MainWindow::listResultsAgain() {
    const Entry *entry = m_results->entryAt(search->selectedRow());
    const std::optional<Entry> selected = entry ? std::optional(*entry) : std::nullopt;
    listResults(search->query());
    if (!selected)
        return;
    for (int row = 0; row < m_results->rowCount(); ++row) {
        const Entry &result = *m_results->entryAt(row);
        if (result.kind == selected->kind && result.key == selected->key &&
            result.copied == selected->copied) {
            search->selectRow(row);
            return;
        }
    }
}

void MainWindow::toggleFavorite() {
    const Entry *selected = search->isOpen() ? m_results->entryAt(search->selectedRow()) : nullptr;
    if (selected)
        m_menuEntry = *selected;
    else if (m_lastCopied)
        m_menuEntry = *m_lastCopied;
    else
        return;
    toggleMenuEntry();
}

void MainWindow::toggleMenuEntry() {
    tell(m_userData.toggleFavorite(m_menuEntry));
    const QString entry =
        QString::fromStdString(m_menuEntry.spoken.empty() ? m_menuEntry.shown : m_menuEntry.spoken);
    announce((m_userData.isFavorite(m_menuEntry) ? QStringLiteral("Añadido a favoritos: ")
                                                 : QStringLiteral("Quitado de favoritos: ")) +
             entry);
    for (EntryModel *model : models())
        model->favoritesChanged();
    if (search->isOpen() && search->query().trimmed().isEmpty())
        listResultsAgain(); // the favourites lead that list: the pick follows its entry
    tellOfWrites();
}

void MainWindow::offerEntryMenu(const EntryModel *model, int row, const QPoint &globalPosition) {
    const Entry *entry = model->entryAt(row);
    if (!entry)
        return;
    m_menuEntry = *entry;
    entryMenu->popUp(model->index(row).data(EntryModel::FavoriteRole).toBool(), globalPosition,
                     entry->kind == Entry::Kind::Picture);
}

void MainWindow::offerMenuOfList(widgets::ListView *list, const QPoint &at) {
    const QModelIndex index = list->indexAt(at);
    const int row = index.isValid() ? index.row() : list->pickedRow();
    if (row < 0 || row >= list->model()->rowCount())
        return;
    const QPoint place =
        index.isValid() ? at : list->visualRect(list->model()->index(row, 0)).center();
    offerEntryMenu(modelOf(list), row, list->viewport()->mapToGlobal(place));
}

bool MainWindow::openMenuByKey(QObject *watched, QEvent *event) {
    // The menu key, or Shift+F10, opens the menu of the entry picked in a list.
    if (event->type() == QEvent::KeyPress) {
        auto *list = qobject_cast<widgets::ListView *>(watched);
        if (isMenuKey(*static_cast<QKeyEvent *>(event)) && list && list->pickedRow() >= 0) {
            offerMenuOfList(list,
                            list->visualRect(list->model()->index(list->pickedRow(), 0)).center());
            return true;
        }
    }
    return false;
}

void MainWindow::setPage(Page page) {
    if (page == m_page)
        return;
    m_page = page;
    // A focus on the page that goes moves on along the chain as the page hides.
    pageStack->setCurrentIndex(page == Page::Palette    ? 0
                               : page == Page::Acronyms ? 1
                                                        : pageStack->indexOf(&madeEmojiPage()));
    emit pageChanged(page);
    announce(page == Page::Acronyms  ? QStringLiteral("Página de acrónimos y significados")
             : page == Page::Palette ? QStringLiteral("Página de la paleta de emoticonos")
                                     : QStringLiteral("Página de emoji"));
}

void MainWindow::switchPage() {
    setPage(m_page == Page::Palette ? Page::Acronyms : Page::Palette);
}

void MainWindow::showAcronymPage() {
    setPage(Page::Acronyms);
}

void MainWindow::showEmoticonPage() {
    setPage(Page::Palette);
}

void MainWindow::showEmojiPage() {
    setPage(Page::Emoji);
    madeEmojiPage().grid()->setFocus(Qt::OtherFocusReason);
}

EmojiPage &MainWindow::madeEmojiPage() {
    if (emojiPage)
        return *emojiPage;
    emojiPage = new EmojiPage(m_skinTone, pageStack);
    pageStack->addWidget(emojiPage);
    emojiPage->model()->setFavoriteTest(
        [this](const Entry &entry) { return m_userData.isFavorite(entry); });
    connect(emojiPage, &EmojiPage::chosen, this,
            [this](int row) { copyEntryOf(emojiPage->model(), row); });
    connect(emojiPage, &EmojiPage::menuRequested, this,
            [this](int row, const QPoint &at) { offerEntryMenu(emojiPage->model(), row, at); });
    return *emojiPage;
}

void MainWindow::buildEmojiMenus() {
    if (!m_settings)
        m_settings = settings::Settings::forUser(processEnvironment());
    Problems problems;
    if (m_settings) {
        m_copyAs = m_settings->copyAs(&problems);
        m_skinTone = m_settings->skinTone(&problems);
    }
    tell(problems);

    // Radio items of a submenu, one a choice, the kept one checked.
    const auto choices = [this](QMenu *menu, const auto &items, auto chosen, auto choose) {
        auto *group = new QActionGroup(menu);
        for (const auto &[value, text, name] : items) {
            QAction *item = menu->addAction(text);
            item->setObjectName(QLatin1String(name));
            item->setCheckable(true);
            item->setChecked(value == chosen);
            group->addAction(item);
            connect(item, &QAction::triggered, this,
                    [this, choose, value = value] { (this->*choose)(value); });
        }
    };
    copyAsMenu = windowMenu->addMenu(QStringLiteral("Copiar como"));
    copyAsMenu->setObjectName(QStringLiteral("copyAsMenu"));
    const std::tuple<CopyAs, QString, const char *> copyChoices[] = {
        {CopyAs::Code, QStringLiteral("El código: (L)"), "copyAsCode"},
        {CopyAs::Emoji, QStringLiteral("El emoji: ❤️"), "copyAsEmoji"},
        {CopyAs::Both, QStringLiteral("Los dos: (L) ❤️"), "copyAsBoth"},
    };
    choices(copyAsMenu, copyChoices, m_copyAs, &MainWindow::setCopyAs);

    skinToneMenu = windowMenu->addMenu(QStringLiteral("Tono de piel"));
    skinToneMenu->setObjectName(QStringLiteral("skinToneMenu"));
    const std::tuple<emoji::Tone, QString, const char *> tones[] = {
        {emoji::Tone::None, QStringLiteral("Sin tono"), "skinToneNone"},
        {emoji::Tone::Light, QStringLiteral("Claro"), "skinToneLight"},
        {emoji::Tone::MediumLight, QStringLiteral("Claro medio"), "skinToneMediumLight"},
        {emoji::Tone::Medium, QStringLiteral("Medio"), "skinToneMedium"},
        {emoji::Tone::MediumDark, QStringLiteral("Oscuro medio"), "skinToneMediumDark"},
        {emoji::Tone::Dark, QStringLiteral("Oscuro"), "skinToneDark"},
    };
    choices(skinToneMenu, tones, m_skinTone, &MainWindow::setSkinTone);

    emojiPageAction = windowMenu->addAction(QStringLiteral("Emoji"));
    emojiPageAction->setObjectName(QStringLiteral("emojiPageAction"));
    emojiPageAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_J));
    emojiPageAction->setShortcutContext(Qt::WindowShortcut);
    addAction(emojiPageAction); // the key works with the menu closed
    connect(emojiPageAction, &QAction::triggered, this, &MainWindow::showEmojiPage);
}

void MainWindow::setCopyAs(CopyAs as) {
    copyAsMenu->actions()[int(as)]->setChecked(true); // the items in CopyAs's order
    if (as == m_copyAs)
        return;
    m_copyAs = as;
    announce(QStringLiteral("Copiar como: ") + (as == CopyAs::Code    ? QStringLiteral("el código")
                                                : as == CopyAs::Emoji ? QStringLiteral("el emoji")
                                                                      : QStringLiteral("los dos")));
    std::string error;
    if (m_settings && !m_settings->setCopyAs(as, error))
        std::fprintf(stderr, "zib: the choice is not kept for the next run: %s\n", error.c_str());
}

void MainWindow::setSkinTone(emoji::Tone tone) {
    if (tone == emoji::Tone::Mixed)
        tone = emoji::Tone::None;                         // no choice of the menu's
    skinToneMenu->actions()[int(tone)]->setChecked(true); // the items in Tone's order
    if (tone == m_skinTone)
        return;
    m_skinTone = tone;
    if (emojiPage)
        emojiPage->setTone(tone);
    if (search->isOpen())
        listResultsAgain();
    announce(QStringLiteral("Tono de piel: ") + skinToneMenu->actions()[int(tone)]->text());
    std::string error;
    if (m_settings && !m_settings->setSkinTone(tone, error))
        std::fprintf(stderr, "zib: the choice is not kept for the next run: %s\n", error.c_str());
}

void MainWindow::announce(const QString &text) {
    m_desktop.announcer().announce(*this, text);
}

} // namespace zib
