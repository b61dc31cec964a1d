#pragma once

#include <QList>
#include <QSslCertificate>

#include <functional>
#include <mutex>
#include <optional>

namespace varnek {

// The authorities a TLS client of the program trusts: those a configuration names, then the
// system's, then the extra ones, each once. Reading the system's parses every certificate of its
// bundle and folder, a few hundred milliseconds of a core, so the answer is kept for the process:
// asked again with the same lists, or with the answer itself (the default configuration names it
// once installed), it is answered from memory. Safe to ask from any thread.
class TrustedAuthorities {
public:
    using SystemReader = std::function<QList<QSslCertificate>()>;

    explicit TrustedAuthorities(SystemReader readSystem);

    // The process's own, reading Qt's list of the system's authorities.
    static TrustedAuthorities& process();

    QList<QSslCertificate> with(const QList<QSslCertificate>& named,
                                const QList<QSslCertificate>& extra);

private:
    struct Merged {
        QList<QSslCertificate> named;
        QList<QSslCertificate> extra;
        QList<QSslCertificate> trusted;
    };

    std::mutex m_mutex;
    SystemReader m_readSystem;
    std::optional<Merged> m_merged;
};

}  // namespace varnek
