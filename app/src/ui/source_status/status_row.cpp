/*
 * Lays out one source's row by hand, without a Qt layout. setEntry turns the history and the
 * current minute into an hour window, passes the parts to the badge, the texts and the strip, and
 * then places them. All geometry comes from arrange: heightForWidth reports its height and
 * placeChildren applies its rectangles, so the height a parent reserves is the height the children
 * use. Hidden texts take no room in either, so visibility has to be settled before anything is
 * measured.
 */
#include "ui/source_status/status_row.h"

#include <QPainter>

#include <algorithm>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"
#include "ui/source_status/source_status_colors.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek::source_status {

namespace {

constexpr LocalizedText kHourAgo{u"1 小时前", u"1 hour ago", u"1時間前", u"1시간 전"};
constexpr LocalizedText kNow{u"现在", u"Now", u"現在", u"지금"};

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 10;
constexpr int kGap = 12;
constexpr int kLineGap = 2;
constexpr int kCellHeight = 16;
constexpr int kStripLabelGap = 4;

}  // namespace

// The ok ratio in a pill tinted with the row's health.
class RatioBadge : public QWidget {
public:
    explicit RatioBadge(QWidget* parent) : QWidget(parent) {}

    void present(const QString& percent, SourceHealth health) {
        m_percent = percent;
        m_health = health;
        setAccessibleName(percent);
        // A new text can change the size hint as well, but only a repaint is asked for here,
        // because StatusRow::setEntry places the badge again afterwards.
        update();
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(labelFont());
        // Leaves 8 px on each side of the centred text, with a floor of 56 that keeps short values
        // equally wide: a text of 30 px gives 56, one of 48 px gives 64.
        return {std::max(56, metrics.horizontalAdvance(m_percent) + 16), 24};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = statusColor(m_health, theme->colors);
        // At a fifth of its opacity the health colour is only a tint, and the card behind shows
        // through.
        tint.setAlphaF(0.2f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // A radius of half the height turns both ends into half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(theme->colors.onSurface);
        painter.setFont(labelFont());
        painter.drawText(rect(), Qt::AlignCenter, m_percent);
    }

private:
    QFont labelFont() const {
        // sizeHint measures with this font and paintEvent draws with it; if the two differed, the
        // text could outgrow the pill.
        QFont font = viewTheme(*this)->text[TextRole::labelMedium].font;
        font.setWeight(QFont::DemiBold);
        return font;
    }

    QString m_percent;
    SourceHealth m_health = SourceHealth::idle;
};

// Sixty minutes side by side, oldest at the left, with its two end labels under them. The
// cells are painted, not views, so screen readers meet only the labels.
class HourStrip : public QWidget {
public:
    explicit HourStrip(QWidget* parent) : QWidget(parent) {
        // The parent is dereferenced, so it must not be null. The two labels keep the language
        // found here.
        const TextLanguage language = viewLanguage(*parent);
        m_from = new ClampedText(kHourAgo.in(language).toString(), TextRole::labelSmall,
                                 ClampedText::Ink::muted, 1, this);
        m_from->setObjectName(QStringLiteral("stripFrom"));
        m_to = new ClampedText(kNow.in(language).toString(), TextRole::labelSmall,
                               ClampedText::Ink::muted, 1, this);
        m_to->setObjectName(QStringLiteral("stripTo"));
    }

    void present(const HourWindow& window) {
        m_minutes = window.minutes;
        update();
    }

    // One label's height stands for both, as they share a text role. A label 14 px high gives 16 +
    // 4 + 14 = 34.
    int stripHeight() const { return kCellHeight + kStripLabelGap + m_from->sizeHint().height(); }

    // The cell of minute index i (0 the oldest) at the current width.
    QRectF cell(std::size_t i) const {
        constexpr qreal kHairline = 1;
        const qreal count = qreal(m_minutes.size());
        // The gaps of 1 px are taken off first and the rest is shared out. With 60 cells on a
        // width of 299 each is (299 - 59) / 60 = 4 wide, so cell 1 starts at 5 and the last runs
        // from 295 to 299. Widths may be fractions, so the strip fills its width exactly.
        const qreal w = (qreal(width()) - kHairline * (count - 1)) / count;
        return {qreal(i) * (w + kHairline), 0, w, kCellHeight};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int labelTop = kCellHeight + kStripLabelGap;
        const int labelHeight = m_from->sizeHint().height();
        // Neither label gets more than half the width, so they cannot overlap on a narrow strip;
        // the right one is placed back from the right edge.
        const int half = width() / 2;
        m_from->setGeometry(0, labelTop, std::min(half, m_from->sizeHint().width()), labelHeight);
        const int toWidth = std::min(half, m_to->sizeHint().width());
        m_to->setGeometry(width() - toWidth, labelTop, toWidth, labelHeight);
    }

    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < m_minutes.size(); ++i) {
            painter.setBrush(minuteColor(m_minutes[i], colors));
            painter.drawRoundedRect(cell(i), 1.5, 1.5);
        }
    }

private:
    std::array<MinuteHealth, kSourceStatusHistoryMinutes> m_minutes{};
    ClampedText* m_from;
    ClampedText* m_to;
};

StatusRow::StatusRow(const SourceStatusEntry& entry, qint64 now, QWidget* parent)
    : QWidget(parent),
      m_badge(new RatioBadge(this)),
      m_title(new ClampedText({}, TextRole::bodyLarge, ClampedText::Ink::normal,
                              ClampedText::kUnlimited, this)),
      m_detail(new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted,
                               ClampedText::kUnlimited, this)),
      m_error(new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::error, 2, this)),
      m_strip(new HourStrip(this)) {
    m_badge->setObjectName(QStringLiteral("ratio"));
    m_title->setObjectName(QStringLiteral("title"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_error->setObjectName(QStringLiteral("error"));
    m_strip->setObjectName(QStringLiteral("strip"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Comes last because it writes to all five children and measures them.
    setEntry(entry, now);
}

void StatusRow::setEntry(const SourceStatusEntry& entry, qint64 now) {
    const HourWindow window = hourWindow(entry.history, now);
    m_badge->present(percentText(window.okPercent), entry.health);
    m_title->setText(entry.title);
    m_detail->setText(entry.detail);
    // Hiding comes before the geometry calls below, since textHeight and placeChildren both skip
    // hidden parts.
    m_detail->setHidden(entry.detail.isEmpty());
    // A missing error and an empty one are treated alike: the line is hidden.
    const QString error = entry.error.value_or(QString());
    m_error->setText(error);
    m_error->setHidden(error.isEmpty());
    m_strip->present(window);
    // Tells the parent layout that the height may have changed. The children are then placed
    // directly, because no resize event follows if the row keeps its size.
    updateGeometry();
    placeChildren();
}

int StatusRow::textHeight(int width) const {
    int height = m_title->heightForWidth(width);
    for (const ClampedText* part : {m_detail, m_error}) {
        // isHidden asks only about the part itself. isVisible would also be false while a parent
        // is hidden, as in a collapsed section, and the row would then be measured without its
        // detail and error.
        if (!part->isHidden()) {
            height += kLineGap + part->heightForWidth(width);
        }
    }
    return height;
}

StatusRow::Arrangement StatusRow::arrange(int width) const {
    Arrangement placed;
    const QSize badgeSize = m_badge->sizeHint();
    const int inner = std::max(0, width - 2 * kPaddingX);
    const bool side = width >= kSideBySideWidth;
    // Beside each other, the text side (badge included) gets one share and the strip two. At width
    // 600, inner is 576, the text side (576 - 12) / 3 = 188, and the strip runs from 212 to 588,
    // which is 376. A badge of 56 leaves 120 for the text.
    const int textPart = side ? (inner - kGap) / 3 : inner;
    const int textWidth = std::max(0, textPart - badgeSize.width() - kGap);
    const int textHeightNow = textHeight(textWidth);
    const int top = kPaddingY;
    placed.badge = QRect(QPoint(kPaddingX, top), badgeSize);
    placed.text = QRect(kPaddingX + badgeSize.width() + kGap, top, textWidth, textHeightNow);
    // The badge can be taller than a single line of text, so the lower of the two edges counts.
    const int textBottom = top + std::max(badgeSize.height(), textHeightNow);
    const int stripHeight = m_strip->stripHeight();
    if (side) {
        const int stripLeft = kPaddingX + textPart + kGap;
        placed.strip = QRect(stripLeft, top, width - kPaddingX - stripLeft, stripHeight);
        placed.height = std::max(textBottom, top + stripHeight) + kPaddingY;
    } else {
        placed.strip = QRect(kPaddingX, textBottom + kGap, inner, stripHeight);
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the + 1.
        placed.height = placed.strip.bottom() + 1 + kPaddingY;
    }
    return placed;
}

int StatusRow::heightForWidth(int width) const {
    return arrange(width).height;
}

QSize StatusRow::sizeHint() const {
    return {kSideBySideWidth, heightForWidth(kSideBySideWidth)};
}

void StatusRow::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void StatusRow::placeChildren() {
    const Arrangement placed = arrange(width());
    m_badge->setGeometry(placed.badge);
    int y = placed.text.top();
    // Uses the same order, widths and gaps as textHeight, so the stack ends where the text
    // rectangle does; a change to one needs the same change in the other.
    for (ClampedText* part : {m_title, m_detail, m_error}) {
        if (part->isHidden()) {
            continue;
        }
        const int height = part->heightForWidth(placed.text.width());
        part->setGeometry(placed.text.left(), y, placed.text.width(), height);
        y += height + kLineGap;
    }
    m_strip->setGeometry(placed.strip);
}

}  // namespace varnek::source_status
