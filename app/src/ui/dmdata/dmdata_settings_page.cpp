/*
 * Builds a settings page once and keeps it current through refresh(), which sets switches,
 * buttons, message and sign-in block from the settings, the controller's status and the page's own
 * flags. Switches go through write(), which hands a changed copy of the settings to the opener.
 * Account actions go through run(), which admits one at a time and shows its exceptions in the
 * message line. A browser sign-in starts in run(), waits outside it and returns to it to finish.
 * The page may be destroyed during a wait or handler, so an AliveGuard is tested before members
 * are used again.
 */
#include "ui/dmdata/dmdata_settings_page.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/dmdata/auth/dmdata_auth.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "session/source_status_rows.h"
#include "state/clock_provider.h"
#include "state/sources/dmdata_controller.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/dmdata/dmdata_page_texts.h"
#include "ui/dmdata/dmdata_status_card.h"
#include "ui/language/view_language.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace texts = dmdata_page_texts;

namespace {

constexpr int kTakeoverTitlePx = 13;

// The introduction: a card tinted with the primary container colour.
class DmdataIntroCard : public QWidget {
public:
    explicit DmdataIntroCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(viewTheme(*this)->colors.primaryContainer, 0.35));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Hides each character of a secret behind "•", whatever the platform style would use.
class DmdataSecretStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) {
            // The code point of "•". Other hints go on to the base style, so the field otherwise
            // looks like its neighbours.
            return 0x2022;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The height is that of the whole strip, not of the line: the frame draws a thin line halfway
// down, so 16 also serves as the space around it.
QFrame* dmdataDivider(QWidget* parent, int height) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(height);
    QPalette palette = line->palette();
    // A plain frame line is drawn in the WindowText colour, so the divider's colour is set through
    // that role.
    palette.setColor(QPalette::WindowText, viewTheme(*parent)->colors.outlineVariant);
    line->setPalette(palette);
    return line;
}

// Tints the icon with the button's own text colour, so the button needs its final palette before
// this is called.
void addDmdataIcon(QPushButton* button, const QString& icon) {
    button->setIcon(material_icons::icon(icon, 18, button->palette().color(QPalette::ButtonText)));
}

}  // namespace

// Gathers the services from the scope in one place; the page takes them as a plain struct and can
// be built without a scope.
DmdataPageServices dmdataPageServices(ProviderScope& scope) {
    return {.controller = scope.read(dmdataControllerProvider),
            .clock = scope.read(clockProvider).get(),
            .openUrl = scope.read(urlOpenerProvider).get()};
}

DmdataSettingsPage::DmdataSettingsPage(DmdataPageServices services, Settings settings,
                                       std::function<void(const Settings&)> onChange,
                                       std::function<void()> onBack, std::function<void()> onSave,
                                       QWidget* parent)
    : QWidget(parent),
      m_controller(services.controller),
      m_clock(services.clock),
      m_openUrl(std::move(services.openUrl)),
      m_settings(std::move(settings)),
      m_onChange(std::move(onChange)),
      m_onBack(std::move(onBack)),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)) {
    setObjectName(QStringLiteral("dmdataSettingsPage"));
    // With a parent, its theme and language are used, since the page itself is still being built.
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    const QString name = source_status_rows::kDmdataTitle.toString();
    const auto text = [this](const LocalizedText& localized) {
        return localized.in(m_language).toString();
    };

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 0);
    page->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), text(texts::kBack), this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &DmdataSettingsPage::goBack);
    header->addWidget(back);
    auto* title = new ClampedText(name, TextRole::headlineSmall, ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    m_save = makeWizardButton(WizardButtonKind::filled, text(texts::kSave), this);
    m_save->setObjectName(QStringLiteral("save"));
    // leave() comes first, so a sign-in still waiting for the browser is closed before the opener
    // acts. The handler is kept in this lambda and may be empty.
    connect(m_save, &QPushButton::clicked, this, [this, onSave = std::move(onSave)] {
        leave();
        if (onSave) {
            onSave();
        }
    });
    header->addWidget(m_save);
    page->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 24);
    column->setSpacing(0);

    auto* intro = new DmdataIntroCard(content);
    auto* introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(12, 12, 12, 12);
    QLabel* introText = settingsText(
        name + text(texts::kIntroAfterName) + text(texts::kIntroMiddle) + text(texts::kIntroEnd),
        12, colors.onSurface, intro);
    introText->setObjectName(QStringLiteral("intro"));
    introColumn->addWidget(introText);
    column->addWidget(intro);

    m_enabled = new SwitchRow(text(texts::kEnableBeforeName) + name + text(texts::kEnableAfterName),
                              content);
    m_enabled->setObjectName(QStringLiteral("dmdataEnabled"));
    m_enabled->setSubtitle(text(texts::kEnableSubtitle));
    // Runs for a user's click but not for refresh(), which blocks the signal while it sets the
    // switch.
    connect(m_enabled, &QAbstractButton::toggled, this, [this](bool on) {
        write([](Settings::Changes& changes, bool value) { changes.dmdataEnabled = value; }, on);
    });
    column->addWidget(m_enabled);

    column->addWidget(dmdataDivider(content, 16));
    m_statusCard = new DmdataStatusCard(m_language, content);
    column->addWidget(m_statusCard);
    column->addSpacing(12);

    QLabel* linking =
        settingsText(text(texts::kLinkingTitle), 13, colors.primary, content, QFont::DemiBold);
    linking->setAccessibleName(linking->text());
    column->addWidget(linking);
    column->addWidget(settingsText(text(texts::kLinkingHelpApiKey) + text(texts::kLinkingHelpOAuth),
                                   12, colors.onSurfaceVariant, content));

    column->addSpacing(8);
    m_apiKey = new WizardField(QStringLiteral("apiKey"), {}, content);
    m_apiKey->setLabel(texts::kApiKeyLabel.toString());
    QLineEdit* keyEdit = m_apiKey->edit();
    keyEdit->setPlaceholderText(text(texts::kApiKeyHint));
    keyEdit->setAccessibleName(texts::kApiKeyLabel.toString());
    // Password mode: no copy or cut, no input-method history.
    keyEdit->setEchoMode(QLineEdit::Password);
    keyEdit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    auto* secretStyle = new DmdataSecretStyle;
    // setStyle() does not take ownership of a style, so the field is made its parent and deletes
    // it.
    secretStyle->setParent(keyEdit);
    keyEdit->setStyle(secretStyle);
    // Return does the same as the bind button. The field stays enabled while an action runs, so
    // Return can still arrive then; run() drops it.
    connect(keyEdit, &QLineEdit::returnPressed, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return bindApiKey(); }));
    });
    column->addWidget(m_apiKey);

    column->addSpacing(8);
    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(8);
    m_bind = makeWizardButton(WizardButtonKind::filled, text(texts::kBindApiKey), content);
    m_bind->setObjectName(QStringLiteral("bindApiKey"));
    addDmdataIcon(m_bind, QStringLiteral("link"));
    connect(m_bind, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return bindApiKey(); }));
    });
    keyRow->addWidget(m_bind);
    m_verify = makeWizardButton(WizardButtonKind::outlined, text(texts::kVerify), content);
    m_verify->setObjectName(QStringLiteral("verify"));
    addDmdataIcon(m_verify, QStringLiteral("network_check"));
    connect(m_verify, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return verify(); }));
    });
    keyRow->addWidget(m_verify);
    keyRow->addStretch(1);
    column->addLayout(keyRow);

    column->addSpacing(12);
    m_clientId = new WizardField(QStringLiteral("clientId"), {}, content);
    m_clientId->setLabel(text(texts::kClientIdLabel));
    m_clientId->edit()->setPlaceholderText(texts::kClientIdHint.toString());
    m_clientId->edit()->setAccessibleName(text(texts::kClientIdLabel));
    column->addWidget(m_clientId);

    column->addSpacing(8);
    auto* oauthRow = new QHBoxLayout;
    oauthRow->setSpacing(8);
    // Created without a text, because refresh() chooses between two according to m_waiting.
    m_beginOAuth = makeWizardButton(WizardButtonKind::outlined, {}, content);
    m_beginOAuth->setObjectName(QStringLiteral("beginOAuth"));
    addDmdataIcon(m_beginOAuth, QStringLiteral("open_in_browser"));
    connect(m_beginOAuth, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return beginOAuth(); }));
    });
    oauthRow->addWidget(m_beginOAuth);
    m_unbind = makeWizardButton(WizardButtonKind::text, text(texts::kUnbind), content);
    m_unbind->setObjectName(QStringLiteral("unbind"));
    addDmdataIcon(m_unbind, QStringLiteral("link_off"));
    connect(m_unbind, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return unbind(); }));
    });
    oauthRow->addWidget(m_unbind);
    oauthRow->addStretch(1);
    column->addLayout(oauthRow);

    // Groups the address and the code field so that refresh() can show or hide them together,
    // depending on whether m_session is set.
    m_pending = new QWidget(content);
    m_pending->setObjectName(QStringLiteral("oauthPending"));
    auto* pendingColumn = new QVBoxLayout(m_pending);
    pendingColumn->setContentsMargins(0, 8, 0, 0);
    pendingColumn->setSpacing(0);
    m_authorizationUri = settingsText({}, 10, colors.onSurfaceVariant, m_pending);
    m_authorizationUri->setObjectName(QStringLiteral("authorizationUri"));
    // The way in when no browser opened: select and copy it, by mouse or keyboard.
    m_authorizationUri->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                Qt::TextSelectableByKeyboard);
    m_authorizationUri->setFocusPolicy(Qt::StrongFocus);
    m_authorizationUri->setWordWrap(true);
    pendingColumn->addWidget(m_authorizationUri);
    pendingColumn->addSpacing(8);
    m_code = new WizardField(QStringLiteral("code"), {}, m_pending);
    m_code->setLabel(text(texts::kCodeLabel));
    m_code->edit()->setAccessibleName(text(texts::kCodeLabel));
    connect(m_code->edit(), &QLineEdit::returnPressed, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return submitCode(); }));
    });
    pendingColumn->addWidget(m_code);
    pendingColumn->addSpacing(6);
    m_submit = makeWizardButton(WizardButtonKind::text, text(texts::kSubmitCode), m_pending);
    m_submit->setObjectName(QStringLiteral("submitCode"));
    connect(m_submit, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("DMDATA page action"), run([this] { return submitCode(); }));
    });
    pendingColumn->addWidget(m_submit, 0, Qt::AlignLeft);
    column->addWidget(m_pending);

    m_messageLine = settingsText({}, 12, colors.primary, content);
    m_messageLine->setObjectName(QStringLiteral("message"));
    m_messageLine->setContentsMargins(0, 8, 0, 0);
    m_messageLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_messageLine);

    column->addWidget(dmdataDivider(content, 24));
    column->addWidget(
        settingsText(text(texts::kTakeoverTitle), 13, colors.primary, content, QFont::DemiBold));
    column->addWidget(
        settingsText(text(texts::kTakeoverHelpFirst) + text(texts::kTakeoverHelpSecond), 12,
                     colors.onSurfaceVariant, content));
    // The three rows differ in name, title and the one field their function sets. They are kept as
    // members because refresh() sets their state and subtitle.
    m_takeoverEew =
        addTakeover(content, column, QStringLiteral("dmdataTakeoverEew"), texts::kTakeoverEew,
                    [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverEew = on; });
    m_takeoverEarthquake = addTakeover(
        content, column, QStringLiteral("dmdataTakeoverEarthquake"), texts::kTakeoverEarthquake,
        [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverEarthquake = on; });
    m_takeoverTsunami = addTakeover(
        content, column, QStringLiteral("dmdataTakeoverTsunami"), texts::kTakeoverTsunami,
        [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverTsunami = on; });

    column->addWidget(dmdataDivider(content, 24));
    column->addWidget(
        settingsText(text(texts::kRulesTitle), 13, colors.primary, content, QFont::DemiBold));
    for (const auto& rule : texts::kRules) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        // The bullet has its own label, so the lines of a wrapped rule stay aligned beside it
        // instead of running under it.
        row->addWidget(settingsText(QStringLiteral("· "), 12, colors.onSurfaceVariant, content), 0,
                       Qt::AlignTop);
        QLabel* body =
            settingsText(text(rule[0]) + text(rule[1]), 11, colors.onSurfaceVariant, content);
        body->setObjectName(QStringLiteral("rule"));
        row->addWidget(body, 1);
        column->addLayout(row);
    }
    column->addStretch(1);

    // The content needs its layout before it is handed over, or the scroll area would not show it
    // properly.
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    // Listens before the first refresh, so that later changes of the controller reach the page.
    // That refresh fills in what was left open above: switch states, takeover subtitles, the OAuth
    // button's text and the visibility of the sign-in block.
    m_controller.listen(this, [this] { refresh(); });
    refresh();
}

DmdataSettingsPage::~DmdataSettingsPage() {
    // Covers a page deleted without Back or Save. After one of those, leave() simply runs a second
    // time here.
    leave();
}

void DmdataSettingsPage::leave() {
    // Set before the callback is closed: waitForCallback() reads this flag and stays silent when
    // its wait ends because of the close.
    m_left = true;
    if (m_callback) {
        m_callback->close();
    }
}

void DmdataSettingsPage::goBack() {
    // Called before the handler, which may destroy the page; nothing of the page is used after it.
    leave();
    if (m_onBack) {
        m_onBack();
    }
}

// Adds a switch at the end of the column, so the order of the calls is the order on the page. The
// apply function says which setting the switch changes, and write() does the rest.
SwitchRow* DmdataSettingsPage::addTakeover(QWidget* content, QVBoxLayout* column,
                                           const QString& name, const LocalizedText& title,
                                           std::function<void(Settings::Changes&, bool)> apply) {
    auto* row = new SwitchRow(title.in(m_language).toString(), content);
    row->setObjectName(name);
    QFont font = row->font();
    font.setPixelSize(kTakeoverTitlePx);
    row->setFont(font);
    connect(row, &QAbstractButton::toggled, this,
            [this, apply = std::move(apply)](bool on) { write(apply, on); });
    column->addWidget(row);
    return row;
}

// The switch then shows what the opener handed back, or its old value when nothing came.
void DmdataSettingsPage::write(std::function<void(Settings::Changes&, bool)> apply, bool on) {
    // Starts with no changes and lets apply set one field, so copyWith() takes the other settings
    // from m_settings.
    Settings::Changes changes;
    apply(changes, on);
    // Created before the handler runs, since the opener may close and delete the page from inside
    // it.
    const AliveGuard alive(this);
    if (m_onChange) {
        // m_settings is not changed here; a new value arrives through setSettings(). If a switch
        // goes from off to on and the opener ignores it, m_settings still says off and the refresh
        // below turns the switch back.
        m_onChange(m_settings.copyWith(changes));
    }
    if (alive) {
        refresh();
    }
}

// Does not call m_onChange, so the opener may call this from inside that handler without starting
// a loop.
void DmdataSettingsPage::setSettings(const Settings& settings) {
    m_settings = settings;
    refresh();
}

void DmdataSettingsPage::refresh() {
    // The whole page is brought up to date from current state, whatever changed. Callers therefore
    // set their flags first and call this afterwards, and a repeated call does no harm.
    const DmdataStatus status = m_controller.status();
    const DmdataArbiter& arbiter = status.arbiter();
    const DmdataCredentials& credentials = m_controller.auth().credentials();
    m_statusCard->present(status, credentials);

    const auto show = [](SwitchRow* row, bool on) {
        // Without the blocker setChecked() would emit toggled(), and write() would report the
        // page's own update to the opener as a user's choice.
        const QSignalBlocker quiet(row);
        row->setChecked(on);
    };
    show(m_enabled, m_settings.dmdataEnabled);
    show(m_takeoverEew, m_settings.dmdataTakeoverEew);
    show(m_takeoverEarthquake, m_settings.dmdataTakeoverEarthquake);
    show(m_takeoverTsunami, m_settings.dmdataTakeoverTsunami);
    const QString suffix = texts::kNotPurchased.in(m_language).toString();
    // Set anew at each refresh, because the contracts can become known or change while the page is
    // open. The suffix is added for a missing contract, but the switch itself stays usable.
    const auto subtitle = [&](SwitchRow* row, const LocalizedText& text, bool contracted) {
        row->setSubtitle(text.in(m_language).toString() + (contracted ? QString() : suffix));
    };
    subtitle(m_takeoverEew, texts::kTakeoverEewSubtitle, arbiter.contracted.eew);
    subtitle(m_takeoverEarthquake, texts::kTakeoverEarthquakeSubtitle,
             arbiter.contracted.earthquake);
    subtitle(m_takeoverTsunami, texts::kTakeoverTsunamiSubtitle, arbiter.contracted.tsunami);

    m_save->setEnabled(!m_busy);
    m_bind->setEnabled(!m_busy);
    m_verify->setEnabled(!m_busy);
    // Waiting for the browser is not being busy: it blocks a second sign-in but leaves binding a
    // key, testing and submitting a code available. That is why two flags are kept.
    m_beginOAuth->setEnabled(!m_busy && !m_waiting);
    m_beginOAuth->setText(
        (m_waiting ? texts::kWaitingForBrowser : texts::kBeginOAuth).in(m_language).toString());
    // There is nothing to unlink without credentials, so unbind() itself does not have to check.
    m_unbind->setEnabled(!m_busy && credentials.isBound());
    m_submit->setEnabled(!m_busy);
    m_pending->setVisible(m_session.has_value());
    // Emptied with the session, so an old address does not remain in the hidden label.
    m_authorizationUri->setText(m_session ? m_session->authorizationUri : QString());

    // An empty label would still take up its margin, so it is hidden until there is something to
    // say.
    m_messageLine->setVisible(!m_message.isEmpty());
    m_messageLine->setText(m_message);
    QPalette palette = m_messageLine->palette();
    const ColorScheme& colors = viewTheme(*this)->colors;
    // The colour follows the kind of the last message and is read from the theme each time.
    palette.setColor(QPalette::WindowText, m_messageIsError ? colors.error : colors.primary);
    m_messageLine->setPalette(palette);
}

// Replaces the previous message, which otherwise stays through later refreshes.
void DmdataSettingsPage::say(const QString& text, bool error) {
    m_message = text;
    m_messageIsError = error;
    // Comes before the announcement, so that the label is visible and holds the new text when a
    // screen reader is told about it.
    refresh();
    m_messageLine->setAccessibleName(text);
    QAccessibleEvent announcement(m_messageLine, QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
}

void DmdataSettingsPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepted before goBack(), whose handler may delete the page; the return then skips the
        // base class, which would use it again.
        event->accept();
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Wraps an account action with the busy state and error display. The action is taken by value, so
// it lives in this coroutine as long as the task it started, including what its lambda captured.
QCoro::Task<void> DmdataSettingsPage::run(Action action) {
    // A second action is dropped, not queued. This matters for Return in a field and for the
    // browser's callback, which no disabled button holds back.
    if (m_busy) {
        co_return;
    }
    const AliveGuard alive(this);
    m_busy = true;
    // Disables the buttons before the first suspension, so there is no gap in which they could be
    // clicked.
    refresh();
    try {
        co_await action();
    } catch (const std::exception& error) {
        // The guard lives in the coroutine, not in the page, so it can still be asked after the
        // page is gone.
        if (alive) {
            say(QString::fromUtf8(error.what()), true);
        }
    }
    // Reached after success and after a caught exception alike, so a failed action does not leave
    // the buttons disabled.
    if (alive) {
        m_busy = false;
        refresh();
    }
}

QCoro::Task<void> DmdataSettingsPage::bindApiKey() {
    // Copied and trimmed before the wait, so a key pasted with a line end or spaces works and
    // later typing has no effect on it.
    const QString key = m_apiKey->edit()->text().trimmed();
    if (key.isEmpty()) {
        say(texts::kPasteApiKeyFirst.in(m_language).toString(), true);
        co_return;
    }
    const AliveGuard alive(this);
    co_await m_controller.bindApiKey(key);
    if (!alive) {
        co_return;
    }
    // The secret leaves the field once it is bound. If binding throws, this line is not reached
    // and the key stays there to be corrected.
    m_apiKey->edit()->clear();
    say(texts::kApiKeyBound.in(m_language).toString(), false);
}

QCoro::Task<void> DmdataSettingsPage::verify() {
    // Asked before anything is sent. The button is enabled without credentials too, so this case
    // does occur.
    if (!m_controller.auth().credentials().isBound()) {
        say(texts::kLinkFirst.in(m_language).toString(), true);
        co_return;
    }
    const AliveGuard alive(this);
    const DmdataCapabilities kinds = co_await m_controller.verify();
    if (!alive) {
        co_return;
    }
    // One usable kind is enough for the contracts to count as valid; the message then names the
    // kinds found.
    if (kinds.eew || kinds.earthquake || kinds.tsunami) {
        say(texts::kContractsValid.in(m_language).toString() +
                dmdata_page::describeKinds(kinds, m_language),
            false);
    } else {
        say(texts::kNoUsableCategory.in(m_language).toString(), false);
    }
}

// Contains no co_await, so it runs to its end in one go and run() is free again while the user is
// still in the browser.
QCoro::Task<void> DmdataSettingsPage::beginOAuth() {
    const QString clientId = m_clientId->edit()->text().trimmed();
    if (clientId.isEmpty()) {
        say(texts::kEnterClientId.in(m_language).toString(), true);
        co_return;
    }
    // Done before the earlier callback is closed: if this throws, the earlier sign-in's members
    // are untouched and run() shows the error.
    DmdataOAuthStart start =
        DmdataAuth::beginOAuth(clientId, m_clock, m_controller.auth().authBase());
    if (m_callback) {
        m_callback->close();
    }
    // The callback is moved out of start, but the session is copied, because it is needed again
    // below.
    m_callback = std::move(start.callback);
    m_session = start.session;
    m_waiting = true;
    // Shows the address before the browser is tried, so that it can be copied even if no opener is
    // set or the opener fails.
    refresh();
    if (m_openUrl) {
        m_openUrl(QUrl(start.session.authorizationUri));
    }
    // Not awaited: the start ends here while the wait goes on beside other actions.
    startUnawaited(QStringLiteral("DMDATA sign-in callback"),
                   waitForCallback(m_callback, start.session));
}

// Takes both arguments by value: the callback stays alive through the wait even if the page drops
// or replaces its own pointer, and the session stays the one this wait began with.
QCoro::Task<void> DmdataSettingsPage::waitForCallback(std::shared_ptr<DmdataOAuthCallback> callback,
                                                      DmdataOAuthSession session) {
    const AliveGuard alive(this);
    QString code;
    try {
        // The state value of OAuth ties a redirect to the sign-in it belongs to, so it is passed
        // along with the wait.
        code = co_await callback->waitForCode(session.state);
    } catch (const std::exception& error) {
        // alive is tested before m_left, because that flag is a member of the page. An error after
        // leaving is expected, since leave() closes the callback, and is not shown. Otherwise
        // m_session stays set, so the code can still be pasted by hand.
        if (alive && !m_left) {
            say(texts::kCallbackFailed.in(m_language).toString() + QString::fromUtf8(error.what()),
                true);
        }
        co_return;
    }
    if (!alive || m_left) {
        co_return;
    }
    // A named action: GCC 12 frees a temporary of a co_await expression twice.
    Action completion = [this, session, code] { return completeFromCallback(session, code); };
    // Goes back through run(), so exchanging the code disables the buttons and reports errors like
    // an action started by a click.
    co_await run(std::move(completion));
}

QCoro::Task<void> DmdataSettingsPage::completeFromCallback(DmdataOAuthSession session,
                                                           QString code) {
    const AliveGuard alive(this);
    co_await m_controller.completeOAuth(session, code);
    if (!alive) {
        co_return;
    }
    // Changed after the exchange has succeeded; an exception skips these lines. Clearing the flag
    // frees the sign-in button, and clearing the session hides the block with the address and code
    // field.
    m_waiting = false;
    m_session.reset();
    // Gives up the page's share of the callback; waitForCallback() still holds its own until it
    // returns.
    m_callback.reset();
    say(texts::kOAuthCompleted.in(m_language).toString(), false);
}

QCoro::Task<void> DmdataSettingsPage::submitCode() {
    const QString code = m_code->edit()->text().trimmed();
    // The session is needed as well as the code, because the exchange is made with both.
    if (!m_session || code.isEmpty()) {
        say(texts::kStartAuthorizationFirst.in(m_language).toString(), true);
        co_return;
    }
    const AliveGuard alive(this);
    co_await m_controller.completeOAuth(*m_session, code);
    if (!alive) {
        co_return;
    }
    // A code that was refused stays in the field, as the exception passes this line by.
    m_code->edit()->clear();
    m_waiting = false;
    say(texts::kOAuthCompleted.in(m_language).toString(), false);
}

QCoro::Task<void> DmdataSettingsPage::unbind() {
    const AliveGuard alive(this);
    co_await m_controller.unbind();
    // On failure this is not reached; run() shows the exception's text instead.
    if (alive) {
        say(texts::kUnlinked.in(m_language).toString(), false);
    }
}

}  // namespace varnek
