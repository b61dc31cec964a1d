/*
 * Keeps one plugin runtime at a time for the tests and writes the plugin folders it reads. The
 * constructor builds a first runtime and makeRuntime() replaces it, waiting for the old one's
 * disposal before it does; folder, clock and recorded events carry over from one runtime to the
 * next.
 */
#include "plugin_runtime/runtime_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/task_wait.h"

namespace varnek::testing {

SampleProgramOnPath::SampleProgramOnPath() : m_path(qgetenv("PATH")) {
    qputenv("PATH", QCoreApplication::applicationDirPath().toLocal8Bit() + ':' + m_path);
}

SampleProgramOnPath::~SampleProgramOnPath() {
    qputenv("PATH", m_path);
}

RuntimeFixture::RuntimeFixture() {
    makeRuntime();
}

RuntimeFixture::~RuntimeFixture() {
    if (m_runtime) {
        // Waited for here, while all members live: m_events is declared after m_runtime and so
        // destroyed before it, yet the changes handler appends to it.
        settle(m_runtime->dispose());
    }
}

QString RuntimeFixture::inRoot(const QString& relative) const {
    return QDir(root()).filePath(relative);
}

void RuntimeFixture::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString file = inRoot(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QByteArray RuntimeFixture::readFile(const QString& relative) const {
    QFile in(inRoot(relative));
    // The marker tells a file that cannot be opened from an empty one.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

void RuntimeFixture::writePlugin(const QString& id, const QByteArray& manifest,
                                 const QByteArray& data) const {
    writeFile(id + QStringLiteral("/plugin.json"), manifest);
    if (!data.isEmpty()) {
        writeFile(id + QStringLiteral("/data.json"), data);
    }
}

void RuntimeFixture::makeRuntime(QSslConfiguration trust) {
    if (m_runtime) {
        settle(m_runtime->dispose());
    }
    m_runtime =
        std::make_unique<LocalPluginRuntime>([this] { return root(); }, m_clock, std::move(trust));
    // With the runtime as context the connection ends with it, so a replaced runtime records
    // nothing more.
    QObject::connect(m_runtime.get(), &PluginRuntime::changes, m_runtime.get(),
                     [this](const PluginRuntimeEvent& event) { m_events.push_back(event.kind); });
}

void RuntimeFixture::enable(const QString& id) {
    settle(m_runtime->setEnabled(id, true));
}

}  // namespace varnek::testing
