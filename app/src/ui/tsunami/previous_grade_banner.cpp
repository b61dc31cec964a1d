/*
 * Counts how many regions of an earlier report had each formal grade and shows the result as a
 * caption followed by pills in a wrapping row. kGrades drives both halves: gradeCounts walks it to
 * produce grade strings in a fixed order, and the constructor looks those strings up again to get
 * the rank that picks a pill's colour. The row is filled once, during construction, while the
 * background colour is fetched at each paint.
 */
#include "ui/tsunami/previous_grade_banner.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <array>

#include "hazard/tsunami_gate.h"
#include "hazard/tsunami_palette.h"
#include "l10n/app_locale.h"
#include "theme/app_theme.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// Pairs a grade string, as formalTsunamiGradeOf returns it, with the rank that
// tsunamiAccentForRank takes.
struct GradeRank {
    QStringView grade;
    int rank;
};

// The order here is the order of the pills, and a grade missing from this table is not counted.
constexpr std::array<GradeRank, 3> kGrades{{{u"MajorWarning", 4}, {u"Warning", 3}, {u"Watch", 2}}};

constexpr double kRadius = 6;
constexpr int kPadding = 8;

}  // namespace

QList<std::pair<QString, int>> PreviousGradeBanner::gradeCounts(const TsunamiAlert& report) {
    QList<std::pair<QString, int>> counts;
    // Grades form the outer loop so that the result follows kGrades, not the report. Regions
    // graded Watch, Warning, Watch give Warning 1, then Watch 2.
    for (const GradeRank& grade : kGrades) {
        int count = 0;
        for (const QString& region : report.regions) {
            count += tsunami_gate::formalTsunamiGradeOf(region) == grade.grade ? 1 : 0;
        }
        if (count > 0) {
            counts.append({grade.grade.toString(), count});
        }
    }
    return counts;
}

PreviousGradeBanner::PreviousGradeBanner(const TsunamiAlert& previous, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("previousGradeBanner"));
    const auto theme = viewTheme(*this);
    // The grade labels follow the interface language of code without a view.
    const TsunamiTexts gradeTexts(textLanguageOf(gCurrentAppLocale.languageCode));
    auto* row = new FlowLayout(6, 4, this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    auto* caption = new QLabel(TsunamiTexts::of(*this).previousGradeCaption(), this);
    caption->setObjectName(QStringLiteral("previousGradeCaption"));
    caption->setFont(theme->text[TextRole::bodySmall].font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, theme->colors.onSurfaceVariant);
    caption->setPalette(palette);
    row->addWidget(caption);

    // These strings come out of kGrades, so the search below finds a match and its result can be
    // dereferenced without a check against end(). Both places must keep using the same table.
    for (const auto& [grade, count] : gradeCounts(previous)) {
        // Copied into the lambda: clang 14 cannot capture a structured binding.
        const auto rank =
            std::find_if(kGrades.begin(), kGrades.end(), [shown = grade](const GradeRank& g) {
                return g.grade == shown;
            })->rank;
        row->addWidget(
            new Pill(gradeTexts.gradeLabel(grade) + QLatin1Char(' ') + QString::number(count),
                     tsunami_palette::tsunamiAccentForRank(rank), this, kPillSoftBorder));
    }
}

void PreviousGradeBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(viewTheme(*this)->colors.surfaceContainerHighest);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
}

}  // namespace varnek
