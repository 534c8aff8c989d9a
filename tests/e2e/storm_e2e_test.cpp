// Random clicks, presses, double clicks, drags and keys against the running zib for a
// bounded time, the two glyph hit areas spared: the process must stay alive and answer,
// the clipboard must always hold a catalog text, and its resident memory must stay put.
// ZIB_STORM_SEED replays a run; ZIB_STORM_SECONDS shortens or lengthens it.

#include "xsession.h"
#include "zib_app.h"

#include "catalogs/palette.h"
#include "storm_support.h"

#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

using namespace zib;

namespace zib::e2e {
namespace {

constexpr quint32 kDefaultSeed = 20240607;
constexpr int kDefaultSeconds = 60;
constexpr int kEventsPerBatch = 10;
constexpr long kAllowedGrowthKb = 2048;

// The hit areas over the minimise and close glyphs, lbl_minimo (4425, 0, 240 x 315 twips)
// and lbl_salir (4950, 0, 315 x 315) at the strip's top, in window pixels with a margin.
const QRect kSpared[] = {
    QRect(clientToWindow({295, 0}), QSize(16, 21)).adjusted(-2, -3, 2, 2),
    QRect(clientToWindow({330, 0}), QSize(21, 21)).adjusted(-2, -3, 3, 2),
};

using zib::storm::catalogTexts;
using zib::storm::envNumber;

// Resident memory of a process in kB, from /proc; 0 once it is gone.
long residentKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("^VmRSS:\\s*(\\d+) kB"),
                                      QRegularExpression::MultilineOption)
                       .match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

std::string shown(const std::optional<QString> &text) {
    return text ? '"' + text->toStdString() + '"' : std::string("(nothing)");
}

class Storm : public SessionTest {
protected:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }

    QPoint pointInWindow() {
        for (;;) {
            const QPoint at(below(kMainWindowSize.width()), below(kMainWindowSize.height()));
            if (!kSpared[0].contains(at) && !kSpared[1].contains(at))
                return at;
        }
    }

    // No Alt: openbox keeps Alt with a button or a key for itself, and Alt+space opens its
    // window menu, whose Close would end zib from outside.
    QString someModifier() {
        if (!chance(12))
            return {};
        static const char *const names[] = {"shift", "ctrl", "shift+ctrl"};
        return QString::fromLatin1(names[below(3)]);
    }

    // Appends one event to an xdotool command line; returns what it does, for the log.
    // Every position is taken relative to the window as it stands when xdotool gets there.
    QString addEvent(QStringList &argv) {
        const auto moveTo = [&](QPoint at) {
            argv << QStringLiteral("mousemove") << QStringLiteral("--window")
                 << QString::number(window) << QString::number(at.x()) << QString::number(at.y());
        };
        const int roll = below(100);
        const QString modifier = someModifier();
        const auto holding = [&](const std::function<void()> &body) {
            if (!modifier.isEmpty())
                argv << QStringLiteral("keydown") << modifier;
            body();
            if (!modifier.isEmpty())
                argv << QStringLiteral("keyup") << modifier;
        };
        QString done;
        if (roll < 40) {
            static const char *const keys[] = {"Up",    "Down", "Left", "Right", "Home",  "End",
                                               "Prior", "Next", "Tab",  "space", "Return"};
            QString key = chance(30) ? QString(QChar('a' + below(26)))
                                     : QString::fromLatin1(keys[below(int(std::size(keys)))]);
            // Ctrl+Q says goodbye and ends zib; the storm goes on.
            if (modifier == QLatin1String("ctrl") && key == QLatin1String("q"))
                key = QStringLiteral("w");
            if (!modifier.isEmpty())
                key = modifier + QLatin1Char('+') + key;
            argv << QStringLiteral("key") << key;
            return QStringLiteral("key ") + key;
        }
        const int button = chance(75) ? 1 : 3;
        const QPoint at = pointInWindow();
        const QString where = QStringLiteral(" button %1 at %2,%3%4")
                                  .arg(button)
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(modifier.isEmpty() ? QString() : " with " + modifier);
        // Each press is held for a moment as a hand holds it: a press released before the
        // window manager has taken up the move it starts leaves the window following the
        // pointer, and the next events would land beside it.
        const auto press = [&] {
            argv << QStringLiteral("mousedown") << QString::number(button)
                 << QStringLiteral("sleep") << QStringLiteral("0.06");
        };
        const auto release = [&] { argv << QStringLiteral("mouseup") << QString::number(button); };
        holding([&] {
            moveTo(at);
            press();
            if (roll < 65) {
                release();
                done = QStringLiteral("click") + where;
            } else if (roll < 75) {
                argv << QStringLiteral("sleep") << QStringLiteral("0.2");
                release();
                done = QStringLiteral("long press") + where;
            } else if (roll < 88) {
                release();
                argv << QStringLiteral("sleep") << QStringLiteral("0.05");
                press();
                release();
                done = QStringLiteral("double click") + where;
            } else {
                // A short way, so that a drag by the background moves the window only a little.
                const QPoint to(qBound(0, at.x() + below(81) - 40, kMainWindowSize.width() - 1),
                                qBound(0, at.y() + below(81) - 40, kMainWindowSize.height() - 1));
                for (int step = 1; step <= 3; ++step) {
                    argv << QStringLiteral("sleep") << QStringLiteral("0.02");
                    moveTo(at + (to - at) * step / 3);
                }
                release();
                dragged = true;
                done = QStringLiteral("drag") + where +
                       QStringLiteral(" to %1,%2").arg(to.x()).arg(to.y());
            }
        });
        return done;
    }

    std::string trail() const {
        std::string text = "\nlast events:";
        for (const QString &line : recent)
            text += "\n  " + line.toStdString();
        return text;
    }

    // xclip asks zib itself, so an answer proves its event loop runs. Between its clearing and
    // its setting of the clipboard no one owns it for an instant: a miss is asked again.
    std::optional<QString> readClipboard() {
        std::optional<QString> text;
        waitFor([&] { return (text = x->clipboard()).has_value(); }, 3s, 50ms);
        return text;
    }

    // Puts the window back where it started if a drag by its background or strip moved it,
    // so that the next events land on it again and never on the desktop.
    bool bringBack(std::optional<WindowInfo> info) {
        if (info->geometry.topLeft() == home)
            return true;
        ++returns;
        if (!dragged)
            ++movedByNoDrag;
        return waitFor(
            [&] {
                x->moveWindow(window, home);
                return waitFor(
                    [&] {
                        info = x->windowInfo(window);
                        return info && info->geometry.topLeft() == home;
                    },
                    1s);
            },
            10s, 0ms);
    }

    QPoint home;
    std::mt19937 random;
    std::deque<QString> recent;
    bool dragged = false; // in the batch being sent
    int returns = 0, movedByNoDrag = 0;
};

TEST_F(Storm, TheProgramOutlivesAMinuteOfRandomInputAndKeepsItsMemory) {
    const quint32 seed = envNumber("ZIB_STORM_SEED", kDefaultSeed);
    const int seconds = int(envNumber("ZIB_STORM_SECONDS", kDefaultSeconds));
    random.seed(seed);
    std::cout << "storm seed " << seed << ", " << seconds << " s (ZIB_STORM_SEED=" << seed
              << " replays its events)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    const QSet<QString> catalog = catalogTexts();

    zib = &startZib(*x);
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(waitFor([&] { return x->clipboard() == QStringLiteral("(A)"); }))
        << "clipboard: " << shown(x->clipboard());
    ASSERT_TRUE(x->activate(window));
    const auto info = x->windowInfo(window);
    ASSERT_TRUE(info);
    home = info->geometry.topLeft();

    // The figure to compare with is the one the idle program settles at after startup.
    long baseline = residentKb(zib->pid());
    ASSERT_TRUE(waitFor(
        [&] {
            const long now = residentKb(zib->pid());
            const bool still = std::abs(now - baseline) < 64;
            baseline = now;
            return still;
        },
        15s, 1s));
    std::cout << "resident after startup: " << baseline << " kB" << std::endl;

    int events = 0, batches = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    auto nextFigure = start + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= nextFigure) {
            nextFigure += 15s;
            std::cout << "  after " << events << " events: resident "
                      << residentKb(zib->pid()) - baseline << " kB above startup" << std::endl;
        }
        QStringList argv{QStringLiteral("xdotool")};
        dragged = false;
        for (int n = 0; n < kEventsPerBatch; ++n) {
            recent.push_back(QStringLiteral("#%1 ").arg(++events) + addEvent(argv));
            if (recent.size() > 2 * kEventsPerBatch)
                recent.pop_front();
        }
        const CommandResult sent = x->run(argv, 30s);
        ASSERT_TRUE(sent.status.success()) << sent.err.toStdString() << trail();
        ++batches;

        ASSERT_TRUE(zib->isRunning()) << zib->exitStatus()->toString().toStdString() << trail();
        const std::optional<QString> copied = readClipboard();
        ASSERT_TRUE(copied) << "zib answers no clipboard request" << trail();
        ASSERT_TRUE(catalog.contains(*copied))
            << "the clipboard holds " << shown(copied) << ", no catalog text" << trail();
        const auto now = x->windowInfo(window);
        ASSERT_TRUE(now && now->viewable) << "the window is gone" << trail();
        ASSERT_EQ(now->geometry.size(), kMainWindowSize) << trail();
        ASSERT_TRUE(bringBack(now)) << "the window stays away from where it started" << trail();
        if (x->focusedWindow() != window) {
            ASSERT_TRUE(x->activate(window)) << trail();
        }
    }

    const long last = residentKb(zib->pid());
    ASSERT_GT(last, 0) << "zib ended";
    std::cout << "storm: " << events << " events in " << batches << " batches, window brought back "
              << returns << " times (" << movedByNoDrag
              << " after batches without a drag); resident " << baseline << " kB -> " << last
              << " kB (" << (last - baseline) << " kB)" << std::endl;
    EXPECT_LT(last - baseline, kAllowedGrowthKb)
        << "resident memory grew by " << (last - baseline) << " kB";
}

} // namespace
} // namespace zib::e2e
