/*
 * Adds four DMDATA switches and a save button to the extras area of a pending page. A toggle runs
 * through the handler made in addSwitch(), which writes one key into m_settings and passes the
 * full result to m_onChange. Saving is a separate action that receives no settings, so its owner
 * has to rely on what the change callback delivered before.
 */
#include "ui/pages/dmdata_settings_page.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "texts/localized_text.h"
#include "ui/widgets/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kDmdataTitle{u"DMDATA 数据源", u"DMDATA source", u"DMDATA データ源",
                                     u"DMDATA 데이터 소스"};
constexpr LocalizedText kDmdataEnabled{u"启用 DMDATA", u"Use DMDATA", u"DMDATA を使う",
                                       u"DMDATA 사용"};
constexpr LocalizedText kTakeoverEew{u"接管紧急地震速报", u"Take over early warnings",
                                     u"緊急地震速報を引き継ぐ", u"긴급 지진속보 인계"};
constexpr LocalizedText kTakeoverEarthquake{u"接管地震情报", u"Take over earthquake reports",
                                            u"地震情報を引き継ぐ", u"지진 정보 인계"};
constexpr LocalizedText kTakeoverTsunami{u"接管海啸预报", u"Take over tsunami bulletins",
                                         u"津波予報を引き継ぐ", u"쓰나미 예보 인계"};
constexpr LocalizedText kDmdataSave{u"保存", u"Save", u"保存", u"저장"};

}  // namespace

DmdataSettingsPage::DmdataSettingsPage(Settings settings,
                                       std::function<void(const Settings&)> onChange,
                                       std::function<void()> onBack, std::function<void()> onSave,
                                       QWidget* parent)
    : PendingPage(std::move(onBack), parent),
      m_settings(std::move(settings)),
      m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("dmdataSettingsPage"));
    // The language is read once here, so the labels keep it for the life of the page.
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    setTitle(kDmdataTitle.in(language).toString());
    // The layout has to be set before the first addSwitch() call, which fetches it through
    // extras()->layout() without a null check.
    auto* column = new QVBoxLayout(extras());
    column->setContentsMargins(0, 8, 0, 0);
    // Each switch brings its starting value and a small function that sets its own key, so
    // addSwitch() needs no knowledge of which setting it edits.
    addSwitch(QStringLiteral("dmdataEnabled"), kDmdataEnabled.in(language).toString(),
              m_settings.dmdataEnabled,
              [](Settings::Changes& changes, bool on) { changes.dmdataEnabled = on; });
    addSwitch(QStringLiteral("dmdataTakeoverEew"), kTakeoverEew.in(language).toString(),
              m_settings.dmdataTakeoverEew,
              [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverEew = on; });
    addSwitch(QStringLiteral("dmdataTakeoverEarthquake"),
              kTakeoverEarthquake.in(language).toString(), m_settings.dmdataTakeoverEarthquake,
              [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverEarthquake = on; });
    addSwitch(QStringLiteral("dmdataTakeoverTsunami"), kTakeoverTsunami.in(language).toString(),
              m_settings.dmdataTakeoverTsunami,
              [](Settings::Changes& changes, bool on) { changes.dmdataTakeoverTsunami = on; });
    auto* save = new QPushButton(kDmdataSave.in(language).toString(), extras());
    save->setObjectName(QStringLiteral("save"));
    // The action is moved into the handler, which then owns it; an empty one makes the button do
    // nothing.
    connect(save, &QPushButton::clicked, this, [onSave = std::move(onSave)] {
        if (onSave) {
            onSave();
        }
    });
    column->addWidget(save, 0, Qt::AlignLeft);
}

// The switches appear in call order, as each is appended to the extras layout. The returned box
// belongs to extras(), not to the caller.
QCheckBox* DmdataSettingsPage::addSwitch(const QString& name, const QString& label, bool on,
                                         std::function<void(Settings::Changes&, bool)> apply) {
    auto* box = new QCheckBox(label, extras());
    box->setObjectName(name);
    // Set before the connection is made, so the starting state does not count as a change.
    box->setChecked(on);
    connect(box, &QCheckBox::toggled, this, [this, apply = std::move(apply)](bool checked) {
        Settings::Changes changes;
        apply(changes, checked);
        // Stored before the callback runs, so settings() already gives the new value there. The
        // next toggle also builds on it: switching on two boxes in turn keeps both changes.
        m_settings = m_settings.copyWith(changes);
        if (m_onChange) {
            m_onChange(m_settings);
        }
    });
    extras()->layout()->addWidget(box);
    return box;
}

}  // namespace varnek
