#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gate/cloud_gate_fixture.h"
#include "support/fakes/fake_secure_store.h"
#include "support/interface_language.h"
#include "ui/account/cloud_center_page.h"
#include "ui/account/sign_in/captcha_box.h"

namespace varnek::testing {

// The account page on its own against the suite's stand-in, in English: the sign-in gate's
// screen at the bottom of a page stack, or the ordinary page opened over a plain home view.
class AccountPageFixture : public CloudGateFixture {
protected:
    AccountPageFixture() {
        scope.overrideWith(cloudAccountProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudAccount>(s.read(cloudApiProvider), clock, secrets);
        });
    }

    ~AccountPageFixture() override { standin->setCaptchaCode(std::nullopt); }

    // The policy as the service answers it now, and the page built after that.
    CloudCenterPage& showPage(bool required) {
        refreshPolicy();
        if (required) {
            auto made = std::make_unique<CloudCenterPage>(scope, true);
            page = made.get();
            stack = std::make_unique<PageStack>(std::move(made));
        } else {
            auto home = std::make_unique<QWidget>();
            QWidget* homeView = home.get();
            stack = std::make_unique<PageStack>(std::move(home));
            cloud_center_page::openCloudCenter(*homeView, scope);
            page = stack->findChild<CloudCenterPage*>();
        }
        stack->resize(800, 900);
        stack->show();
        return *page;
    }

    // Asks the stand-in for its policy now and waits for the answer (or the failure).
    void refreshPolicy() {
        CloudController& controller = scope.read(cloudProvider);
        controller.refresh();
        ASSERT_TRUE(eventually([&controller] { return !controller.refreshing(); }));
    }

    template <typename T = QWidget>
    T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Shown to the user: the widget and every view above it up to the page are visible.
    bool shown(const QString& name) const {
        const QWidget* widget = page->findChild<QWidget*>(name);
        return widget != nullptr && widget->isVisibleTo(page);
    }
    QString textOf(const QString& name) const { return find<QLabel>(name)->text(); }

    bool captchaShown() const {
        const auto* box = page->findChild<CaptchaBox*>(QStringLiteral("captchaPicture"));
        return box != nullptr && box->showsPicture();
    }
    bool waitForCaptcha() {
        return QTest::qWaitFor([this] { return captchaShown(); });
    }
    bool idle() const { return !page->findChild<QWidget*>(QStringLiteral("busy"))->isVisible(); }
    bool waitIdle() {
        return QTest::qWaitFor([this] { return idle(); }, kEventuallyMs);
    }

    // Types into a field key by key, as the user does, so its validator has its say.
    void type(const QString& field, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Puts a whole text into a field at once, as pasting does.
    void paste(const QString& field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    void click(const QString& name) {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }

    // Fills the sign-in fields with a valid captcha code and presses the main button.
    void submitCredentials(const QString& user, const QString& password) {
        paste(QStringLiteral("user"), user);
        paste(QStringLiteral("password"), password);
        find<QLineEdit>(QStringLiteral("captchaCode"))->clear();
        type(QStringLiteral("captchaCode"), captchaCode);
        click(QStringLiteral("submit"));
    }

    // The code of the stand-in's captchas.
    QString captchaCode = demoAccount().captcha;
    std::shared_ptr<FakeSecureStore> secrets = std::make_shared<FakeSecureStore>();
    InterfaceLanguage english{QStringLiteral("en")};
    CloudCenterPage* page = nullptr;
};

}  // namespace varnek::testing
