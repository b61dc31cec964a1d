/*
 * Builds the refresh page, a tinted card that states fixed update intervals and offers nothing to
 * change. A constant table supplies label and value pairs, which a loop places in the rows of a
 * grid, with a note across both columns beneath them. The values are display text only: no timer
 * is read or set here, so a change to an interval elsewhere has to be repeated in the table by
 * hand.
 */
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/tabular_figures.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/widgets/view_theme.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kRefreshTitle{u"刷新", u"Refresh", u"更新", u"새로고침"};

// One line of the card. The value is a whole localized phrase rather than a number, since unit and
// spacing differ by language: "3 seconds" in English, "3초" in Korean.
struct Cadence {
    LocalizedText label;
    LocalizedText value;
};

// The home screen's one-second station commit, the aggregation's three-second emission and
// the thirty-second tsunami poll.
constexpr Cadence kCadences[]{
    {{u"实时测站（K-NET · S-net · P-Alert · KMA）",
      u"Realtime stations (K-NET · S-net · P-Alert · KMA)",
      u"リアルタイム観測点（K-NET · S-net · P-Alert · KMA）",
      u"실시간 관측소(K-NET · S-net · P-Alert · KMA)"},
     {u"1 秒", u"1 second", u"1 秒", u"1초"}},
    {{u"地震预警 / 地震信息", u"Earthquake warning / earthquake info", u"地震警報 / 地震情報",
      u"지진 경보 / 지진 정보"},
     {u"3 秒", u"3 seconds", u"3 秒", u"3초"}},
    {{u"海啸（NMEFC · JMA 津波）", u"Tsunami (NMEFC · JMA tsunami)", u"津波（NMEFC · JMA 津波）",
      u"쓰나미(NMEFC · JMA 쓰나미)"},
     {u"30 秒", u"30 seconds", u"30 秒", u"30초"}},
};

constexpr LocalizedText kCadenceNote{
    u"刷新节奏由上游发布频率决定，固定不可调。",
    u"Refresh cadence is fixed by the upstream publishing frequency and cannot be changed.",
    u"更新間隔は上流の配信頻度で決まっており、変更できません。",
    u"새로고침 주기는 업스트림 발행 빈도로 고정되어 있으며 변경할 수 없습니다."};

// A rounded, tinted box; it takes no input.
class CadenceCard final : public QWidget {
public:
    // Focus is refused so that Tab passes over the card.
    explicit CadenceCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("refreshCard"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The theme is looked up on each paint, not stored. Without a pen the shape has no outline,
    // and at an opacity of 0.08 the primary colour only tints what lies behind it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& colors = viewTheme(*this)->colors;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(colors.primary, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

}  // namespace

void addRefresh(SettingsPageBuilder& page) {
    page.header(page.text(kRefreshTitle));
    const ColorScheme& colors = viewTheme(*page.page())->colors;
    auto* card = new CadenceCard(page.page());
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // Serves as grid row and as number in the object name. With three cadences the loop uses rows
    // 0 to 2 and leaves it at 3, the row the note then takes.
    int line = 0;
    for (const Cadence& cadence : kCadences) {
        QLabel* label = settingsText(page.text(cadence.label), 13, colors.onSurfaceVariant, card);
        QLabel* value = settingsText(page.text(cadence.value), 13, colors.onSurface, card);
        value->setObjectName(QStringLiteral("cadence%1").arg(line));
        // Starts from the font settingsText gave the label, so only the figures and the weight
        // change. Tabular figures share one width, which keeps digits aligned down the column.
        QFont figures = withTabularFigures(value->font());
        figures.setWeight(QFont::Bold);
        value->setFont(figures);
        // Keeps a value such as "30 seconds" on one line.
        value->setWordWrap(false);
        grid->addWidget(label, line, 0);
        grid->addWidget(value, line, 1, Qt::AlignRight | Qt::AlignVCenter);
        ++line;
    }
    // Column 0 takes the spare width, so the values stay at the right edge.
    grid->setColumnStretch(0, 1);
    QLabel* note = settingsText(page.text(kCadenceNote), 12, colors.onSurfaceVariant, card);
    note->setObjectName(QStringLiteral("cadenceNote"));
    // Spans one row and two columns, so the note can use the full width of the card.
    grid->addWidget(note, line, 0, 1, 2);
    page.add(card);
}

}  // namespace varnek::settings_sections
