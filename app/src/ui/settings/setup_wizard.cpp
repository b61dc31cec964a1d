#include "ui/settings/setup_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/tts/tts_service.h"
#include "texts/localized_text.h"
#include "theme/app_theme.h"
#include "theme/scaled_font.h"
#include "ui/widgets/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kWelcome{u"欢迎使用", u"Welcome", u"ようこそ", u"환영합니다"};
constexpr LocalizedText kLanguage{u"界面语言", u"Interface language", u"表示言語",
                                  u"인터페이스 언어"};
constexpr LocalizedText kWizardSound{u"播放警报声音", u"Play alert sounds", u"警報音を鳴らす",
                                     u"경보음 재생"};
constexpr LocalizedText kWizardSpeech{u"语音播报", u"Spoken alerts", u"音声読み上げ", u"음성 안내"};
constexpr LocalizedText kFinish{u"完成", u"Finish", u"完了", u"완료"};
constexpr int kWizardWidth = 480;

struct LanguageChoice {
    const char16_t* code;
    const char16_t* name;
};
constexpr LanguageChoice kLanguages[] = {
    {u"zh", u"中文"}, {u"en", u"English"}, {u"ja", u"日本語"}, {u"ko", u"한국어"}};

}  // namespace

SetupWizard::SetupWizard(Settings settings, std::function<void(const Settings&)> onFinish,
                         TtsService* tts, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_tts(tts) {
    setObjectName(QStringLiteral("setupWizard"));
    setAutoFillBackground(false);
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    const auto text = [language](const LocalizedText& localized) {
        return localized.in(language).toString();
    };
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new QWidget(this);
    card->setMaximumWidth(kWizardWidth);
    auto* column = new QVBoxLayout(card);
    auto* heading = new QLabel(text(kWelcome), card);
    QFont big = heading->font();
    big = scaledFont(big, 1.6);
    big.setWeight(QFont::DemiBold);
    heading->setFont(big);
    column->addWidget(heading);

    column->addWidget(new QLabel(text(kLanguage), card));
    auto* languages = new QComboBox(card);
    languages->setObjectName(QStringLiteral("appLanguage"));
    for (const LanguageChoice& choice : kLanguages) {
        languages->addItem(QString::fromUtf16(choice.name), QString::fromUtf16(choice.code));
    }
    languages->setCurrentIndex(std::max(0, languages->findData(m_settings.appLanguage)));
    connect(languages, &QComboBox::currentIndexChanged, this, [this, languages](int index) {
        m_settings.appLanguage = languages->itemData(index).toString();
    });
    column->addWidget(languages);

    auto* sound = new QCheckBox(text(kWizardSound), card);
    sound->setObjectName(QStringLiteral("soundEnabled"));
    sound->setChecked(m_settings.soundEnabled);
    connect(sound, &QCheckBox::toggled, this, [this](bool on) { m_settings.soundEnabled = on; });
    column->addWidget(sound);
    auto* speech = new QCheckBox(text(kWizardSpeech), card);
    speech->setObjectName(QStringLiteral("ttsEnabled"));
    speech->setChecked(m_settings.ttsEnabled);
    connect(speech, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.ttsEnabled = on;
        if (on && m_tts != nullptr) {
            m_tts->preview();
        }
    });
    column->addWidget(speech);

    auto* finish = new QPushButton(text(kFinish), card);
    finish->setObjectName(QStringLiteral("finish"));
    finish->setDefault(true);
    connect(finish, &QPushButton::clicked, this, [this, onFinish = std::move(onFinish)] {
        Settings done = m_settings;
        done.setupDone = true;
        if (onFinish) {
            onFinish(done);
        }
    });
    column->addWidget(finish, 0, Qt::AlignRight);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void SetupWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->pageBackground);
}

}  // namespace varnek
