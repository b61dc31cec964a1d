/*
 * Builds the OBS settings form and keeps two flows apart: edits go out and recorder status comes
 * in. A widget's signal wraps its single value with change(), then edit() merges it into m_s,
 * refreshes the status lines and passes the full Settings to the callback. In the other direction
 * statusChanged leads to showStatus(), which combines the recorder's status with the edited
 * obsEnabled. buildContent() has to run before the show methods, because they use the widget
 * pointers without a null check.
 */
#include "ui/obs/obs_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdlib>

#include "services/obs/obs_recorder.h"
#include "theme/scaled_font.h"

namespace varnek {

namespace {

constexpr int kMaxPort = 65535;

// The one-key change that every edit of the dialog makes.
template <typename Field, typename Value>
Settings::Changes change(std::optional<Field> Settings::Changes::*key, Value value) {
    Settings::Changes changes;
    // Only the optional that key points to is assigned. The explicit Field conversion lets a
    // caller pass a type that differs from the stored one.
    changes.*key = Field(std::move(value));
    return changes;
}

QLabel* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font = scaledFont(font, 0.85);
    label->setFont(font);
    // A palette role instead of a fixed colour keeps the text in step with later palette changes.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Starts empty, as showStatus() supplies the text; selection by mouse and keyboard lets the user
// copy a note or a file path.
QLabel* selectableText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A field with its label above it.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(label, box);
    caption->setBuddy(field);
    field->setAccessibleName(label);
    layout->addWidget(caption);
    // The field arrives with another parent; adding it to this layout makes box its parent, so box
    // then owns it.
    layout->addWidget(field);
    return box;
}

}  // namespace

// The recorder is held by reference and must outlive the dialog, while settings and callback are
// the dialog's own. ObsStr::of(*this) runs after the QDialog base is built, so the widget it
// receives already has its parent.
ObsSettingsDialog::ObsSettingsDialog(Settings settings, ObsRecorder& recorder,
                                     std::function<void(const Settings&)> onChanged,
                                     QWidget* parent)
    : QDialog(parent),
      m_s(std::move(settings)),
      m_recorder(recorder),
      m_onChanged(std::move(onChanged)),
      m_str(ObsStr::of(*this)) {
    setModal(true);
    setWindowTitle(m_str.title());
    setFixedWidth(kWidth);
    buildContent();
    showMergeFields();
    showStatus();
    // Passing this as context ends the connection with the dialog, so the lambda cannot run on a
    // destroyed one.
    connect(&m_recorder, &ObsRecorder::statusChanged, this, [this] { showStatus(); });
}

// For 25 the distance falls from 25 at choice 0 to 5 at choice 20; 30 is also 5 away, so 20 is
// returned. Values beyond the ends land on the ends: 500 gives 120 and a negative tail gives 0.
int ObsSettingsDialog::nearestTailChoice(qint64 tailSeconds) {
    int nearest = kTailChoices[0];
    for (const int choice : kTailChoices) {
        // Strictly nearer only: the smaller of two equally near choices stays.
        if (std::llabs(choice - tailSeconds) < std::llabs(nearest - tailSeconds)) {
            nearest = choice;
        }
    }
    return nearest;
}

void ObsSettingsDialog::buildContent() {
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(m_str.title(), this);
    QFont titleFont = title->font();
    titleFont = scaledFont(titleFont, 1.3);
    title->setFont(titleFont);
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);

    column->addWidget(secondaryText(m_str.intro(), content));

    m_enable = new QCheckBox(m_str.enable(), content);
    m_enable->setObjectName(QStringLiteral("obsEnabled"));
    m_enable->setChecked(m_s.obsEnabled);
    // Connected after setChecked(), so loading the stored state is not reported as an edit.
    connect(m_enable, &QCheckBox::toggled, this,
            [this](bool on) { edit(change(&Settings::Changes::obsEnabled, on)); });
    column->addWidget(m_enable);

    auto* address = new QHBoxLayout;
    m_host = new QLineEdit(m_s.obsHost, content);
    m_host->setObjectName(QStringLiteral("obsHost"));
    connect(m_host, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit(change(&Settings::Changes::obsHost, text)); });
    m_port = new QLineEdit(QString::number(m_s.obsPort), content);
    m_port->setObjectName(QStringLiteral("obsPort"));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    // Text that is no number from 1 to 65535 stays in the field but leaves the stored port alone.
    // Typing 70000 stores 7, 70, 700 and 7000 in turn, then the last digit is refused and 7000
    // remains.
    connect(m_port, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int port = text.trimmed().toInt(&ok, 10);
        if (ok && port >= 1 && port <= kMaxPort) {
            edit(change(&Settings::Changes::obsPort, port));
        }
    });
    address->addWidget(labelled(m_str.host(), m_host, content), 3);
    address->addWidget(labelled(m_str.port(), m_port, content), 1);
    column->addLayout(address);

    m_password = new QLineEdit(m_s.obsPassword, content);
    m_password->setObjectName(QStringLiteral("obsPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // Every character shows as U+2022, whatever the platform style would draw.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit(change(&Settings::Changes::obsPassword, text)); });
    column->addWidget(labelled(m_str.password(), m_password, content));

    auto* tailRow = new QHBoxLayout;
    auto* tailLabel = new QLabel(m_str.tail(), content);
    m_tail = new QComboBox(content);
    m_tail->setObjectName(QStringLiteral("obsTailSeconds"));
    tailLabel->setBuddy(m_tail);
    m_tail->setAccessibleName(m_str.tail());
    for (const int choice : kTailChoices) {
        m_tail->addItem(m_str.seconds(choice), choice);
    }
    // findData() always finds a row, since nearestTailChoice() returns one of the values just
    // added. A stored 45 shows as 30, but m_s keeps 45 until the user picks a row.
    m_tail->setCurrentIndex(m_tail->findData(nearestTailChoice(m_s.obsTailSeconds)));
    // activated fires for user choices only, even when the same row is picked again, so the line
    // above causes no edit.
    connect(m_tail, &QComboBox::activated, this, [this](int index) {
        edit(change(&Settings::Changes::obsTailSeconds, m_tail->itemData(index).toInt()));
    });
    tailRow->addWidget(tailLabel, 1);
    tailRow->addWidget(m_tail);
    column->addLayout(tailRow);

    m_merge = new QCheckBox(m_str.merge(), content);
    m_merge->setObjectName(QStringLiteral("obsMerge"));
    m_merge->setChecked(m_s.obsMerge);
    connect(m_merge, &QCheckBox::toggled, this, [this](bool on) {
        // edit() must come first, because showMergeFields() reads the new obsMerge from m_s.
        edit(change(&Settings::Changes::obsMerge, on));
        showMergeFields();
    });
    column->addWidget(m_merge);

    // A container of its own lets one setVisible() call hide the path field and its hint together.
    m_mergeFields = new QWidget(content);
    m_mergeFields->setObjectName(QStringLiteral("mergeFields"));
    auto* mergeColumn = new QVBoxLayout(m_mergeFields);
    mergeColumn->setContentsMargins(0, 0, 0, 0);
    m_ffmpeg = new QLineEdit(m_s.obsFfmpegPath, m_mergeFields);
    m_ffmpeg->setObjectName(QStringLiteral("obsFfmpegPath"));
    connect(m_ffmpeg, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only the stored path is trimmed; the field keeps the text as typed, so the cursor does
        // not jump.
        edit(change(&Settings::Changes::obsFfmpegPath, text.trimmed()));
    });
    mergeColumn->addWidget(labelled(m_str.ffmpegPath(), m_ffmpeg, m_mergeFields));
    mergeColumn->addWidget(secondaryText(m_str.mergeHint(), m_mergeFields));
    column->addWidget(m_mergeFields);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_phase = new QLabel(content);
    m_phase->setObjectName(QStringLiteral("phase"));
    QFont bold = m_phase->font();
    bold.setBold(true);
    m_phase->setFont(bold);
    column->addWidget(m_phase);
    m_replay = new QLabel(content);
    m_replay->setObjectName(QStringLiteral("replay"));
    column->addWidget(m_replay);
    m_note = selectableText(content);
    m_note->setObjectName(QStringLiteral("note"));
    column->addWidget(m_note);
    m_lastFile = selectableText(content);
    m_lastFile->setObjectName(QStringLiteral("lastFile"));
    column->addWidget(m_lastFile);
    // Takes the spare height, so that the rows stay together at the top when the view is taller
    // than they are.
    column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(m_str.close(), this);
    close->setObjectName(QStringLiteral("close"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // press Close and end the dialog.
    close->setAutoDefault(false);
    // Accepting only closes the dialog; the edits have already been handed on one by one.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    // Each call starts from the widget the previous one ended on, which chains the fields from top
    // to bottom and ends at Close. A new field has to be linked in between its neighbours.
    setTabOrder(m_enable, m_host);
    setTabOrder(m_host, m_port);
    setTabOrder(m_port, m_password);
    setTabOrder(m_password, m_tail);
    setTabOrder(m_tail, m_merge);
    setTabOrder(m_merge, m_ffmpeg);
    setTabOrder(m_ffmpeg, close);
}

// m_s is replaced before anything else, as showStatus() reads obsEnabled from it and the callback
// receives it whole. An empty callback is allowed; the edit then stays within the dialog.
void ObsSettingsDialog::edit(const Settings::Changes& changes) {
    m_s = m_s.copyWith(changes);
    showStatus();
    if (m_onChanged) {
        m_onChanged(m_s);
    }
}

void ObsSettingsDialog::showMergeFields() {
    m_mergeFields->setVisible(m_s.obsMerge);
}

void ObsSettingsDialog::showStatus() {
    const ObsStatus& status = m_recorder.status();
    const bool enabled = m_s.obsEnabled;
    // While recording is switched off in the settings, the off text wins over whatever phase the
    // recorder reports.
    m_phase->setText(enabled ? m_str.phase(status.phase) : m_str.menuOff());

    const bool showReplay = enabled && status.replaySeconds.has_value();
    // showReplay includes the has_value() test, so the optional is dereferenced only when it holds
    // a number.
    m_replay->setText(showReplay ? m_str.replay(*status.replaySeconds) : QString());
    m_replay->setVisible(showReplay);

    const std::optional<QString> note =
        enabled ? m_str.note(status.note, status.detail) : std::nullopt;
    m_note->setText(note.value_or(QString()));
    // An absent note hides its label, so no blank row is left in the column.
    m_note->setVisible(note.has_value());

    // This does not depend on enabled: the last file stays on show after recording is switched
    // off.
    const bool showLastFile = !status.lastOutput.isEmpty();
    m_lastFile->setText(showLastFile ? m_str.lastFile() + QStringLiteral("：") + status.lastOutput
                                     : QString());
    m_lastFile->setVisible(showLastFile);
}

}  // namespace varnek
