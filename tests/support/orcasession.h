#pragma once

// The real Orca on an XSession, speaking into a file: the accessibility bus, a private
// speech-dispatcher whose only output module appends each utterance to a file (and renders
// it with espeak-ng, to show that speech was made), and Orca itself with a debug log.

#include "xsession.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zib::e2e {

// Orca, or the speech under it, could not be brought up here; what() says why.
class OrcaUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OrcaSession {
public:
    // Starts the accessibility bus, speech-dispatcher and Orca on the session, which needs
    // SessionOptions::sessionBus, and waits until Orca has spoken; throws OrcaUnavailable
    // when it does not. Programs started after it need environment() to be read.
    explicit OrcaSession(XSession &x);

    // What a program Orca should read is started with: its toolkit's accessibility on.
    static QStringList environment();

    // Utterances so far; a mark to compare what comes after it.
    qsizetype mark() const { return spoken().size(); }
    QStringList spoken() const;
    QStringList spokenSince(qsizetype mark) const { return spoken().mid(mark); }

    // Waits until Orca has said nothing for quiet, within a deadline; what a test does before
    // it marks, so that the speech of a step before does not count for the next.
    void waitUntilQuiet(Duration quiet = 700ms, Duration timeout = 10s) const;

    // Waits until what was spoken since mark, the utterances joined by " | ", matches pattern.
    ::testing::AssertionResult speaksAfter(qsizetype mark, const QRegularExpression &pattern,
                                           Duration timeout = 10s) const;

    QString debugLog() const { return m_debugLog; }

private:
    XSession &m_x;
    QString m_spokenFile;
    QString m_soundFile;
    QString m_debugLog;
};

} // namespace zib::e2e
