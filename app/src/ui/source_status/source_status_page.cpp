/*
 * Builds the page of source health: a summary card, then one collapsible section per group. Rows
 * arrive through the constructor or setRows and are kept in m_rows; the summary, the sections and
 * the layout key are all worked out from that one list. setRows compares the new layout key with
 * the one saved by the last build and either updates the section views in place or replaces them.
 * Whether a section is open is kept in m_expanded, outside the views, so it outlives a rebuild.
 */
#include "ui/source_status/source_status_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "texts/localized_text.h"
#include "theme/material_icons.h"
#include "ui/language/view_language.h"
#include "ui/source_status/source_status_colors.h"
#include "ui/source_status/source_status_figures.h"
#include "ui/source_status/status_row.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"数据源状态", u"Source status", u"データソース状態",
                               u"데이터 소스 상태"};
constexpr LocalizedText kBack{u"返回设置", u"Back to settings", u"設定に戻る",
                              u"설정으로 돌아가기"};
constexpr LocalizedText kSummaryErrors{u"部分服务出现异常", u"Some services are degraded",
                                       u"一部のサービスで異常を検知", u"일부 서비스에서 장애 발생"};
constexpr LocalizedText kSummaryAllOk{u"所有监测服务运行正常",
                                      u"All monitored services operational",
                                      u"監視中のサービスは正常です", u"모니터링 중인 서비스 정상"};
constexpr LocalizedText kSummaryWaiting{u"正在等待监测数据", u"Waiting for monitoring data",
                                        u"監視データを待機中", u"모니터링 데이터를 기다리는 중"};
constexpr LocalizedText kNoRows{u"还没有上报状态…", u"No status reported yet…",
                                u"まだ状態が報告されていません…", u"아직 상태 보고가 없습니다…"};

// The pieces of the counts line around its three numbers.
constexpr LocalizedText kCountsBeforeTotal{u"共 ", u"", u"全 ", u"총 "};
// English puts each word after its number, so the "ok" of the second number opens the next piece
// and the last piece holds " error". With 12, 9 and 2 the line reads "12 sources · 9 ok · 2
// error", and in Chinese "共 12 个源 · 正常 9 · 异常 2".
constexpr LocalizedText kCountsBeforeOk{u" 个源 · 正常 ", u" sources · ", u" ソース · 正常 ",
                                        u"개 소스 · 정상 "};
constexpr LocalizedText kCountsBeforeError{u" · 异常 ", u" ok · ", u" · 異常 ", u" · 오류 "};
constexpr LocalizedText kCountsAfterError{u"", u" error", u"", u""};

// Each key must equal the group string of a section exactly, because groupHeading compares the two
// with ==. Changing a key here cuts that group off from its translations.
constexpr LocalizedName kGroupHeadings[] = {
    {u"服务", {u"服务", u"Services", u"サービス", u"서비스"}},
    {u"预警", {u"预警", u"Warning", u"警報", u"경보"}},
    {u"测站", {u"测站", u"Station", u"観測点", u"관측소"}},
    {u"地震列表", {u"地震列表", u"Earthquake list", u"地震リスト", u"지진 목록"}},
    {u"海啸", {u"海啸", u"Tsunami", u"津波", u"쓰나미"}},
    {u"其它", {u"其它", u"Other", u"その他", u"기타"}},
    {u"插件", {u"插件", u"Plugins", u"プラグイン", u"플러그인"}},
};

QString groupHeading(const QString& group, TextLanguage language) {
    for (const LocalizedName& heading : kGroupHeadings) {
        if (heading.key == group) {
            return heading.text.in(language).toString();
        }
    }
    // A group without an entry in the table is shown under its own key, the same in every
    // language.
    return group;
}

QString countsLine(const source_status::Counts& counts, TextLanguage language) {
    // The pieces are joined with an empty separator, so the spaces and dots between the numbers
    // have to be part of the texts above.
    return QStringList{kCountsBeforeTotal.in(language).toString(), QString::number(counts.total),
                       kCountsBeforeOk.in(language).toString(),    QString::number(counts.ok),
                       kCountsBeforeError.in(language).toString(), QString::number(counts.error),
                       kCountsAfterError.in(language).toString()}
        .join(QString());
}

// Both the lookup in expanded() and the reads and writes in buildSections go through this key; a
// different spelling in one place would make collapsed sections open again.
QString storageKey(const QString& group) {
    return QStringLiteral("source-status-") + group;
}

// A rounded card of the theme's container colour behind its children.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // This is a copy, so halving its opacity leaves the theme's own colour as it was.
        QColor border = theme->colors.outlineVariant;
        border.setAlphaF(0.5f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(theme->colors.surfaceContainer);
        // A pen is centred on its path, so a 1 px border needs half a pixel of room on each side.
        // On a card 100 wide the path runs from 0.5 to 99.5 and the stroke fills 0 to 100; without
        // the inset its outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

}  // namespace

namespace source_status {

// The heading of a group with its expand control at the leading side.
class SectionHeading : public Pressable {
public:
    SectionHeading(const QString& heading, QWidget* parent)
        : Pressable(parent), m_heading(heading) {
        // The heading is painted by hand and never set as the button's text, so a screen reader
        // gets its name from here.
        setAccessibleName(heading);
        // The checked state is the expanded state: a click flips it, paintEvent picks the arrow
        // from it, and SectionView listens to its toggled signal.
        setCheckable(true);
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        paintInteraction(painter, QRectF(rect()), 10);
        material_icons::paint(
            painter, QRectF(4, 0, 28, height()),
            isChecked() ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), 22,
            theme->colors.onSurfaceVariant);
        QFont font = theme->text[TextRole::titleSmall].font;
        painter.setFont(font);
        painter.setPen(theme->colors.onSurface);
        // The text starts 6 px after the arrow's box, which ends at 32, and stops 4 px before the
        // right edge: 38 + (width - 42) = width - 4.
        painter.drawText(QRectF(38, 0, width() - 42, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         m_heading);
    }

private:
    QString m_heading;
};

// One group: its heading and a card of its rows, shown while the section is expanded.
class SectionView : public QWidget {
public:
    SectionView(const Section& section, bool expanded, qint64 now, TextLanguage language,
                std::function<void(bool)> onToggled, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("section:") + section.group);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        m_heading = new SectionHeading(groupHeading(section.group, language), this);
        m_heading->setObjectName(QStringLiteral("heading"));
        // Set before toggled is connected below, so the initial state is not reported to onToggled
        // as if the user had changed it.
        m_heading->setChecked(expanded);
        column->addWidget(m_heading);
        m_card = new Card(this);
        m_card->setObjectName(QStringLiteral("rows"));
        auto* rows = new QVBoxLayout(m_card);
        rows->setContentsMargins(0, 2, 0, 2);
        rows->setSpacing(0);
        for (const SourceStatusEntry& entry : section.rows) {
            auto* row = new StatusRow(entry, now, m_card);
            row->setObjectName(QStringLiteral("row:") + entry.id);
            rows->addWidget(row);
            m_rows.append(row);
        }
        column->addWidget(m_card);
        m_card->setVisible(expanded);
        // The card follows the heading first, then the owner is told. onToggled is called without
        // a check, so it must hold a function.
        QObject::connect(m_heading, &QAbstractButton::toggled, this,
                         [this, onToggled = std::move(onToggled)](bool on) {
                             m_card->setVisible(on);
                             onToggled(on);
                         });
    }

    // The section must have the same rows in the same order as the one this view was built from,
    // as entries are matched to row views by index alone. setRows ensures this by comparing layout
    // keys before it calls here.
    void refresh(const Section& section, qint64 now) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            m_rows[i]->setEntry(section.rows[i], now);
        }
    }

private:
    SectionHeading* m_heading;
    QWidget* m_card;
    QList<StatusRow*> m_rows;
};

}  // namespace source_status

SourceStatusPage::SourceStatusPage(SourceStatusList rows, std::function<void()> onBack,
                                   Clock& clock, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows)), m_clock(clock) {
    setObjectName(QStringLiteral("sourceStatusPage"));
    // The title and the back label are written once in this language, while showSummary and
    // buildSections ask for the language again on every run.
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 0);
    page->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), kBack.in(language).toString(), this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        // Calling an empty std::function throws, so a page made without a back action ignores the
        // click.
        if (onBack) {
            onBack();
        }
    });
    header->addWidget(back);
    auto* title = new ClampedText(kTitle.in(language).toString(), TextRole::titleLarge,
                                  ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("title"));
    title->setBold(true);
    header->addWidget(title, 1);
    page->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    // The content takes the width of the viewport, which it needs with the horizontal bar switched
    // off: texts wrap and make the page taller instead of running out at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(12);

    auto* summary = new Card(content);
    summary->setObjectName(QStringLiteral("summary"));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 14, 16, 14);
    summaryRow->setSpacing(14);
    // The icon and the two texts below start empty; showSummary fills them at the end of this
    // constructor and again on each setRows.
    m_summaryIcon = new GlyphView(QString(), QColor(), 32, summary);
    m_summaryIcon->setObjectName(QStringLiteral("summaryIcon"));
    summaryRow->addWidget(m_summaryIcon, 0, Qt::AlignTop);
    auto* summaryTexts = new QVBoxLayout;
    summaryTexts->setSpacing(2);
    m_summaryText = new ClampedText({}, TextRole::titleMedium, ClampedText::Ink::normal,
                                    ClampedText::kUnlimited, summary);
    m_summaryText->setObjectName(QStringLiteral("summaryText"));
    m_summaryText->setBold(true);
    summaryTexts->addWidget(m_summaryText);
    m_summaryLine = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted,
                                    ClampedText::kUnlimited, summary);
    m_summaryLine->setObjectName(QStringLiteral("summaryLine"));
    summaryTexts->addWidget(m_summaryLine);
    summaryRow->addLayout(summaryTexts, 1);
    column->addWidget(summary);

    // The sections have a container of their own, so buildSections can simply append to its layout
    // and the views still land between the summary and the stretch.
    m_sections = new QWidget(content);
    m_sectionsLayout = new QVBoxLayout(m_sections);
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionsLayout->setSpacing(12);
    column->addWidget(m_sections);
    // Takes up the spare height, so that a few short sections stay at the top instead of being
    // spread over the page.
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    // Both calls need the widgets made above: showSummary writes to the summary's icon and texts,
    // and buildSections adds to m_sectionsLayout.
    showSummary();
    buildSections();
}

SourceStatusPage::~SourceStatusPage() = default;

void SourceStatusPage::setRows(SourceStatusList rows) {
    m_rows = std::move(rows);
    showSummary();
    // Equal keys mean the same groups and source ids in the same order, so section i still belongs
    // to view i in the loop below. A new title, health or history alone does not change the key,
    // but an added, removed or moved source does and leads to a rebuild.
    if (layoutKey() != m_layoutKey) {
        buildSections();
        return;
    }
    // Read once for the whole pass, so the strips of all sections end at the same minute.
    const qint64 now = sourceStatusMinute(m_clock.nowMs());
    const QList<source_status::Section> sections = source_status::sections(m_rows);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        m_sectionViews[i]->refresh(sections[i], now);
    }
}

bool SourceStatusPage::expanded(const QString& group) const {
    // The hash holds only groups that have been toggled; a group that is not in it counts as
    // expanded.
    return m_expanded.value(storageKey(group), true);
}

QStringList SourceStatusPage::layoutKey() const {
    QStringList key;
    for (const source_status::Section& section : source_status::sections(m_rows)) {
        key.append(section.group);
        for (const SourceStatusEntry& row : section.rows) {
            // The leading control character tells sources from groups. Without it, a group "x"
            // with a source "y" and two empty groups "x" and "y" would both give the list x, y.
            key.append(QStringLiteral("\x1f") + row.id);
        }
    }
    return key;
}

void SourceStatusPage::showSummary() {
    using source_status::Summary;
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    const source_status::Counts counts = source_status::counts(m_rows);
    switch (counts.summary()) {
        case Summary::errors:
            m_summaryIcon->setGlyph(QStringLiteral("warning"), source_status::kWaitingAmber);
            m_summaryText->setText(kSummaryErrors.in(language).toString());
            break;
        case Summary::allOk:
            m_summaryIcon->setGlyph(QStringLiteral("check_circle"), source_status::kOkGreen);
            m_summaryText->setText(kSummaryAllOk.in(language).toString());
            break;
        case Summary::waiting:
            m_summaryIcon->setGlyph(QStringLiteral("schedule"), colors.outline);
            m_summaryText->setText(kSummaryWaiting.in(language).toString());
            break;
    }
    // With no rows at all, a sentence takes the place of a line of zeros.
    m_summaryLine->setText(m_rows.isEmpty() ? kNoRows.in(language).toString()
                                            : countsLine(counts, language));
}

void SourceStatusPage::buildSections() {
    // Deleting a widget also takes it out of its parent and layout, but the list keeps the
    // dangling pointers, hence the clear() that follows. The views go at once, so this must not
    // run from inside a signal of one of them; their toggle callback only records the state.
    qDeleteAll(m_sectionViews);
    m_sectionViews.clear();
    const TextLanguage language = viewLanguage(*this);
    const qint64 now = sourceStatusMinute(m_clock.nowMs());
    for (const source_status::Section& section : source_status::sections(m_rows)) {
        const QString key = storageKey(section.group);
        auto* view = new source_status::SectionView(
            section, m_expanded.value(key, true), now, language,
            [this, key](bool expanded) { m_expanded.insert(key, expanded); }, m_sections);
        m_sectionsLayout->addWidget(view);
        // A child added to a parent that is already on screen is not shown at once by itself,
        // which is the case when setRows rebuilds an open page.
        view->show();
        m_sectionViews.append(view);
    }
    // Must be saved with every build, since setRows trusts it to describe the views that now
    // exist.
    m_layoutKey = layoutKey();
}

}  // namespace varnek
