#include "app/backgroundread.h"

#include <QThread>

#include <algorithm>

#include <malloc.h>

namespace zib {

BackgroundRead::BackgroundRead(std::function<Read()> prepare, QObject *parent)
    : QObject(parent), m_prepare(std::move(prepare)) {}

BackgroundRead::~BackgroundRead() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    for (QThread *freeing : m_freeing) {
        freeing->wait();
        delete freeing;
    }
}

void BackgroundRead::start() {
    if (m_thread) {
        m_again = true;
        return;
    }
    m_thread = QThread::create([this, read = m_prepare()] { m_finish = read(); });
    // Queued: the thread's end is told on this object's thread.
    connect(m_thread, &QThread::finished, this, &BackgroundRead::readDone, Qt::QueuedConnection);
    m_thread->start();
}

void BackgroundRead::readDone() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (const Finish finish = std::exchange(m_finish, {}))
        free(finish());
    if (std::exchange(m_again, false))
        start();
    emit finished();
}

void BackgroundRead::free(Leftovers leftovers) {
    if (!leftovers)
        return;
    QThread *const freeing = QThread::create([leftovers = std::move(leftovers)]() mutable {
        leftovers.reset();
        // Gives the freed pages back: the read's thread made them in an arena of its own,
        // which would otherwise keep them for a read that may never come.
        malloc_trim(0);
    });
    connect(
        freeing, &QThread::finished, this, [this, freeing] { endFreeing(freeing); },
        Qt::QueuedConnection);
    m_freeing.push_back(freeing);
    freeing->start();
}

void BackgroundRead::endFreeing(QThread *freeing) {
    // Told once the thread has finished: the wait only joins it.
    m_freeing.erase(std::find(m_freeing.begin(), m_freeing.end(), freeing));
    freeing->wait();
    delete freeing;
}

} // namespace zib
