// The window's search, a keystroke at a time: the key typed into the search field, the
// search over the catalogs, the results listed and the panel painted, beside a baseline that
// does the least a Qt program does to filter a list as one types (a proxy model's fixed-string
// filter over the same lines). With the built-in catalogs and with 1,000 rows of the user's.
// On Qt's offscreen platform: it needs no display.

#include "app/entrymodel.h"
#include "app/searchpanel.h"
#include "catalogs/search.h"
#include "catalogs/searchresults.h"
#include "stats.h"
#include "userstate/userrows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char *const kQueries[] = {"lo antes posible", "corazon", "te quiero", "asap", "qqq"};
constexpr double kFrameUs = 1e6 / 60;

// 500 emoticons and 500 acronyms of the user's, of the lengths people give them.
zib::Catalogs withUserRows() {
    std::string emoticons, acronyms;
    for (int n = 0; n < 500; ++n) {
        emoticons +=
            "Cara propia numero " + std::to_string(n) + "\t(^_" + std::to_string(n) + "_^)\n";
        acronyms += "U" + std::to_string(n) + "\tUna frase propia que dice " +
                    std::to_string(n * 7919 % 1000) + "\n";
    }
    zib::Problems problems;
    const auto e = zib::parseUserTable(zib::Entry::Kind::Emoticon, "e.tsv", emoticons, problems);
    const auto a = zib::parseUserTable(zib::Entry::Kind::Acronym, "a.tsv", acronyms, problems);
    return zib::mergeCatalogs(zib::search::builtinTables(), e, a, problems);
}

void type(QWidget *field, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
}

// Microseconds of each keystroke of every query, typed into field and painted in shown.
std::vector<double> keystrokes(QLineEdit *field, QWidget *shown) {
    std::vector<double> us;
    for (const char *query : kQueries) {
        field->clear();
        QCoreApplication::processEvents();
        for (const QChar c : QString::fromUtf8(query)) {
            const auto start = Clock::now();
            type(field, c);
            QCoreApplication::processEvents();
            shown->grab();
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    return us;
}

struct Figures {
    std::vector<double> zib, baseline, ratio; // medians of each round
};

Figures measure(const zib::Catalogs &catalogs, int rounds) {
    QWidget zibWindow;
    zibWindow.resize(353, 239);
    zib::EntryModel results;
    zib::SearchPanel panel(&results, &zibWindow);
    panel.setGeometry(5, 120, 341, 111);
    QObject::connect(&panel, &zib::SearchPanel::queryChanged, [&](const QString &query) {
        // As the window lists them: the lines a view shows are made.
        auto hits = std::make_shared<const std::vector<zib::SearchHit>>(
            zib::searchHits(query.toStdString(), catalogs));
        results.setEntriesMadeOnDemand(hits->size(), [&catalogs, hits](std::size_t row) {
            return zib::hitEntry((*hits)[row], catalogs);
        });
    });
    zibWindow.show();
    panel.open();

    // The baseline lists every line a search could show and filters them as the text changes.
    QStringList lines;
    for (const auto &row : catalogs.emoticons)
        lines << QString::fromStdString(row.key + " \u2192 " + row.copied);
    for (const auto &row : catalogs.acronyms)
        lines << QString::fromStdString(row.key + " \u2192 " + row.copied)
              << QString::fromStdString(row.copied + " \u2192 " + row.key);
    QWidget baseWindow;
    baseWindow.resize(353, 239);
    QWidget basePanel(&baseWindow);
    basePanel.setGeometry(5, 120, 341, 111);
    auto *column = new QVBoxLayout(&basePanel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit(&basePanel);
    auto *list = new QListView(&basePanel);
    column->addWidget(field);
    column->addWidget(list);
    QStringListModel model(lines);
    QSortFilterProxyModel filter;
    filter.setSourceModel(&model);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    list->setModel(&filter);
    QObject::connect(field, &QLineEdit::textChanged, &filter,
                     &QSortFilterProxyModel::setFilterFixedString);
    baseWindow.show();

    auto *const searchField = panel.findChild<QLineEdit *>(QStringLiteral("searchField"));
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        const bool zibFirst = round % 2 == 0;
        std::vector<double> ours, theirs;
        if (zibFirst)
            ours = keystrokes(searchField, &panel);
        theirs = keystrokes(field, &basePanel);
        if (!zibFirst)
            ours = keystrokes(searchField, &panel);
        figures.zib.push_back(zib::bench::median(ours));
        figures.baseline.push_back(zib::bench::median(theirs));
        figures.ratio.push_back(figures.zib.back() / figures.baseline.back());
    }
    return figures;
}

void print(const char *what, const Figures &f) {
    std::printf("| %s | %.0f | %.0f | %.2f | %.2f | %.2f | %.1f %% |\n", what,
                zib::bench::median(f.zib), zib::bench::median(f.baseline),
                zib::bench::minOf(f.ratio), zib::bench::median(f.ratio), zib::bench::maxOf(f.ratio),
                100 * zib::bench::median(f.zib) / kFrameUs);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
    QApplication app(argc, argv);
    const Figures builtin = measure(zib::search::builtinCatalogs(), rounds);
    const zib::Catalogs userCatalogs = withUserRows();
    const Figures users = measure(userCatalogs, rounds);
    std::printf("\nThe search, a keystroke at a time (typed, searched, listed, painted), %d rounds"
                "\nof five queries; medians of the rounds, the ratio zib / baseline of each round,"
                "\nand zib's share of a frame at 60 Hz:\n\n",
                rounds);
    std::printf("| per keystroke (us) | zib | baseline filter | ratio min | median | max | of a "
                "frame |\n| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    print("built-in catalogs", builtin);
    print("with 1,000 user rows", users);
    return 0;
}
