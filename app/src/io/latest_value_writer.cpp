#include "io/latest_value_writer.h"

#include <QHash>

#include <memory>

#include <qcoro/qcorosignal.h>

namespace varnek {

LatestValueWriter& LatestValueWriter::forTarget(const QString& target) {
    // Writers live for the process: a waiting caller may still be attached to one.
    static QHash<QString, std::shared_ptr<LatestValueWriter>> writers;
    std::shared_ptr<LatestValueWriter>& writer = writers[target];
    if (!writer) {
        writer = std::make_shared<LatestValueWriter>();
    }
    return *writer;
}

QCoro::Task<LatestValueWriter::Failure> LatestValueWriter::submit(Write write) {
    const quint64 generation = ++m_requested;
    m_pending = std::move(write);
    if (m_writing) {
        while (m_written < generation) {
            co_await qCoro(this, &LatestValueWriter::written);
        }
        co_return Failure(m_lastFailure);  // a copy: co_return of a member would move it
    }
    m_writing = true;
    while (m_pending) {
        const Write next = std::move(*m_pending);
        m_pending.reset();
        const quint64 covers = m_requested;
        m_lastFailure = co_await next();
        m_written = covers;
        Q_EMIT written();
    }
    m_writing = false;
    // The newest write covers this caller's value too.
    co_return Failure(m_lastFailure);
}

}  // namespace varnek
