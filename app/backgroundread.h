#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace zib {

// Runs a read away from the window's thread, one at a time, and what it leaves to do on the
// window's thread once it is done; frees what that replaced away from the window's thread. A read
// asked for while one runs starts after it, once, from what the first left: reads that race end
// with the newest files. Its destruction waits for a read that runs (the goodbye during a read),
// and drops what it found.
class BackgroundRead : public QObject {
    Q_OBJECT

public:
    // What to do on the window's thread with what a read found. It gives what the read
    // replaced, which is freed on another thread, so that no frame waits for that.
    using Leftovers = std::shared_ptr<const void>;
    using Finish = std::function<Leftovers()>;
    // A read, run on a thread of its own: it must touch nothing of the window's.
    using Read = std::function<Finish()>;

    // prepare makes each read on the window's thread, from the state as it is then.
    BackgroundRead(std::function<Read()> prepare, QObject *parent);
    ~BackgroundRead() override;

    void start();
    // A read runs, or what one replaced is being freed.
    bool running() const { return m_thread != nullptr || !m_freeing.empty(); }

signals:
    // A read's finish has run.
    void finished();

private:
    void readDone();
    void free(Leftovers leftovers);
    void endFreeing(QThread *freeing);

    std::function<Read()> m_prepare;
    QThread *m_thread = nullptr;
    std::vector<QThread *> m_freeing; // each frees what one read replaced
    Finish m_finish;                  // set by the read's thread before it ends
    bool m_again = false;
};

} // namespace zib
