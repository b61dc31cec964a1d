/*
 * Builds the terms screen and keeps it in step with the TermsAcceptanceState handed to setState.
 * User actions do not write that state: the handlers compare a control with m_state and emit a
 * signal, and a later setState brings the answer back. showLanguage fills in the texts and
 * rebuilds the document view, while applyLayout switches between the wide and the compact header.
 * The constructor runs all three once, so the screen is complete before the first state arrives
 * from outside.
 */
#include "ui/legal/terms_acceptance_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "theme/app_breakpoints.h"
#include "ui/legal/terms_document.h"
#include "ui/legal/terms_document_view.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

// The important notice in a rounded box tinted with the error colour.
class TermsNoticeBox : public QWidget {
public:
    explicit TermsNoticeBox(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        m_text = new ClampedText(QString(), TextRole::bodyMedium, ClampedText::Ink::normal,
                                 ClampedText::kUnlimited, this);
        m_text->setObjectName(QStringLiteral("notice"));
        layout->addWidget(m_text);
    }

    void setText(const QString& text) { m_text->setText(text); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(theme->colors.error, 0.5), 1));
        painter.setBrush(withOpacity(theme->colors.error, 0.12));
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline inside
        // the widget and on whole pixels: a box 200 wide is drawn from 0.5 to 199.5, and its left
        // line covers pixel 0.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    ClampedText* m_text;
};

namespace {

constexpr int kTermsLanguageFontPx = 11;

// A check box whose label wraps; a click on the label ticks the box like one on the box.
QHBoxLayout* termsCheckRow(QCheckBox* box, ClampedText* label) {
    // The layout has no parent yet; addLayout on the column takes it over. Clicks on the label
    // reach the box through eventFilter, not through this row.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
}

}  // namespace

// Members are initialised in the order the header declares them, so m_accept exists by the time it
// becomes the parent of m_acceptProgress.
TermsAcceptanceView::TermsAcceptanceView(Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_header(new QGridLayout),
      m_column(new QVBoxLayout(this)),
      m_title(new ClampedText(QString(), TextRole::headlineSmall, ClampedText::Ink::normal,
                              ClampedText::kUnlimited, this)),
      m_language(new QComboBox(this)),
      m_notice(new TermsNoticeBox(this)),
      m_agree(new QCheckBox(this)),
      m_agreeLabel(new ClampedText(QString(), TextRole::bodyMedium, ClampedText::Ink::normal,
                                   ClampedText::kUnlimited, this)),
      m_diagnostics(new QCheckBox(this)),
      m_diagnosticsLabel(new ClampedText(QString(), TextRole::bodyMedium, ClampedText::Ink::normal,
                                         ClampedText::kUnlimited, this)),
      m_decline(new QPushButton(this)),
      m_accept(new QPushButton(this)),
      m_acceptProgress(new ProgressRing(clock, 16, 2, m_accept)) {
    setObjectName(QStringLiteral("termsAcceptance"));
    const auto theme = viewTheme(*this);
    m_column->setSpacing(12);

    auto* gavel = new GlyphView(QStringLiteral("gavel"), theme->colors.primary, 28, this);
    gavel->setObjectName(QStringLiteral("gavel"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setBold(true);
    m_header->setHorizontalSpacing(12);
    m_header->setVerticalSpacing(8);
    m_header->addWidget(gavel, 0, 0, Qt::AlignVCenter);
    m_header->addWidget(m_title, 0, 1);
    m_header->setColumnStretch(1, 1);
    m_column->addLayout(m_header);

    m_language->setObjectName(QStringLiteral("language"));
    m_language->setFrame(false);
    QFont languageFont = m_language->font();
    languageFont.setPixelSize(kTermsLanguageFontPx);
    m_language->setFont(languageFont);
    // Each entry carries its code as item data, which the handler below reads and showLanguage
    // searches.
    for (const QString& code : TermsDocument::languageCodes()) {
        m_language->addItem(TermsDocument::forLanguage(code).languageName, code);
    }
    // activated fires only for a choice by the user, so setCurrentIndex in showLanguage does not
    // come back here. It also fires when the current entry is picked again, which the comparison
    // filters out.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QString code = m_language->itemData(index).toString();
        if (code != m_state.language) {
            Q_EMIT languageChosen(code);
        }
    });

    m_column->addWidget(m_notice);
    // The document view is placed here by showLanguage, filling the remaining height.

    m_agree->setObjectName(QStringLiteral("agree"));
    m_agreeLabel->setObjectName(QStringLiteral("agreeLabel"));
    m_diagnostics->setObjectName(QStringLiteral("diagnostics"));
    m_diagnosticsLabel->setObjectName(QStringLiteral("diagnosticsLabel"));
    m_agreeLabel->installEventFilter(this);
    m_diagnosticsLabel->installEventFilter(this);
    // toggled also fires when setState ticks the box. By then m_state holds the new value, so the
    // two are equal and nothing is emitted; a click while agreed is false gives on as true and
    // emits agreedChanged(true).
    connect(m_agree, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_state.agreed) {
            Q_EMIT agreedChanged(on);
        }
    });
    connect(m_diagnostics, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_state.crashReporting) {
            Q_EMIT crashReportingChanged(on);
        }
    });
    m_column->addLayout(termsCheckRow(m_agree, m_agreeLabel));
    m_column->addLayout(termsCheckRow(m_diagnostics, m_diagnosticsLabel));

    m_decline->setObjectName(QStringLiteral("decline"));
    m_accept->setObjectName(QStringLiteral("accept"));
    // Enter presses whichever of the two has the focus.
    m_decline->setAutoDefault(true);
    m_accept->setAutoDefault(true);
    QPalette filled = m_accept->palette();
    filled.setColor(QPalette::Button, theme->colors.primary);
    filled.setColor(QPalette::ButtonText, theme->colors.onPrimary);
    m_accept->setPalette(filled);
    m_acceptProgress->setObjectName(QStringLiteral("acceptProgress"));
    m_acceptProgress->setColor(theme->colors.onPrimary);
    m_acceptProgress->hide();
    connect(m_decline, &QPushButton::clicked, this, &TermsAcceptanceView::declineRequested);
    connect(m_accept, &QPushButton::clicked, this, &TermsAcceptanceView::acceptRequested);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_decline);
    buttons->addWidget(m_accept);
    m_column->addLayout(buttons);

    // showLanguage records the language it shows, so the setState call below does not build a
    // second document view.
    showLanguage(m_state.language);
    applyLayout();
    setState(m_state);
}

void TermsAcceptanceView::setState(const TermsAcceptanceState& state) {
    // Stored before anything else, because showLanguage reads m_state.busy and the toggled
    // handlers compare with m_state to tell this update from a click.
    m_state = state;
    if (state.language != m_shownLanguage) {
        showLanguage(state.language);
    }
    const bool enabled = !state.busy;
    m_language->setEnabled(enabled);
    m_agree->setEnabled(enabled);
    m_diagnostics->setEnabled(enabled);
    m_agree->setChecked(state.agreed);
    m_diagnostics->setChecked(state.crashReporting);
    m_decline->setEnabled(state.canDecline && enabled);
    m_accept->setEnabled(state.canAccept && enabled);

    const TermsText& document = TermsDocument::forLanguage(state.language);
    if (state.busy) {
        // The button keeps its size while the indicator stands in for its label.
        m_accept->setMinimumSize(m_accept->sizeHint());
        // sizeHint depends on the label, so the size is read before the text is cleared.
        m_accept->setText(QString());
        // The ring is a child of the button, so its position is relative to the button's corner.
        // With a minimum of 80 x 32 and a ring of 16 x 16 it goes to (32, 8).
        m_acceptProgress->move((m_accept->minimumWidth() - m_acceptProgress->width()) / 2,
                               (m_accept->minimumHeight() - m_acceptProgress->height()) / 2);
        m_acceptProgress->show();
    } else {
        m_acceptProgress->hide();
        m_accept->setMinimumSize(0, 0);
        m_accept->setText(document.acceptLabel);
    }
    m_accept->setAccessibleName(document.acceptLabel);
}

void TermsAcceptanceView::focusDocument() {
    m_document->scrollArea()->setFocus(Qt::OtherFocusReason);
}

// Every text of the screen changes at once; the document view is replaced in place and keeps
// the focus when it had it.
void TermsAcceptanceView::showLanguage(const QString& language) {
    // Keeps the requested code, not document.code. A code without a record of its own, such as
    // "fr", shows Simplified Chinese, and with document.code stored here setState would rebuild
    // the view on every call.
    m_shownLanguage = language;
    const TermsText& document = TermsDocument::forLanguage(language);
    m_title->setText(document.title);
    // The list holds only the codes of the records, so the entry is found by the record's code and
    // not by the requested one.
    m_language->setCurrentIndex(m_language->findData(document.code));
    m_language->setAccessibleName(document.languageName);
    m_notice->setText(document.notice);
    m_agreeLabel->setText(document.agreeLabel);
    m_agree->setAccessibleName(document.agreeLabel);
    m_diagnosticsLabel->setText(document.diagnosticsLabel);
    m_diagnostics->setAccessibleName(document.diagnosticsLabel);
    m_decline->setText(document.declineLabel);
    m_accept->setText(m_state.busy ? QString() : document.acceptLabel);
    m_accept->setAccessibleName(document.acceptLabel);

    auto* view = new TermsDocumentView(document, 14, this);
    // Asked before the old view is deleted, since its scroll area goes with it.
    const bool hadFocus = m_document != nullptr && m_document->scrollArea()->hasFocus();
    if (m_document != nullptr) {
        // replaceWidget hands back the old layout item, which the caller owns. Deleting the item
        // does not delete the widget it held, so m_document is deleted separately.
        delete m_column->replaceWidget(m_document, view);
        delete m_document;
    } else {
        m_column->insertWidget(m_column->indexOf(m_notice) + 1, view, 1);
    }
    m_column->setStretchFactor(view, 1);
    m_document = view;
    fixTabOrder();
    if (hadFocus) {
        focusDocument();
    }
}

// Each call puts the second widget right after the first, so the pairs run from front to back. A
// newly created view joins the focus chain at its end, which is why showLanguage calls this after
// every replacement.
void TermsAcceptanceView::fixTabOrder() {
    setTabOrder(m_language, m_document->scrollArea());
    setTabOrder(m_document->scrollArea(), m_agree);
    setTabOrder(m_agree, m_diagnostics);
    setTabOrder(m_diagnostics, m_decline);
    setTabOrder(m_decline, m_accept);
}

void TermsAcceptanceView::applyLayout() {
    m_compact = AppBreakpoints::isCompact(*this);
    const int margin = m_compact ? 16 : 32;
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_title->setRole(m_compact ? TextRole::titleLarge : TextRole::headlineSmall);
    // The grid has to let go of the widget before it takes another cell. On the first call, from
    // the constructor, the widget is not in the grid yet and this does nothing.
    m_header->removeWidget(m_language);
    if (m_compact) {
        m_header->addWidget(m_language, 1, 0, 1, 2, Qt::AlignRight);
    } else {
        m_header->addWidget(m_language, 0, 2, Qt::AlignVCenter);
    }
}

void TermsAcceptanceView::resizeEvent(QResizeEvent* event) {
    // Only crossing the limit rearranges the header: going from 800 to 700 pixels of window width
    // changes the margins from 32 to 16 once, and narrowing further leaves them alone.
    if (AppBreakpoints::isCompact(*this) != m_compact) {
        applyLayout();
    }
    QWidget::resizeEvent(event);
}

bool TermsAcceptanceView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        QCheckBox* box = watched == m_agreeLabel         ? m_agree
                         : watched == m_diagnosticsLabel ? m_diagnostics
                                                         : nullptr;
        // toggle runs the same toggled handler as a click on the box, so the signal follows the
        // same path. With the box disabled, as during a save, the release goes on to the label and
        // changes nothing.
        if (box != nullptr && box->isEnabled()) {
            box->toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varnek
