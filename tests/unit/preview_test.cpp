#include "catalogs/preview.h"

#include "fake_controls.h"

#include <gtest/gtest.h>

using namespace zib;

TEST(ShowAndCopy, SetsSizeThenTextThenEmptiesAndCopiesThePreview) {
    fakes::Log log;
    fakes::Label muestra(log, QStringLiteral("*<:-)"));
    fakes::Clipboard clipboard(log);

    zib::ShowAndCopy(muestra, clipboard, QStringLiteral("(&&)"), zib::kCodeFontSize);

    EXPECT_EQ(log.calls, QStringList({"size 18", "caption (&&)", "clear", "copy (&&)"}));
    EXPECT_EQ(muestra.caption(), QStringLiteral("(&&)"));
}

TEST(ShowAndCopy, CopiesTextsExactlyAndAgainWhenRepeated) {
    fakes::Log log;
    fakes::Label muestra(log);
    fakes::Clipboard clipboard(log);
    for (const QString &text : {QStringLiteral("¿Que pasa?"), QStringLiteral("H&K"),
                                QStringLiteral("Riendome tanto que me duele el ombligo")}) {
        log.calls.clear();
        zib::ShowAndCopy(muestra, clipboard, text, zib::kAcronymFontSize);
        zib::ShowAndCopy(muestra, clipboard, text, zib::kAcronymFontSize);
        EXPECT_EQ(log.calls.count(QStringLiteral("clear")), 2) << text.toStdString();
        EXPECT_EQ(clipboard.text, text);
        EXPECT_EQ(muestra.fontSize(), 10);
    }
}

TEST(CopyPreview, CopiesWhatThePreviewHolds) {
    fakes::Log log;
    fakes::Label muestra(log, QStringLiteral(":-#"));
    fakes::Clipboard clipboard(log);
    zib::CopyPreview(muestra, clipboard);
    EXPECT_EQ(log.calls, QStringList({"clear", "copy :-#"}));
}
