#pragma once

#include "app/backgroundread.h"
#include "app/tray.h"
#include "catalogs/emoji.h"
#include "catalogs/searchresults.h"
#include "userstate/settings.h"
#include "widgets/borderedlabel.h"
#include "widgets/checkbox.h"
#include "widgets/flatbutton.h"
#include "widgets/frames.h"
#include "widgets/listview.h"
#include "widgets/surface.h"

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace zib {

class EmojiPage;
class EntryModel;
class EntryMenu;
class SearchPanel;
class Startup;
class UserData;

// The program's one window: emoticons by name with a preview of what a click copied, the
// palette of pictures or the acronym page, a title strip of its own, and the tray.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaletteCells = 52;

    // The lists hold the catalogs of userData, which the window also tells what is copied and
    // pinned; without one it shows the built-in catalogs and remembers nothing between runs.
    explicit MainWindow(platform::Desktop &desktop, UserData *userData = nullptr);
    ~MainWindow() override;

    platform::Desktop &desktop() const { return m_desktop; }
    const QIcon &icon() const { return m_icon; }

    // Paints the window and shows the tray icon; a second later, from the event loop, the
    // window, on top, with its lists filled (a tray command chosen meanwhile runs first).
    void start();
    // As the session's autostart starts it: painted and filled, but hidden behind the tray
    // icon with nothing copied, until "Mostrar" brings it. Where no tray shows icons within a
    // few seconds, start().
    void startInTray();

    // The page that shows below the preview: the palette, the two acronym lists, or the
    // emoji, made the first time it shows.
    enum class Page { Palette, Acronyms, Emoji };
    Page page() const { return m_page; }

    // On: the window never takes the keyboard focus, and a click on an entry types what it
    // copied into the window that has the focus; brought by a key, the window takes the focus
    // until a pick or Escape gives it back (bringBackByKey). Kept in the user's settings.
    bool insertionOn() const { return m_insertion; }
    void setInsertion(bool on);

    // Brought to the front by a key (zib --show or --toggle on a shortcut, or a start from
    // the command line): notes the other program's window that has the keyboard focus, before
    // the window raises itself, and takes the focus, so that the entries are moved through and
    // picked by keys as usual. With insertion on, a pick (Return, a click) gives that window
    // its focus back and types the text there; Escape gives it back with nothing typed.
    void bringBackByKey();
    // Between bringBackByKey and the pick or Escape that gives the focus back.
    bool broughtByKey() const { return m_byKeys; }
    // What a click on an emoticon or a picture copies ("Copiar como"), and the skin tone of
    // the emoji page; both kept in the user's settings.
    CopyAs copyAs() const { return m_copyAs; }
    void setCopyAs(CopyAs as);
    emoji::Tone skinTone() const { return m_skinTone; }
    void setSkinTone(emoji::Tone tone);

    // True from putAway to bringBack: hidden behind the tray icon, or iconified where no tray
    // shows it.
    bool isPutAway() const { return tray.listening(); }

    // Keeps the window above the others, or not, where it stands; a desktop that cannot is
    // passed over without a word.
    void setPinned(bool on);
    // Pinned above the others with "On Top" checked, as a window brought back is, where the
    // desktop pins windows.
    void pinAgain();
    // Asks the desktop again whether it pins windows: a window manager may start after zib.
    void askWhetherPinning();

    // The closing message: four lines joined by CR LF, with the maker's two addresses.
    static QString goodbyeText();

public slots:
    void setPage(zib::MainWindow::Page page);
    void switchPage();
    void showAcronymPage();
    void showEmoticonPage();
    // The emoji page, with the keyboard in its grid.
    void showEmojiPage();
    void pinAsTheBoxSays();
    void minimise();
    // Into the tray, or iconified where no tray shows the icon; and back, pinned.
    void putAway();
    void bringBack();
    void sayGoodbyeAndExit();
    void openSearch();
    // Pins or unpins the result selected in the search, or else the entry last copied.
    void toggleFavorite();
    // Reads the user's files again where they changed, and lists their rows.
    void readUserFilesAgain();
    void startWithSession(bool on);

signals:
    void pageChanged(zib::MainWindow::Page page);

protected:
    // The arrows, Home and End move the focus through the palette's cells in their grid;
    // Ctrl+Shift+C on a cell copies its picture, and the menu key opens a list entry's menu.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A left press on the background, the strip or the logo moves the window; a right press
    // there opens the window's menu.
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    widgets::Surface *const background; // the client area, painted with the gradient

    // The title strip and its children, back to front.
    widgets::Surface *const titleStrip;
    QLabel *captionShadow;
    QLabel *titleGlyphs; // the minimise and close glyphs, drawn as one picture
    QLabel *logo;
    QLabel *caption;
    widgets::FlatButton *closeButton;    // the hit area over the close glyph
    widgets::FlatButton *minimiseButton; // the hit area over the minimise glyph

    widgets::ListView *emoticonList;
    widgets::BorderedLabel *preview;
    widgets::FlatButton *pageSwitch; // names the page a click brings up
    widgets::WideCheckBox *onTopBox;
    QStackedWidget *pageStack; // the palette, or the acronym page holding the two lists
    widgets::SunkenBox *paletteBox;
    std::array<widgets::FlatButton *, kPaletteCells> paletteCells; // inside paletteBox
    widgets::ListView *acronymList;
    widgets::ListView *meaningList;
    SearchPanel *search;  // over the page while it is open
    EntryMenu *entryMenu; // the right button's menu of every entry

    Tray tray;

    // The window's own menu, on a right press on the strip or the background.
    QMenu *windowMenu;
    QAction *insertionAction; // "Escribir en la ventana activa", checkable, also Ctrl+E
    // "Iniciar con la sesión", checkable: writes or removes the session's autostart entry.
    QAction *startWithSessionAction;
    QMenu *copyAsMenu;              // "Copiar como": the code, the emoji or both, one checked
    QMenu *skinToneMenu;            // "Tono de piel": none or one of the five, one checked
    QAction *emojiPageAction;       // "Emoji", also Alt+J
    EmojiPage *emojiPage = nullptr; // in pageStack from the first time it shows

    void fillLists(bool copyFirst);
    // The lists' lines of catalogs, each made once it shows. Each gives the makers of the lines
    // shown before, which hold the catalogs they read.
    using ListMakers = std::vector<std::function<Entry(std::size_t)>>;
    ListMakers showLists(const std::shared_ptr<const Catalogs> &catalogs);
    // The lists after the user's tables were read again, each picked row kept.
    ListMakers showListsKeepingPicks(const std::shared_ptr<const Catalogs> &catalogs);
    // A read of the user's tables away from the window's thread, which then shows them.
    BackgroundRead::Read catalogRead();
    void buildTitleStrip();
    void buildPage();
    void buildPalette();
    void buildSearch();
    void nameParts(); // object names, by which tests find each part
    void nameForScreenReaders();
    void bindKeys();
    void focusPaletteCell(int cell);
    void buildWindowMenu();
    // "Copiar como", "Tono de piel" and the emoji page's item, with their kept choices.
    void buildEmojiMenus();
    EmojiPage &madeEmojiPage();
    // Shows and copies the text; once started, with insertion on, inserts it too.
    void showAndCopy(const QString &text, double points);
    // Shows and copies what a click on the entry copies, and remembers it.
    void copyEntry(const Entry &entry);
    // Copies the picture itself, enlarged by whole pixels, as an image alone; the preview
    // says which, and the entry is remembered as a click on it would be. Typed nowhere.
    void copyPicture(const Entry &picture);
    // The entry last copied, for Ctrl+D, and among the recent entries once startup is over.
    void rememberCopy(const Entry &entry);
    void copyEntryOf(const EntryModel *model, int row); // nothing outside its rows
    void listResults(const QString &query);
    // Lists the open search's results again, the entry selected still selected where it is
    // listed: the user's files changed under the keys that move through them.
    void listResultsAgain();
    // The menu of the entry at row, with the item its FavoriteRole calls for.
    void offerEntryMenu(const EntryModel *model, int row, const QPoint &globalPosition);
    // Every model of the window: the three lists', the palette's and the search's, and the
    // emoji page's once it is made.
    std::vector<EntryModel *> models() const;
    static EntryModel *modelOf(const widgets::ListView *list);
    // The menu key, or Shift+F10, on a list: true when it opened the picked entry's menu.
    bool openMenuByKey(QObject *watched, QEvent *event);
    // At `at` in the list's viewport, or at its picked entry where no entry lies there.
    void offerMenuOfList(widgets::ListView *list, const QPoint &at);
    // Pins the entry whose menu was chosen, or unpins it.
    void toggleMenuEntry();
    void tell(const std::vector<std::string> &problems) const;
    // A message box for each file set aside, and for the first write that failed since
    // writes last worked.
    void tellOfWrites();
    // Has a screen reader say what just changed, wherever the focus is.
    void announce(const QString &text);
    Startup &startup(); // made at the first start
    // How long after the window goes away it says where it went.
    static constexpr std::chrono::milliseconds kAwayNoticeDelay{300};

    platform::Desktop &m_desktop;
    // Whether the desktop keeps a window above the others: where it cannot, "On Top" shows
    // unchecked and out of reach, and the window is never said to be pinned.
    bool m_canPin = false;
    QIcon m_icon;
    bool m_exiting = false;
    int m_paletteFocus = 0; // the cell the Tab key reaches
    std::optional<settings::Settings> m_settings;
    bool m_insertion = false;
    bool m_byKeys = false;                      // see bringBackByKey
    bool m_movedByKeys = false;                 // while the copy is a list's move by keys
    platform::OtherWindow m_focusReturnsTo = 0; // where a pick by keys types
    // Notes where the keyboard focus is, for a window brought by a key.
    void noteFocusForKeys();
    // Leaves the mode bringBackByKey set: with insertion on the window refuses the focus again
    // and gives it back to the window noted (goes into the tray where the desktop cannot),
    // then calls `then`.
    void giveKeysBack(std::function<void()> then);
    CopyAs m_copyAs = CopyAs::Code;
    emoji::Tone m_skinTone = emoji::Tone::None;
    Page m_page = Page::Palette;
    bool m_started = false;                  // past the startup copy, which is never pasted
    std::unique_ptr<UserData> m_ownUserData; // when the caller passed none
    UserData &m_userData;
    EntryModel *m_pictures = nullptr; // the palette's cells, row by row
    EntryModel *m_results = nullptr;  // what the search lists
    std::optional<Entry> m_lastCopied;
    Entry m_menuEntry;           // the entry whose menu is open
    bool m_recordCopies = false; // from the end of startup: its own copy is no user's
    // Writes the recent entries a moment after a copy, away from the click that made it.
    QTimer *m_recentSaving = nullptr;
    BackgroundRead *m_catalogRead = nullptr; // the user's tables read again
    bool m_writeFailureTold = false;
    QWidget *m_focusBeforeSearch = nullptr;
    std::unique_ptr<Startup> m_startup;
};

} // namespace zib
