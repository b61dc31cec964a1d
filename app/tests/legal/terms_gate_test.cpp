#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "clock/iso_time.h"
#include "config/settings_json.h"
#include "monitoring/monitoring.h"
#include "monitoring/monitoring_provider.h"
#include "state/settings_provider.h"
#include "support/eventually.h"
#include "support/fakes/fake_secure_store.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/legal/terms_acceptance_view.h"
#include "ui/legal/terms_declined_view.h"
#include "ui/legal/terms_document.h"
#include "ui/legal/terms_document_view.h"
#include "ui/legal/terms_gate.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/progress_ring.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// 2026-12-14T03:04:05.678Z
constexpr qint64 kAcceptedAtMs = 1'797'217'445'678;
constexpr qint64 kStoreLatencyMs = 50;

class TermsGateTest : public ::testing::Test {
protected:
    TermsGateTest() : store(std::make_shared<testing::FakeSecureStore>(clock, kStoreLatencyMs)) {
        clock.setWallMs(kAcceptedAtMs);
        testing::useClock(scope, clock);
        scope.overrideWith(monitoringProvider, [this](ProviderScope&) {
            return Instance<Monitoring>::borrowing(monitoring);
        });
    }

    QString dataPath() const { return dataDir.filePath(u"data"_s); }
    QString settingsPath() const { return dataPath() + u"/settings.json"_s; }

    void writeSettingsFile(const QByteArray& json) const {
        QDir().mkpath(dataPath());
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    Settings storedSettings() const {
        QFile file(settingsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return settings_json::parse(file.readAll());
    }

    // The child records the settings published when it is made.
    std::unique_ptr<TermsGate> makeGate(QSize size = QSize(1024, 700)) {
        auto gate = std::make_unique<TermsGate>(scope, SettingsService(dataPath(), store), [this] {
            ++childrenMade;
            publishedAtChild = *scope.watch(settingsProvider);
            auto view = std::make_unique<QWidget>();
            view->setObjectName(u"child"_s);
            return view;
        });
        gate->resize(size);
        gate->show();
        return gate;
    }

    // Lets the store's latency pass until nothing is waiting any more.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            clock.advance(kStoreLatencyMs);
        }
    }

    static TermsAcceptanceView* acceptance(const TermsGate& gate) {
        return gate.findChild<TermsAcceptanceView*>();
    }
    template <typename T>
    static T* part(const TermsGate& gate, const QString& name) {
        return gate.findChild<T*>(name);
    }
    static void tick(const TermsGate& gate, const QString& name) {
        part<QCheckBox>(gate, name)->click();
    }
    static bool shown(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

    testing::VirtualClock clock;
    Monitoring monitoring{clock};
    std::shared_ptr<testing::FakeSecureStore> store;
    QTemporaryDir dataDir;
    ProviderScope scope;
    int childrenMade = 0;
    std::optional<Settings> publishedAtChild;
};

TEST_F(TermsGateTest, TheStoredVersionDecidesBetweenTheAcceptanceScreenAndTheChild) {
    const struct {
        const char* file;  // nullptr: no file
        bool child;
        bool optIn;
    } cases[] = {
        {nullptr, false, false},
        {R"({"termsAcceptedVersion":4,"crashReporting":true})", false, false},
        {R"({"termsAcceptedVersion":"five"})", false, false},
        {R"({"termsAcceptedVersion":5,"crashReporting":true})", true, true},
        {R"({"termsAcceptedVersion":6,"crashReporting":false})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file == nullptr ? "no file" : c.file);
        QFile::remove(settingsPath());
        if (c.file != nullptr) {
            writeSettingsFile(c.file);
        }
        childrenMade = 0;
        monitoring.setMonitoringOptIn(!c.optIn);
        const auto gate = makeGate();
        EXPECT_TRUE(shown(part<ProgressRing>(*gate, u"loading"_s)));
        // Laying out the terms' text would hold up the first frame of every start.
        EXPECT_EQ(acceptance(*gate), nullptr);

        settle();
        EXPECT_EQ(childrenMade, c.child ? 1 : 0);
        EXPECT_EQ(gate->isOpen(), c.child);
        EXPECT_EQ(shown(acceptance(*gate)), !c.child);
        if (c.child) {
            EXPECT_TRUE(shown(gate->child()));
            EXPECT_EQ(monitoring.monitoringOptIn(), c.optIn);
            // No endpoint is configured here, so nothing was started.
            EXPECT_FALSE(monitoring.monitoringStarted());
        }
    }
}

// A store that breaks its promise never to throw, so that the load itself throws.
class ThrowingSecureStore final : public SecureStore {
public:
    QCoro::Task<Result> read(QString) override {
        throw std::runtime_error("keychain crashed");
        co_return Result::ok();
    }
    QCoro::Task<Result> write(QString, QString) override { co_return Result::ok(); }
    QCoro::Task<Result> remove(QString) override { co_return Result::ok(); }
};

TEST_F(TermsGateTest, AThrowingLoadIsLoggedAndAsksForTheTermsOnTheDefaults) {
    writeSettingsFile(R"({"termsAcceptedVersion":5,"appLanguage":"en"})");
    const testing::LogCapture log;
    const TermsGate gate(
        scope, SettingsService(dataPath(), std::make_shared<ThrowingSecureStore>()), [this] {
            ++childrenMade;
            return std::make_unique<QWidget>();
        });
    EXPECT_TRUE(testing::eventually([&] { return acceptance(gate)->isVisibleTo(&gate); }));
    EXPECT_EQ(log.warnings(), QStringList{u"terms gate failed: keychain crashed"_s});
    EXPECT_EQ(childrenMade, 0);
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, u"zh"_s);
}

TEST_F(TermsGateTest, TheScreenShowsTheStoredLanguageAndOnlyTheAgreementBoxEnablesAccept) {
    writeSettingsFile(R"({"appLanguage":"en"})");
    const auto gate = makeGate();
    settle();
    const TermsText& en = TermsDocument::forLanguage(u"en"_s);
    EXPECT_EQ(part<ClampedText>(*gate, u"title"_s)->text(),
              u"Varnek User Agreement and Disclaimer"_s);
    EXPECT_EQ(part<ClampedText>(*gate, u"notice"_s)->text(), en.notice);
    EXPECT_EQ(part<QCheckBox>(*gate, u"agree"_s)->accessibleName(), en.agreeLabel);
    EXPECT_EQ(part<QCheckBox>(*gate, u"diagnostics"_s)->accessibleName(), en.diagnosticsLabel);
    auto* accept = part<QPushButton>(*gate, u"accept"_s);
    EXPECT_EQ(accept->text(), u"Agree and continue"_s);
    EXPECT_EQ(part<QPushButton>(*gate, u"decline"_s)->text(), u"Do not agree"_s);
    EXPECT_FALSE(part<QCheckBox>(*gate, u"diagnostics"_s)->isChecked());
    EXPECT_FALSE(accept->isEnabled());

    tick(*gate, u"diagnostics"_s);
    EXPECT_FALSE(accept->isEnabled());
    tick(*gate, u"agree"_s);
    EXPECT_TRUE(accept->isEnabled());
    tick(*gate, u"agree"_s);
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_EQ(childrenMade, 0);
}

TEST_F(TermsGateTest, TheLanguageChoiceListsFiveDocumentsAndRelabelsTheWholeScreen) {
    const auto gate = makeGate();
    settle();
    auto* language = part<QComboBox>(*gate, u"language"_s);
    QStringList names;
    for (int i = 0; i < language->count(); ++i) {
        names << language->itemText(i);
    }
    EXPECT_EQ(names,
              (QStringList{u"简体中文"_s, u"繁體中文"_s, u"English"_s, u"日本語"_s, u"한국어"_s}));
    EXPECT_EQ(language->font().pixelSize(), 11);
    EXPECT_EQ(language->currentText(), u"简体中文"_s);

    language->setCurrentIndex(3);
    Q_EMIT language->activated(3);
    const TermsText& ja = TermsDocument::forLanguage(u"ja"_s);
    EXPECT_EQ(part<ClampedText>(*gate, u"title"_s)->text(), ja.title);
    EXPECT_EQ(part<ClampedText>(*gate, u"notice"_s)->text(), ja.notice);
    EXPECT_EQ(part<ClampedText>(*gate, u"agreeLabel"_s)->text(), ja.agreeLabel);
    EXPECT_EQ(part<ClampedText>(*gate, u"diagnosticsLabel"_s)->text(), ja.diagnosticsLabel);
    EXPECT_EQ(part<QPushButton>(*gate, u"accept"_s)->text(), ja.acceptLabel);
    EXPECT_EQ(part<QPushButton>(*gate, u"decline"_s)->text(), ja.declineLabel);
    const auto documents = gate->findChildren<TermsDocumentView*>();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.front()->scrollArea()->accessibleName(), ja.title);
    EXPECT_EQ(documents.front()->findChild<ClampedText*>(u"effectiveLine"_s)->text(),
              ja.effectiveLine);
}

TEST_F(TermsGateTest, NarrowWindowsPutTheLanguageChoiceOnALineOfItsOwn) {
    for (const int width : {759, 760}) {
        SCOPED_TRACE(width);
        const auto gate = makeGate(QSize(width, 600));
        settle();
        const bool compact = width < 760;
        EXPECT_EQ(acceptance(*gate)->isCompactLayout(), compact);
        const QRect title = part<ClampedText>(*gate, u"title"_s)->geometry();
        const QRect language = part<QComboBox>(*gate, u"language"_s)->geometry();
        if (compact) {
            EXPECT_GE(language.top(), title.bottom());
        } else {
            EXPECT_LT(language.top(), title.bottom());
            EXPECT_GT(language.left(), title.right());
        }
    }
}

TEST_F(TermsGateTest, AcceptingStoresAndPublishesTheChoicesBeforeTheChildIsMade) {
    const struct {
        const char* chosen;  // a code of the language choice
        bool diagnostics;
        const char* storedLanguage;
    } cases[] = {
        {"zhHant", true, "ko"},
        {"en", false, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        writeSettingsFile(R"({"appLanguage":"ko","localName":"kept"})");
        childrenMade = 0;
        monitoring.setMonitoringOptIn(!c.diagnostics);
        const auto gate = makeGate();
        settle();
        auto* language = part<QComboBox>(*gate, u"language"_s);
        const int index = language->findData(QString::fromLatin1(c.chosen));
        language->setCurrentIndex(index);
        Q_EMIT language->activated(index);
        tick(*gate, u"agree"_s);
        if (c.diagnostics) {
            tick(*gate, u"diagnostics"_s);
        }
        clock.setWallMs(kAcceptedAtMs);
        part<QPushButton>(*gate, u"accept"_s)->click();
        settle();

        ASSERT_EQ(childrenMade, 1);
        EXPECT_TRUE(shown(gate->child()));
        const Settings stored = storedSettings();
        EXPECT_EQ(stored.termsAcceptedVersion, 5);
        EXPECT_EQ(stored.termsAcceptedAt, u"2026-12-14T03:04:05.678Z"_s);
        EXPECT_EQ(stored.crashReporting, c.diagnostics);
        EXPECT_EQ(stored.appLanguage, QString::fromLatin1(c.storedLanguage));
        EXPECT_EQ(stored.localName, u"kept"_s);
        ASSERT_TRUE(publishedAtChild.has_value());
        EXPECT_EQ(settings_json::serialize(*publishedAtChild), settings_json::serialize(stored));
        EXPECT_EQ(monitoring.monitoringOptIn(), c.diagnostics);
    }
}

TEST_F(TermsGateTest, WhileSavingEveryControlIsDisabledAndASecondAcceptStartsNoSecondSave) {
    // A stored password makes every save write to the store, so saves can be counted.
    writeSettingsFile("{}");
    auto stored = store->write(SettingsService::obsPasswordKey(), u"pw"_s);
    clock.advance(kStoreLatencyMs);
    ASSERT_TRUE(stored.isReady());
    const auto gate = makeGate();
    settle();
    const int writesBefore = store->writes();
    tick(*gate, u"agree"_s);
    TermsAcceptanceView* view = acceptance(*gate);
    part<QPushButton>(*gate, u"accept"_s)->click();

    auto* accept = part<QPushButton>(*gate, u"accept"_s);
    EXPECT_TRUE(view->state().busy);
    for (const char* name : {"language", "agree", "diagnostics", "decline", "accept"}) {
        EXPECT_FALSE(part<QWidget>(*gate, QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(accept->text().isEmpty());
    EXPECT_TRUE(shown(part<ProgressRing>(*gate, u"acceptProgress"_s)));
    Q_EMIT view->acceptRequested();
    Q_EMIT view->declineRequested();

    settle();
    EXPECT_EQ(store->writes(), writesBefore + 1);
    EXPECT_EQ(childrenMade, 1);
}

TEST_F(TermsGateTest, AGateRemovedDuringTheLoadOrTheSaveDoesNothingAfterIt) {
    writeSettingsFile(R"({"appLanguage":"ja"})");
    auto gate = makeGate();
    gate.reset();
    settle();
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, u"zh"_s);

    gate = makeGate();
    settle();
    tick(*gate, u"agree"_s);
    part<QPushButton>(*gate, u"accept"_s)->click();
    gate.reset();
    settle();
    EXPECT_EQ(childrenMade, 0);
    EXPECT_EQ(scope.watch(settingsProvider)->termsAcceptedVersion, 0);
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, u"ja"_s);
}

TEST_F(TermsGateTest, DecliningThenReviewingKeepsTheLanguageAndTheBoxes) {
    const auto gate = makeGate(QSize(300, 200));
    settle();
    auto* language = part<QComboBox>(*gate, u"language"_s);
    language->setCurrentIndex(4);
    Q_EMIT language->activated(4);
    tick(*gate, u"agree"_s);
    tick(*gate, u"diagnostics"_s);
    part<QPushButton>(*gate, u"decline"_s)->click();

    auto* declined = gate->findChild<TermsDeclinedView*>();
    ASSERT_TRUE(shown(declined));
    const TermsText& ko = TermsDocument::forLanguage(u"ko"_s);
    EXPECT_EQ(part<QLabel>(*gate, u"declinedTitle"_s)->text(), ko.declinedTitle);
    EXPECT_EQ(part<QLabel>(*gate, u"declinedMessage"_s)->text(), ko.declinedMessage);
    EXPECT_EQ(part<QPushButton>(*gate, u"exit"_s)->text(), ko.exitLabel);
    part<QPushButton>(*gate, u"review"_s)->click();
    ASSERT_TRUE(shown(acceptance(*gate)));
    EXPECT_EQ(language->currentText(), u"한국어"_s);
    EXPECT_TRUE(part<QCheckBox>(*gate, u"agree"_s)->isChecked());
    EXPECT_TRUE(part<QCheckBox>(*gate, u"diagnostics"_s)->isChecked());
    EXPECT_TRUE(part<QPushButton>(*gate, u"accept"_s)->isEnabled());
    EXPECT_EQ(childrenMade, 0);
}

TEST(TermsDeclinedViewTest, ScrollsInASmallWindow) {
    TermsDeclinedView view;
    view.setDocument(TermsDocument::forLanguage(u"en"_s));
    view.resize(300, 160);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view.height(), 160);
    EXPECT_GT(view.findChild<QScrollArea*>(u"declinedScroll"_s)->verticalScrollBar()->maximum(), 0);
}

TEST_F(TermsGateTest, ExitEndsTheProgramWithCodeZero) {
    const auto gate = makeGate();
    settle();
    part<QPushButton>(*gate, u"decline"_s)->click();
    QEventLoop loop;
    QTimer::singleShot(0, gate.get(), [&] { part<QPushButton>(*gate, u"exit"_s)->click(); });
    // A ceiling, not a timing: the exit ends the loop long before.
    QTimer::singleShot(testing::kEventuallyMs, &loop, [&] { loop.exit(99); });
    EXPECT_EQ(loop.exec(), 0);
}

TEST_F(TermsGateTest, TheKeyboardAloneReadsAndAccepts) {
    const auto gate = makeGate();
    QApplication::setActiveWindow(gate.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(gate.get()));
    settle();
    auto* document = gate->findChild<TermsDocumentView*>();
    QScrollArea* scroll = document->scrollArea();
    ASSERT_EQ(QApplication::focusWidget(), scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(scroll, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(scroll, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(scroll, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(scroll, Qt::Key_Up);
    QTest::keyClick(scroll, Qt::Key_Down);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), part<QWidget>(*gate, u"language"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), scroll);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), part<QWidget>(*gate, u"agree"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(part<QCheckBox>(*gate, u"agree"_s)->isChecked());
    for (const char* next : {"diagnostics", "decline", "accept"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), part<QWidget>(*gate, QString::fromLatin1(next)))
            << next;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(childrenMade, 1);
    EXPECT_FALSE(storedSettings().crashReporting);
}

// The data folder's place is taken by a plain file: nothing can be written below it.
TEST_F(TermsGateTest, AnAcceptanceThatCannotBeStoredIsShownAndHoldsForThisRun) {
    for (const bool retryOnceWritable : {false, true}) {
        SCOPED_TRACE(retryOnceWritable ? "retry" : "continue");
        QFile::remove(dataPath());
        QDir(dataPath()).removeRecursively();
        {
            QFile blocker(dataPath());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a folder");
        }
        childrenMade = 0;
        const auto gate = makeGate();
        settle();
        tick(*gate, u"agree"_s);
        part<QPushButton>(*gate, u"accept"_s)->click();
        settle();
        auto* notice = gate->findChild<QDialog*>(u"saveFailureNotice"_s);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(part<QLabel>(*gate, u"message"_s)->text().startsWith(u"设置未能保存："_s));
        EXPECT_EQ(childrenMade, 0);

        if (retryOnceWritable) {
            ASSERT_TRUE(QFile::remove(dataPath()));
            part<QPushButton>(*gate, u"retry"_s)->click();
        } else {
            part<QPushButton>(*gate, u"continue"_s)->click();
        }
        settle();
        EXPECT_TRUE(testing::eventually([&] { return childrenMade == 1; }));
        EXPECT_EQ(scope.watch(settingsProvider)->termsAcceptedVersion, 5);
        if (retryOnceWritable) {
            EXPECT_EQ(storedSettings().termsAcceptedVersion, 5);
        } else {
            QFile blocker(dataPath());
            ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
            EXPECT_EQ(blocker.readAll(), QByteArray("not a folder"));
        }
    }
}

}  // namespace
}  // namespace varnek
