// The four pages of the setup wizard and the rows they are made of.

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/tts/tts_service.h"
#include "texts/wizard_strings.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/settings/controls/intensity_drop_down.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/controls/titled_row.h"
#include "ui/settings/controls/voice_drop_down.h"
#include "ui/settings/setup_wizard.h"
#include "ui/settings/setup_wizard_location.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// The voice page uses an enum value as a row index into this list, so the order here must follow
// TtsLanguage's own, counted from 0.
constexpr TtsLanguage kWizardLanguages[] = {TtsLanguage::zh, TtsLanguage::en, TtsLanguage::ja,
                                            TtsLanguage::ko};

// A page: its step title, then what the builder adds, then free space.
QVBoxLayout* pageColumn(QWidget* page, const QStringView& title, const QStringView& description) {
    // Giving the page to the layout's constructor installs the layout, so widgets added later
    // become the page's children. The closing stretch is left to each builder, since it must come
    // after the last row.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);
    column->addWidget(new WizardStepTitle(title.toString(), description.toString(), page));
    column->addSpacing(8);
    return column;
}

}  // namespace

// Builds a row bound to one bool of the draft. The pointer to member says which one, so the same
// code both reads the starting state and writes the change. Adding the row to a layout is left to
// the caller.
SwitchRow* SetupWizard::switchRow(const QString& title, bool Settings::*field, QWidget* parent) {
    auto* row = new SwitchRow(title, parent);
    // Set before the signal is connected, so showing the stored value does not count as an edit
    // and updateDraft is not called while the page is being built.
    row->setChecked(m_draft.*field);
    connect(row, &QAbstractButton::toggled, this, [this, field](bool on) {
        // The copy is taken when the switch is toggled, not when the row is built, so changes made
        // through other rows in the meantime are kept. Only the one field differs in what
        // updateDraft receives.
        Settings next = m_draft;
        next.*field = on;
        updateDraft(std::move(next));
    });
    return row;
}

// The counterpart of switchRow for a double: show the value, then connect, then pass on a changed
// copy of the draft. The title goes to the drop-down as well as to the row around it.
TitledRow* SetupWizard::shindoRow(const QString& title, double Settings::*field, QWidget* parent) {
    auto* choices = new IntensityDropDown(title);
    choices->showValue(m_draft.*field);
    connect(choices, &IntensityDropDown::chosen, this, [this, field](double value) {
        Settings next = m_draft;
        next.*field = value;
        updateDraft(std::move(next));
    });
    return new TitledRow(title, choices, parent);
}

// Makes a new page around widgets that outlive it: the map box and the three fields are moved in,
// not created, which is how typed text and the camera survive. Labels and hint are set again each
// time because they depend on the current strings.
QWidget* SetupWizard::locationPage() {
    const WizardStrings& text = strings();
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("locationPage"));
    QVBoxLayout* column = pageColumn(page, text.locationTitle, text.locationHelp);

    m_mapBox->setHint(text.locationMapHint.toString());
    // The layout already belongs to the page, so adding the box also makes the page its parent.
    column->addWidget(m_mapBox);
    m_mapBox->show();
    column->addSpacing(6);

    m_name->setLabel(text.placeNameLabel.toString());
    m_lat->setLabel(text.latitudeLabel.toString());
    m_lon->setLabel(text.longitudeLabel.toString());
    refreshCoordinateNotes();
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    // The narrow form puts the name across both columns with the coordinates below it. The wide
    // form uses one row with stretches 1, 1 and 2, so of 720 pixels left after the gaps the
    // coordinates would get 180 each and the name 360.
    if (compact()) {
        fields->addWidget(m_name, 0, 0, 1, 2);
        fields->addWidget(m_lat, 1, 0, Qt::AlignTop);
        fields->addWidget(m_lon, 1, 1, Qt::AlignTop);
        fields->setColumnStretch(0, 1);
        fields->setColumnStretch(1, 1);
    } else {
        // Top alignment keeps the three inputs level when a note appears under one of them and
        // makes the row taller. With no horizontal flag given, each field still fills its column's
        // width.
        fields->addWidget(m_lat, 0, 0, Qt::AlignTop);
        fields->addWidget(m_lon, 0, 1, Qt::AlignTop);
        fields->addWidget(m_name, 0, 2, Qt::AlignTop);
        fields->setColumnStretch(0, 1);
        fields->setColumnStretch(1, 1);
        fields->setColumnStretch(2, 2);
    }
    for (QWidget* field : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_lat),
                           static_cast<QWidget*>(m_lon)}) {
        // Qt hides a widget when its parent changes, even if it was visible before, so show() has
        // to follow setParent().
        field->setParent(page);
        field->show();
    }
    column->addLayout(fields);
    column->addSpacing(4);

    // The same test that statusText makes, so the icon, the colour and the wording of the status
    // line change together.
    const bool set = wizard_location::isSet(m_draft);
    const QColor tone = set ? colors.primary : colors.onSurfaceVariant;
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("locationStatusIcon"));
    // The pixmap is drawn for the screen's pixel ratio, while the label keeps a fixed size of 15
    // logical pixels, so the icon stays sharp on scaled screens without growing.
    icon->setPixmap(
        material_icons::pixmap(set ? u"check_circle" : u"info", 15, devicePixelRatioF(), tone));
    icon->setFixedSize(15, 15);
    status->addWidget(icon, 0, Qt::AlignTop);
    auto* line = settingsText(wizard_location::statusText(m_draft, text), 12, tone, page);
    line->setObjectName(QStringLiteral("locationStatus"));
    status->addWidget(line, 1);
    column->addLayout(status);
    column->addStretch(1);
    return page;
}

// Rows for the language, the speech switch and the voice, then a note if no voice fits, and the
// test button. The voice list and the picked voice come from the speech service; everything the
// user changes goes to the draft.
QWidget* SetupWizard::voicePage() {
    const WizardStrings& text = strings();
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("voicePage"));
    QVBoxLayout* column = pageColumn(page, text.voiceTitle, text.voiceHelp);

    auto* languages = new QComboBox;
    languages->setObjectName(QStringLiteral("appLanguage"));
    for (const TtsLanguage language : kWizardLanguages) {
        // The language code travels as the item's data, and the handler below reads it back from
        // there instead of from the translated label.
        languages->addItem(tts_language::label(language), tts_language::code(language));
    }
    languages->setCurrentIndex(int(tts_language::fromCode(m_draft.appLanguage)));
    // activated comes from the user's choice and not from setCurrentIndex, so filling the box
    // changes nothing. It also comes when the current entry is chosen again, which clears the
    // voice as well.
    connect(languages, &QComboBox::activated, this, [this, languages](int index) {
        const QString code =
            tts_language::code(tts_language::fromCode(languages->itemData(index).toString()));
        Settings next = m_draft;
        // Interface language, speech language and voice change in a single update, so updateDraft
        // is not handed a draft with the new language and a voice picked for the previous one.
        next.appLanguage = code;
        next.ttsLanguage = code;
        next.ttsVoice = QString();
        updateDraft(std::move(next));
    });
    column->addWidget(new TitledRow(text.languageLabel.toString(), languages, page));

    SwitchRow* speech = switchRow(text.voiceEnable.toString(), &Settings::ttsEnabled, page);
    speech->setObjectName(QStringLiteral("ttsEnabled"));
    column->addWidget(speech);

    auto* voices = new VoiceDropDown(text.voiceLabel.toString());
    voices->setObjectName(QStringLiteral("ttsVoice"));
    voices->showVoices(text.voiceAuto.toString(), m_tts.voices(), m_draft.ttsVoice);
    connect(voices, &VoiceDropDown::chosen, this, [this](const QString& name) {
        Settings next = m_draft;
        next.ttsVoice = name;
        updateDraft(std::move(next));
    });
    column->addWidget(new TitledRow(text.voiceLabel.toString(), voices, page));

    // With no voices listed at all there is no note; it appears only when the service has voices
    // but has picked none. The text names the draft's interface language, which the handler above
    // sets together with the speech language.
    if (!m_tts.voices().isEmpty() && !m_tts.pickedVoice().has_value()) {
        const QString languageName =
            tts_language::label(tts_language::fromCode(m_draft.appLanguage));
        auto* note = settingsText(text.missingVoice(languageName), 12, colors.error, page);
        note->setObjectName(QStringLiteral("missingVoice"));
        column->addWidget(note);
    }
    column->addSpacing(4);
    auto* test = makeWizardButton(WizardButtonKind::outlined, text.voiceTest.toString(), page);
    test->setObjectName(QStringLiteral("testVoice"));
    test->setIcon(material_icons::icon(u"volume_up", 16, colors.primary));
    test->setIconSize(QSize(16, 16));
    connect(test, &QPushButton::clicked, this, &SetupWizard::testVoice);
    // Left alignment keeps the button at its own width; without it the column would stretch it
    // across the page.
    column->addWidget(test, 0, Qt::AlignLeft);
    column->addSpacing(10);
    column->addWidget(
        settingsText(text.translationNote.toString(), 12, colors.onSurfaceVariant, page));
    column->addStretch(1);
    return page;
}

// One switch for sound, four intensity thresholds and the switch for raising the window, all bound
// to the draft through switchRow and shindoRow.
QWidget* SetupWizard::soundPage() {
    const WizardStrings& text = strings();
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("soundPage"));
    QVBoxLayout* column = pageColumn(page, text.alertsTitle, text.alertsHelp);
    // Returns the row it was given so that naming can happen inside the addWidget call.
    const auto named = [](QWidget* row, const char* name) {
        row->setObjectName(QString::fromLatin1(name));
        return row;
    };
    column->addWidget(named(switchRow(text.alertsEnable.toString(), &Settings::soundEnabled, page),
                            "soundEnabled"));
    // The titles are views that own no text. They are copied with toString() while the rows are
    // made, so the table need not outlive this function.
    const struct {
        QStringView title;
        double Settings::*field;
        const char* name;
    } thresholds[] = {
        {text.quakeUpdateThreshold, &Settings::soundQuakeInfoThreshold, "soundQuakeInfoThreshold"},
        {text.liveTier1, &Settings::soundShindo0, "soundShindo0"},
        {text.liveTier2, &Settings::soundShindo1, "soundShindo1"},
        {text.liveTier3, &Settings::soundShindo2, "soundShindo2"},
    };
    for (const auto& threshold : thresholds) {
        TitledRow* row = shindoRow(threshold.title.toString(), threshold.field, page);
        // The object name goes on the row's control and not on the row, so looking the name up
        // finds the widget that holds the value.
        row->control()->setObjectName(QString::fromLatin1(threshold.name));
        column->addWidget(row);
    }
    column->addWidget(
        named(switchRow(text.raiseOnAlert.toString(), &Settings::autoPopupAlerts, page),
              "autoPopupAlerts"));
    column->addStretch(1);
    return page;
}

// Two headed groups of switches, data sources first and map items second. A further switch needs
// one more entry in a list: its title, the draft field it edits and its object name.
QWidget* SetupWizard::sourcesPage() {
    const WizardStrings& text = strings();
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("sourcesPage"));
    QVBoxLayout* column = pageColumn(page, text.sourcesTitle, text.sourcesHelp);
    struct Item {
        QStringView title;
        bool Settings::*field;
        const char* name;
    };
    // Captures the column and the page by reference, which holds because it is called only inside
    // this function. Rows appear in the order of the list, under their heading.
    const auto group = [&](QStringView heading, std::initializer_list<Item> items) {
        column->addWidget(settingsText(heading.toString(), 13, colors.primary, page));
        for (const Item& item : items) {
            SwitchRow* row = switchRow(item.title.toString(), item.field, page);
            row->setObjectName(QString::fromLatin1(item.name));
            column->addWidget(row);
        }
    };
    group(text.sourcesLabel, {{text.knetLabel, &Settings::showKnet, "showKnet"},
                              {text.snetLabel, &Settings::showSnet, "showSnet"},
                              {text.seisjsLabel, &Settings::showSeisjs, "showSeisjs"},
                              {text.palertLabel, &Settings::showPalert, "showPalert"},
                              {text.kmaLabel, &Settings::showKma, "showKma"}});
    column->addSpacing(8);
    group(text.layersLabel,
          {{text.rankingLabel, &Settings::showShindoRanking, "showShindoRanking"},
           {text.countdownLabel, &Settings::showWaveCountdown, "showWaveCountdown"},
           {text.stationDetailsLabel, &Settings::showStationLabels, "showStationLabels"}});
    // The stretch takes the spare height, so the rows stay together at the top instead of
    // spreading over a tall page.
    column->addStretch(1);
    return page;
}

}  // namespace varnek
