/*
 * Builds the bar as one row: title, divider, subtitle, an optional alert chip, a stretch, then a
 * group with the connection chip and the action buttons. The constructor settles texts, badges and
 * callbacks from the inputs. After that a resize changes just the visibility of the subtitle and
 * its divider, through showSubtitleForWidth. The painting code here asks for the theme on each
 * paint, whereas the language is read once, during construction.
 */
#include "ui/top_bar/desktop_top_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kConnected{u"已连接", u"Connected", u"接続済み", u"연결됨"};
constexpr LocalizedText kDisconnected{u"未连接", u"Disconnected", u"未接続", u"연결 안 됨"};
constexpr LocalizedText kMapTools{u"地图图层与震度信息", u"Map layers & intensity info",
                                  u"地図レイヤーと震度情報", u"지도 레이어 및 진도 정보"};
constexpr LocalizedText kNotifications{u"通知与后台", u"Notifications & background",
                                       u"通知とバックグラウンド", u"알림 및 백그라운드"};
constexpr LocalizedText kSettings{u"设置", u"Settings", u"設定", u"설정"};
constexpr LocalizedText kCollapse{u"收起", u"Collapse", u"折りたたむ", u"접기"};
constexpr LocalizedText kExpandList{u"展开地震列表", u"Expand earthquake list", u"地震リストを展開",
                                    u"지진 목록 펼치기"};

const QColor kConnectedGreen(0x4A, 0xDE, 0x80);

// A thin vertical line between parts of the bar.
class BarDivider : public QWidget {
public:
    // The odd width leaves a middle pixel column for the line.
    explicit BarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // With a width of 9 the line starts at 9 / 2.0 - 0.5 = 4, a whole pixel, so it fills one
        // column sharply.
        painter.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()),
                         viewTheme(*this)->divider.color);
    }
};

// Whether data flows: a pill with a dot and the word, green once connected.
class ConnectionChip : public QWidget {
public:
    // The language comes from the parent, which therefore must not be null. The word is chosen
    // once, so a change of state needs a new chip.
    ConnectionChip(bool connected, QWidget* parent) : QWidget(parent), m_connected(connected) {
        m_text =
            QString((connected ? kConnected : kDisconnected).in(viewLanguage(*parent)).toString());
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Padding, dot and gap take 10 * 2 + 8 + 6 = 34 pixels beside the word. paintEvent places
        // its parts with the same constants and font, so the two must change together.
        return {kPadding * 2 + kDot + kGap + metrics.horizontalAdvance(m_text), 28};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        const QColor color = m_connected ? kConnectedGreen : theme->colors.onSurfaceVariant;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fill and border are fainter copies of the state colour; the dot and the word use it at
        // full strength.
        QColor tint = color;
        tint.setAlphaF(0.14f);
        QColor edge = color;
        edge.setAlphaF(0.35f);
        // Half a pixel inwards puts the middle of the 1-pixel border on pixel centres and keeps it
        // inside the widget. At a height of 28 the pill is 27 high, with a corner radius of 13.5.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(tint);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(kPadding, (height() - kDot) / 2.0, kDot, kDot));
        painter.setPen(color);
        painter.setFont(font());
        // The word starts at 10 + 8 + 6 = 24. The rectangle reaches past the right edge, which
        // does no harm with left alignment; the right padding comes from sizeHint.
        painter.drawText(QRectF(kPadding + kDot + kGap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    static constexpr int kPadding = 10;
    static constexpr int kDot = 8;
    static constexpr int kGap = 6;

    bool m_connected;
    QString m_text;
};

// One action of the bar: an icon button with its label as tooltip and, from a count of 1 on, a
// badge with the count ("99+" from 100 on).
IconButton* barAction(const char* icon, const QString& label, const std::function<void()>& action,
                      int badgeCount, QWidget* parent) {
    auto* button = new IconButton(QString::fromLatin1(icon), label, parent);
    if (badgeCount >= 1) {
        button->setBadge(badgeCount >= 100 ? QStringLiteral("99+") : QString::number(badgeCount));
    }
    // The lambda holds its own copy of action, since the inputs are gone once the bar is built. An
    // empty action leaves a button that does nothing when clicked. With the button as context
    // object, the connection ends with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

}  // namespace

DesktopTopBar::DesktopTopBar(DesktopTopBarInputs inputs, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopTopBar"));
    setFixedHeight(kHeight);
    // Without a parent the bar asks itself for the language.
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    auto text = [language](const LocalizedText& texts) { return texts.in(language).toString(); };

    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row off the line that paintEvent draws there.
    row->setContentsMargins(16, 0, 8, 1);
    row->setSpacing(8);

    auto* title =
        new ClampedText(inputs.title, TextRole::titleLarge, ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("title"));
    title->setBold(true);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(title, 0);

    m_subtitleDivider = new BarDivider(this);
    m_subtitleDivider->setObjectName(QStringLiteral("subtitleDivider"));
    row->addWidget(m_subtitleDivider);
    m_subtitle =
        new ClampedText(inputs.subtitle, TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_subtitle, 0);

    if (inputs.alertChip) {
        // Ownership leaves the unique_ptr here and passes to the bar through setParent.
        QWidget* chip = inputs.alertChip.release();
        chip->setParent(this);
        chip->setObjectName(QStringLiteral("alertChip"));
        // Preferred lets the chip become narrower than its size hint when the row is crowded; its
        // vertical policy stays as it was.
        chip->setSizePolicy(QSizePolicy::Preferred, chip->sizePolicy().verticalPolicy());
        row->addWidget(chip, 0);
    }
    // Title, subtitle and chip have stretch 0, so spare width gathers here and pushes the actions
    // to the right edge.
    row->addStretch(1);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actions"));
    auto* right = new QHBoxLayout(actions);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    auto* chip = new ConnectionChip(inputs.connected, this);
    chip->setObjectName(QStringLiteral("connection"));
    // Adding the chip to this layout moves it from the bar to the actions widget.
    right->addWidget(chip);
    right->addSpacing(4);
    // The order of the add calls is the order of the buttons on screen. The references captured
    // here are good only while the constructor runs.
    auto add = [&](const char* name, const char* icon, const QString& label,
                   const std::function<void()>& action, int badge = 0) {
        IconButton* button = barAction(icon, label, action, badge, actions);
        button->setObjectName(QString::fromLatin1(name));
        right->addWidget(button);
    };
    add("mapTools", "layers", text(kMapTools), inputs.onMapTools);
    // An empty callback drops this button altogether, unlike map tools and settings, whose buttons
    // are made regardless.
    if (inputs.onNotifications) {
        add("notifications", "notifications", text(kNotifications), inputs.onNotifications,
            inputs.notificationCount);
    }
    add("settings", "settings", text(kSettings), inputs.onSettings);
    if (inputs.onToggleSidebar) {
        auto* divider = new BarDivider(actions);
        divider->setObjectName(QStringLiteral("sidebarDivider"));
        right->addWidget(divider);
        // Icon and label describe what a click will do: a hidden sidebar gives the left chevron
        // with the expand text, a visible one the right chevron with the collapse text.
        add("sidebarToggle", inputs.sidebarHidden ? "chevron_left" : "chevron_right",
            text(inputs.sidebarHidden ? kExpandList : kCollapse), inputs.onToggleSidebar);
    }
    row->addWidget(actions, 0);

    // Sets the starting state before any resize event. It has to come after the subtitle and its
    // divider exist, since both pointers are used.
    showSubtitleForWidth(width());
}

void DesktopTopBar::showSubtitleForWidth(int width) {
    // The limit itself counts as wide enough: 699 hides the subtitle and 700 shows it, if it has
    // text. The divider follows it, so no line is left standing alone.
    const bool shown = width >= kSubtitleMinWidth && !m_subtitle->text().isEmpty();
    m_subtitle->setVisible(shown);
    m_subtitleDivider->setVisible(shown);
}

void DesktopTopBar::resizeEvent(QResizeEvent* event) {
    showSubtitleForWidth(event->size().width());
    QWidget::resizeEvent(event);
}

void DesktopTopBar::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.fillRect(rect(), theme->colors.surfaceContainerLow);
    QColor line = theme->colors.outlineVariant;
    line.setAlphaF(0.6f);
    // Drawn after the background, on the last pixel row: y = 55 at the fixed height of 56.
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

}  // namespace varnek
