/*
 * Shows the account's activity medals as a header row that opens into a body with the streak's
 * progress and two grids of medals. All of it is drawn from the achievements provider's state: a
 * change there, a click on the header or a new language makes rebuild() replace the whole content
 * instead of adjusting single widgets. What outlives a rebuild is m_expanded, so an opened panel
 * stays open when new data arrives. Refreshing only starts the request; its outcome comes back
 * through the provider's listener.
 */
#include "ui/account/cloud_medals_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "async/unawaited_task.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_achievements.h"
#include "theme/app_theme.h"
#include "ui/account/medal_design.h"
#include "ui/account/medal_grid.h"
#include "ui/account/medal_texts.h"
#include "ui/cards/card_parts.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// Shared by the placeholder's icon and the medal's face, so the titles stay in place when the data
// replaces the placeholder.
constexpr int kLeadingSize = 40;
constexpr int kBarHeight = 6;
constexpr int kSpinnerSize = 20;

// The row that opens and closes the panel's body.
class ExpandRow final : public Pressable {
public:
    explicit ExpandRow(QWidget* parent) : Pressable(parent) {}

protected:
    // Paints the interaction feedback alone; the row's content is drawn by its child widgets. The
    // half-pixel inset keeps the rounded shape inside the widget's edges.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintInteraction(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    }
};

// A list row: a leading view, a title with an optional subtitle, a trailing view.
QHBoxLayout* rowLayout(QWidget& row, QWidget* leading, const QString& title,
                       const QString& subtitle, QWidget* trailing) {
    // Installs the layout on the row, so a row may pass through here once. The texts take the
    // stretch, which pushes the trailing view to the far edge; trailing may be null.
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(14);
    layout->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading =
        new ClampedText(title, TextRole::titleMedium, ClampedText::Ink::normal, 2, &row);
    heading->setObjectName(QStringLiteral("medalsTitle"));
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* detail =
            new ClampedText(subtitle, TextRole::bodyMedium, ClampedText::Ink::muted, 2, &row);
        detail->setObjectName(QStringLiteral("medalsSubtitle"));
        texts->addWidget(detail);
    }
    layout->addLayout(texts, 1);
    if (trailing != nullptr) {
        layout->addWidget(trailing);
    }
    return layout;
}

// For the body's texts, which may run to any number of lines, while the row's titles are limited
// to two.
ClampedText* wrapped(const QString& text, TextRole role, ClampedText::Ink ink, QWidget* parent) {
    return new ClampedText(text, role, ink, ClampedText::kUnlimited, parent);
}

// Where the best streak stands on the way to the next medal: full without one, and for a next
// medal of no days at all, which has no way to go.
double progressToward(const CloudAchievementProgress& progress) {
    const std::optional<StreakMedal> next = progress.nextMedal();
    // Also keeps the division below from having a zero divisor.
    if (!next || next->days <= 0) {
        return 1.0;
    }
    // A streak of 9 on the way to a medal of 30 days gives 0.3. The clamp keeps the bar's value in
    // range if the streak is negative or already past the medal's days.
    return std::clamp(double(progress.streak) / double(next->days), 0.0, 1.0);
}

}  // namespace

CloudMedalsPanel::CloudMedalsPanel(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("cloudMedalsPanel"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // The first rebuild below shows whatever the provider holds at that moment, perhaps nothing
    // yet, and later states come through this listener.
    m_scope.listen(cloudAchievementsProvider, this, [this](const auto&) { rebuild(); });
    rebuild();
    // Once, after the first frame: the panel shows the newest answer the service allows.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

CloudMedalsPanel::~CloudMedalsPanel() = default;

// Serves both the first load and the retry button. Nothing waits for the task, so callers must not
// expect new data when this returns.
void CloudMedalsPanel::refresh() {
    startUnawaited(QStringLiteral("medals refresh"),
                   m_scope.read(cloudAchievementsProvider).refresh(/*force=*/true));
}

void CloudMedalsPanel::setExpanded(bool expanded) {
    if (m_expanded != expanded) {
        m_expanded = expanded;
        rebuild();
    }
}

// The texts are fixed when the widgets are made, so another language needs a rebuild. Before the
// first rebuild there is nothing to translate, and the event is left to the base class.
void CloudMedalsPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (mayChangeViewLanguage(*event) && m_content != nullptr) {
        rebuild();
    }
}

void CloudMedalsPanel::rebuild() {
    delete std::exchange(m_content, nullptr);
    const CloudAchievementsState& value = *m_scope.watch(cloudAchievementsProvider);
    // The row builders make their widgets as children of m_content, so it has to be set before any
    // of them is called.
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Data comes before the error: if a refresh fails while earlier data is still held, the medals
    // stay and no retry button appears. The error counts only when there is nothing to show.
    if (!value.data) {
        column->addWidget(placeholderRow(value.error.has_value()));
    } else {
        column->addWidget(progressRow(*value.data));
        if (m_expanded) {
            column->addWidget(progressBody(*value.data));
        }
    }
    m_column->addWidget(m_content);
}

// Stands in while there is no data. A failure gets an explanation and a retry button; otherwise
// the request counts as still under way, and a spinner is shown without a subtitle.
QWidget* CloudMedalsPanel::placeholderRow(bool failed) {
    const TextLanguage language = viewLanguage(*this);
    auto* row = new QWidget(m_content);
    auto* icon = new GlyphView(QStringLiteral("military_tech_rounded"),
                               viewTheme(*this)->colors.onSurfaceVariant, kLeadingSize, row);
    QWidget* trailing = nullptr;
    if (failed) {
        auto* retry = new IconButton(QStringLiteral("refresh_rounded"),
                                     medal_texts::kRetry.in(language).toString(), row);
        retry->setObjectName(QStringLiteral("retry"));
        connect(retry, &IconButton::clicked, this, [this] { refresh(); });
        trailing = retry;
    } else {
        auto* spinner = new ProgressRing(m_scope.read(clockProvider).get(), kSpinnerSize, 2, row);
        spinner->setObjectName(QStringLiteral("spinner"));
        trailing = spinner;
    }
    rowLayout(*row, icon, medal_texts::kTitle.in(language).toString(),
              failed ? medal_texts::kUnreachable.in(language).toString() : QString(), trailing);
    return row;
}

// The header that stays visible when the panel is closed: the current medal, the level and the
// current streak, with an arrow showing which way a click will go.
QWidget* CloudMedalsPanel::progressRow(const CloudAchievementProgress& progress) {
    const TextLanguage language = viewLanguage(*this);
    auto* row = new ExpandRow(m_content);
    row->setObjectName(QStringLiteral("medalsHeader"));
    const QString title = medal_texts::kTitle.in(language).toString() + QStringLiteral("  ·  ") +
                          medal_texts::level(language, progress.level());
    row->setLabel(title);
    row->setToolTip({});
    // There may be no medal yet; the face then gets an empty id and false as its second argument.
    const std::optional<StreakMedal> current = progress.currentMedal();
    auto* face = new MedalFace(medalDesign(current ? current->id : QString(), language),
                               current.has_value(), kLeadingSize, row);
    face->setObjectName(QStringLiteral("currentMedal"));
    auto* chevron = new GlyphView(
        m_expanded ? QStringLiteral("expand_less_rounded") : QStringLiteral("expand_more_rounded"),
        viewTheme(*this)->colors.onSurfaceVariant, 24, row);
    rowLayout(*row, face, title, medal_texts::currentStreak(language, progress.streak), chevron);
    // The face, texts and arrow cover most of the row and would take the mouse from it; letting
    // events through makes the whole row one button. This has to follow rowLayout, which creates
    // the texts as children of the row.
    for (QWidget* child : row->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(row, &Pressable::clicked, this, [this] { setExpanded(!m_expanded); });
    return row;
}

// Built only while the panel is open. From top to bottom it holds the best streak, the bar and
// text for the next medal, then the streak medals and the awards.
QWidget* CloudMedalsPanel::progressBody(const CloudAchievementProgress& progress) {
    const TextLanguage language = viewLanguage(*this);
    const AppTheme& theme = *viewTheme(*this);
    auto* body = new QWidget(m_content);
    body->setObjectName(QStringLiteral("medalsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);

    auto* best = wrapped(medal_texts::bestStreak(language, progress.bestStreak),
                         TextRole::bodyMedium, ClampedText::Ink::normal, body);
    best->setObjectName(QStringLiteral("bestStreak"));
    column->addWidget(best);
    auto* bar = new card_parts::ProgressTrack(body);
    bar->setObjectName(QStringLiteral("nextMedalProgress"));
    bar->setFixedHeight(kBarHeight);
    bar->setValue(progressToward(progress), theme.colors.primary,
                  theme.colors.surfaceContainerHighest);
    column->addWidget(bar);
    const std::optional<StreakMedal> next = progress.nextMedal();
    // With a next medal at 30 days and a current streak of 12, the text speaks of 18 days. Without
    // a next medal it says that all are earned, matching the full bar above.
    auto* toward = wrapped(next ? medal_texts::nextMedal(language, next->days - progress.streak,
                                                         medalDesign(next->id, language).name)
                                : medal_texts::kAllEarned.in(language).toString(),
                           TextRole::bodySmall, ClampedText::Ink::muted, body);
    toward->setObjectName(QStringLiteral("nextMedalText"));
    column->addWidget(toward);

    // Adds a heading, its explanation and a grid to the column, in that order. Each grid is filled
    // before it is passed in.
    const auto section = [&](const LocalizedText& heading, const LocalizedText& explanation,
                             MedalGrid* grid) {
        column->addSpacing(8);
        auto* title = wrapped(heading.in(language).toString(), TextRole::titleSmall,
                              ClampedText::Ink::normal, body);
        title->setBold(true);
        column->addWidget(title);
        column->addWidget(wrapped(explanation.in(language).toString(), TextRole::bodySmall,
                                  ClampedText::Ink::muted, body));
        column->addWidget(grid);
    };

    auto* streakGrid = new MedalGrid(body);
    streakGrid->setObjectName(QStringLiteral("streakMedals"));
    // Measured against the best streak, not the current one, so a medal once reached stays earned
    // after a break: with a best of 30 and a current streak of 2, the 30-day tile is still marked.
    for (const StreakMedal& medal : progress.medals) {
        streakGrid->addTile(new MedalTile(medalDesign(medal.id, language),
                                          medal_texts::streakCaption(language, medal.days),
                                          medal.days <= progress.bestStreak));
    }
    section(medal_texts::kStreakHeading, medal_texts::kStreakExplanation, streakGrid);

    auto* awardGrid = new MedalGrid(body);
    awardGrid->setObjectName(QStringLiteral("awardMedals"));
    // Awards do not depend on days. The award date alone decides both the caption and whether the
    // tile counts as earned.
    for (const ManualMedal& medal : progress.manualMedals) {
        const QString caption = medal.awardedAt ? medal_texts::awardDate(language, *medal.awardedAt)
                                                : medal_texts::kLocked.in(language).toString();
        awardGrid->addTile(
            new MedalTile(medalDesign(medal.id, language), caption, medal.awardedAt.has_value()));
    }
    section(medal_texts::kAwardsHeading, medal_texts::kAwardsExplanation, awardGrid);
    return body;
}

}  // namespace varnek
