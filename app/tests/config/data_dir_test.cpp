/*
 * Checks where the program decides to keep its data. The first test gives DataDir::resolve a
 * made-up environment and walks down its order of candidates: override, executable's folder,
 * APPDATA, HOME, then the temporary folder. Each case sets up real files and folders in a
 * temporary root of its own and compares the answer and whether that folder exists. The second
 * test covers the process-wide writable(), which reads the real environment.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "config/data_dir.h"

namespace varnek {
namespace {

// Uses the platform's own separator, since the answers are compared as text. The first part is
// taken as it is, so an absolute path stays absolute.
QString joined(std::initializer_list<QString> parts) {
    QString path;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + QDir::separator() + part;
    }
    return path;
}

void writeFile(const QString& path) {
    // Creates the parent folders first, as a case may block a folder whose parent does not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class DataDirResolve : public ::testing::Test {
protected:
    // Needs m_root, which the test creates anew for each case, so paths can be built only inside
    // the loop.
    QString at(const QString& name) const { return joined({m_root->path(), name}); }

    // A regular file named "data" in the executable's folder: the candidate there
    // can be neither created nor probed, whoever runs the test.
    void blockExecutableDir() { writeFile(joined({at("bin"), "data"})); }

    DataDir::Environment environment() const {
        // Nothing comes from the real environment; each case fills in only the variables it is
        // about.
        return DataDir::Environment{.dataDirOverride = {},
                                    .appData = {},
                                    .home = {},
                                    .executableDir = at("bin"),
                                    .tempDir = at("tmp")};
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

TEST_F(DataDirResolve, FollowsTheRulesInOrder) {
    struct Case {
        const char* name;
        std::function<void(DataDir::Environment&)> arrange;
        // A function rather than a string, because the case's root folder does not exist yet when
        // the table is built.
        std::function<QString()> expected;
        bool created;
    };
    const Case cases[] = {
        {"override wins when its folder can be created",
         [&](auto& env) { env.dataDirOverride = at("override"); },
         [&] {
             return joined({at("override"), "data"});
         },
         true},
        {"empty override is ignored", [&](auto& env) { env.dataDirOverride = QString(); },
         [&] {
             return joined({at("bin"), "data"});
         },
         true},
        {"override below a file falls back to the executable's folder",
         [&](auto& env) {
             writeFile(at("file"));
             // No folder can be created below a regular file, so the override has to be given up.
             env.dataDirOverride = joined({at("file"), "sub"});
         },
         [&] {
             return joined({at("bin"), "data"});
         },
         true},
        {"executable folder blocked, APPDATA set",
         [&](auto& env) {
             blockExecutableDir();
             env.appData = at("appdata");
             // HOME is set as well, to show that APPDATA goes before it.
             env.home = at("home");
         },
         [&] {
             return joined({at("appdata"), "Varnek", "data"});
         },
         true},
        {"executable folder blocked, only HOME set",
         [&](auto& env) {
             blockExecutableDir();
             env.home = at("home");
         },
         [&] {
             return joined({at("home"), ".local", "share", "varnek", "data"});
         },
         true},
        {"executable folder blocked, neither APPDATA nor HOME",
         [&](auto&) { blockExecutableDir(); },
         [&] {
             return joined({at("tmp"), "varnek_data"});
         },
         true},
        {"a fallback that cannot be created is answered all the same",
         [&](auto& env) {
             blockExecutableDir();
             // A file now stands where the APPDATA folder should be. The path is still answered,
             // but there is no folder, hence the false below.
             writeFile(at("appdata"));
             env.appData = at("appdata");
         },
         [&] {
             return joined({at("appdata"), "Varnek", "data"});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case, or the blocking file of one would still be there in the
        // next.
        m_root = std::make_unique<QTemporaryDir>();
        DataDir::Environment env = environment();
        c.arrange(env);

        const QString resolved = DataDir::resolve(env);

        EXPECT_EQ(resolved, c.expected());
        EXPECT_EQ(QFileInfo(resolved).isDir(), c.created);
        // Finding out whether a folder can be written to must leave no probe file behind.
        EXPECT_FALSE(QFileInfo::exists(joined({at("bin"), "data", ".write_probe"})));
    }
}

TEST(DataDir, WritableIsResolvedOnceAndBundledStaysBesideTheExecutable) {
    QTemporaryDir first;
    QTemporaryDir second;
    // Must come before the first writable() call in the process, since that call's answer is kept
    // from then on.
    qputenv("VARNEK_DATA_DIR", first.path().toUtf8());
    const QString expected = joined({first.path(), "data"});

    EXPECT_EQ(DataDir::writable(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    // A later call answers the cached text without touching the file system.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    qputenv("VARNEK_DATA_DIR", second.path().toUtf8());
    EXPECT_EQ(DataDir::writable(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_FALSE(QFileInfo::exists(joined({second.path(), "data"})));

    EXPECT_EQ(DataDir::bundled(), joined({QCoreApplication::applicationDirPath(), "data"}));
    // Keeps the variable from reaching later tests in the same process.
    qunsetenv("VARNEK_DATA_DIR");
}

}  // namespace
}  // namespace varnek
