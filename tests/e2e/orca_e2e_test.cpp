// What a blind user hears: the real Orca reading zib, driven by keys alone. One row a key
// sequence and a pattern that what Orca said after it must match, each on its own desktop
// from the window as startup leaves it, the emoticon list focused. The keys are pressed one
// at a time, each once Orca has gone quiet.

#include "orcasession.h"
#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <ostream>

namespace zib::e2e {
namespace {

struct SpokenCase {
    const char *name;
    QStringList keys; // X keysym names, as xdotool presses them; none: what startup says
    const char *pattern;
};

void PrintTo(const SpokenCase &c, std::ostream *os) {
    *os << c.name << " (" << c.keys.join(QLatin1Char(' ')).toStdString() << ")";
}

class OrcaSpeaks : public ::testing::TestWithParam<SpokenCase> {
protected:
    void SetUp() override {
        SessionOptions options;
        options.sessionBus = true;
        x = std::make_unique<XSession>(options);
        try {
            orca = std::make_unique<OrcaSession>(*x);
        } catch (const OrcaUnavailable &e) {
            GTEST_SKIP() << "Orca cannot speak here: " << e.what();
        }
    }
    void TearDown() override {
        if (HasFailure() && orca)
            for (const QString &line : orca->spoken())
                std::cerr << "spoken: " << line.toStdString() << '\n';
        endSession(x.get(), HasFailure());
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<OrcaSession> orca;
};

TEST_P(OrcaSpeaks, AfterTheKeys) {
    const SpokenCase &c = GetParam();
    orca->waitUntilQuiet();
    qsizetype mark = orca->mark();
    Process &zib =
        x->start(QStringLiteral("zib"), {QStringLiteral(ZIB_BINARY)}, OrcaSession::environment());
    const WindowId window = waitForMainWindow(*x, zib);
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    if (!c.keys.isEmpty()) {
        ASSERT_TRUE(x->activate(window)) << "the window cannot have the focus";
        orca->waitUntilQuiet();
        mark = orca->mark();
        // One key at a time, as a user who listens: a key interrupts what Orca was saying.
        for (qsizetype n = 0; n < c.keys.size(); ++n) {
            if (n > 0)
                orca->waitUntilQuiet();
            x->pressKeys({c.keys[n]});
        }
    }
    EXPECT_TRUE(orca->speaksAfter(mark, QRegularExpression(QString::fromUtf8(c.pattern))));
}

// Orca's own words (roles, key names) are English here: no Spanish locale is made for it.
const SpokenCase kSpoken[] = {
    {"Start", {}, "Angel 1, \\(A\\).*Copiado: \\(A\\)|Copiado: \\(A\\).*Angel 1, \\(A\\)"},
    {"DownReadsTheNextEntry", {QStringLiteral("Down")}, "Angel 2, 0:-\\)"},
    {"TabBackIntoTheListReadsItsEntry",
     {QStringLiteral("shift+Tab"), QStringLiteral("Tab")},
     "Emoticonos por nombre.*Angel 1, \\(A\\)"},
    {"ReturnSaysWhatItCopied",
     {QStringLiteral("Down"), QStringLiteral("Return")},
     "Copiado: 0:-\\)"},
    {"SpaceOnAPictureSaysWhatItCopied",
     {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")},
     "Copiado: :-\\)"},
    {"CtrlShiftCOnAPictureSaysItsImageWasCopied",
     {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+shift+c")},
     // The picture is named as a reader knows it: its code, its emoji, what it shows.
     "Copiado: Imagen de :-\\) .*cara sonriente"},
    {"ReturnOnASearchResultSaysWhatItCopied",
     {QStringLiteral("ctrl+f"), QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("a"),
      QStringLiteral("p"), QStringLiteral("Return")},
     "Copiado: Lo antes posible"},
    {"CtrlTabSaysThePage", {QStringLiteral("ctrl+Tab")}, "Página de acrónimos"},
    {"AltESaysThePage", {QStringLiteral("alt+a"), QStringLiteral("alt+e")}, "Página de la paleta"},
    {"TabReachesTheAcronymsFirst",
     {QStringLiteral("alt+a"), QStringLiteral("Tab"), QStringLiteral("Tab")},
     "\\| Acrónimos\\. \\|"},
    {"AltJSaysThePageAndReadsEachEmojiByItsName",
     {QStringLiteral("alt+j"), QStringLiteral("Right")},
     "Página de emoji.*cara sonriendo con ojos grandes"},
    {"SearchFieldIsNamed", {QStringLiteral("ctrl+f")}, "Buscar"},
    {"CtrlDSaysTheFavouriteAdded", {QStringLiteral("ctrl+d")}, "Añadido a favoritos: Angel 1"},
    {"CtrlDTwiceSaysItRemoved",
     {QStringLiteral("ctrl+d"), QStringLiteral("ctrl+d")},
     "Quitado de favoritos: Angel 1"},
    {"CtrlESaysInsertionOn", {QStringLiteral("ctrl+e")}, "Escribir en la ventana activa: activado"},
    {"MenuItemSaysItIsUnchecked",
     {QStringLiteral("shift+Tab"), QStringLiteral("shift+F10"), QStringLiteral("Down")},
     "Escribir en la ventana activa.*not checked"},
    {"EscapeSaysWhereTheWindowWent", {QStringLiteral("Escape")}, "área de notificación"},
};

INSTANTIATE_TEST_SUITE_P(Rows, OrcaSpeaks, ::testing::ValuesIn(kSpoken),
                         [](const ::testing::TestParamInfo<SpokenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zib::e2e
