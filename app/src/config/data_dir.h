#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace varnek {

// Where the application keeps what it writes, and where the read-only data
// shipped beside the program lies. The writable folder is resolved once and
// stays fixed for the life of the process.
class DataDir {
public:
    // What resolution looks at; current() reads the process environment.
    struct Environment {
        QString dataDirOverride;  // VARNEK_DATA_DIR
        QString appData;          // APPDATA
        QString home;             // HOME
        QString executableDir;
        QString tempDir;

        static Environment current();
    };

    // Resolves the writable folder if it is not cached yet.
    static QCoro::Task<void> initialize();
    // The writable data folder, resolved and cached on first use.
    static QString writable();
    // The "data" folder beside the executable; computed on every call, never created.
    static QString bundled();

    // One resolution without the cache: the first candidate that works, created
    // when possible. Never fails; the last fallback is answered even when it
    // could not be created.
    static QString resolve(const Environment& environment);

    // Joins path parts with the platform's separator, without normalising.
    static QString join(const QString& folder, const QString& name);

private:
    static bool isWritable(const QString& folder);
    static QString fallbackDir(const Environment& environment);
};

}  // namespace varnek
