/*
 * Draws the desktop navigation rail and turns mouse and keyboard input into destination choices.
 * Each RailDestination paints itself and emits chosen or moveRequested without knowing its
 * position; NavRail adds the index, forwards a choice as destinationChosen and handles focus moves
 * itself. The highlight changes only when setSelected is called from outside. The account area is
 * rebuilt by syncAccount whenever the profile or the account permission changes, and applyTexts
 * relabels everything when the view's language may have changed.
 */
#include "ui/layout/nav_rail.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "services/account/cloud_account.h"
#include "state/sources/cloud_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/about/app_logo.h"
#include "ui/account/cloud_avatar.h"
#include "ui/account/cloud_center_page.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/layout/desktop_pages.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kAccountTooltip{u"账户与更新", u"Account & updates", u"アカウントと更新",
                                        u"계정 및 업데이트"};
constexpr int kRailIconSize = 24;
constexpr int kPillWidth = 56;
constexpr int kPillHeight = 32;
constexpr int kDestinationHeight = 64;
constexpr int kAccountButtonSize = 48;

// The round button around the avatar; its tooltip names it for screen readers too.
class AccountButton : public Pressable {
public:
    AccountButton(const std::optional<CloudProfile>& profile, QWidget* parent) : Pressable(parent) {
        setObjectName(QStringLiteral("accountButton"));
        setFixedSize(kAccountButtonSize, kAccountButtonSize);
        auto* centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        auto* avatar = new CloudAvatar(profile, NavRail::kAvatarRadius, this);
        // Clicks on the avatar must fall through to the button beneath it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        centre->addWidget(avatar, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Half the height as radius makes the interaction shape a circle, as the button is square.
        paintInteraction(painter, QRectF(rect()), height() / 2.0);
    }
};

}  // namespace

RailDestination::RailDestination(QString outlinedIcon, QString filledIcon, QWidget* parent)
    : QWidget(parent), m_outlined(std::move(outlinedIcon)), m_filled(std::move(filledIcon)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the widget when the pointer enters or leaves, which the hover pill in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kDestinationHeight);
    setAccessibleDescription({});
}

// The tooltip carries the full text because paintEvent may shorten the drawn label.
void RailDestination::setText(const QString& text) {
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    update();
}

void RailDestination::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

QSize RailDestination::sizeHint() const {
    return {NavRail::kWidth, kDestinationHeight};
}

// Up and Down only ask for a move by -1 or 1; the rail knows the neighbours and the limits. Keys
// not handled here go to QWidget, which leaves them for the parent.
void RailDestination::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            Q_EMIT moveRequested(-1);
            return;
        case Qt::Key_Down:
            Q_EMIT moveRequested(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT chosen();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void RailDestination::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets a user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT chosen();
    }
}

// The focus ring is drawn only while hasFocus() is true, so gaining or losing focus needs a
// repaint.
void RailDestination::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void RailDestination::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void RailDestination::paintEvent(QPaintEvent*) {
    const AppTheme& theme = *viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the rail's width of 80 the pill starts at x = 12 and covers y from 4 to 36.
    const QRectF pill((width() - kPillWidth) / 2.0, 4, kPillWidth, kPillHeight);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.navigationRail.indicator);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(theme.colors.onSurface, 0.08));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    // The ring lies 2 pixels outside the pill, with its radius grown by the same 2 to stay
    // parallel to it. It is independent of the selection, since focus can rest on a destination
    // that is not selected.
    if (hasFocus()) {
        painter.setPen(QPen(theme.colors.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), pill.height() / 2 + 2,
                                pill.height() / 2 + 2);
    }
    const QColor ink =
        m_selected ? theme.navigationRail.selectedIcon : theme.navigationRail.unselectedIcon;
    // Centred on the pill: with the centre at (40, 20), the 24-pixel box starts at (28, 8).
    const QRectF iconBox(pill.center().x() - kRailIconSize / 2.0,
                         pill.center().y() - kRailIconSize / 2.0, kRailIconSize, kRailIconSize);
    material_icons::paint(painter, iconBox, icon(), kRailIconSize, ink);
    QFont label = theme.text[TextRole::labelMedium].font;
    label.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(label);
    painter.setPen(m_selected ? theme.colors.onSurface : theme.colors.onSurfaceVariant);
    // The label gets what is left below the pill: from y = 40, 24 pixels of the 64.
    const QRectF textBox(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4);
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 4));
}

NavRail::NavRail(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("navRail"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(4);

    m_logo = new QWidget(this);
    m_logo->setObjectName(QStringLiteral("logoSlot"));
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    auto* logoBox = new QHBoxLayout(m_logo);
    logoBox->setContentsMargins(0, 0, 0, 0);
    auto* logo = new AppLogo(kLogoSize, m_logo);
    // Lets the pointer reach m_logo, which holds the tooltip.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logoBox->addWidget(logo);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    // Pairs of outlined and filled icon names in the order of the rail indexes. The last two use
    // the same name twice, so selection shows there only through the pill, the colours and the
    // label's weight.
    const std::array<std::pair<QString, QString>, desktop_pages::kRailDestinations> icons{{
        {QStringLiteral("map_outlined"), QStringLiteral("map")},
        {QStringLiteral("warning_amber"), QStringLiteral("warning")},
        {QStringLiteral("waves"), QStringLiteral("waves")},
        {QStringLiteral("menu"), QStringLiteral("menu")},
    }};
    for (int index = 0; index < desktop_pages::kRailDestinations; ++index) {
        auto* destination = new RailDestination(icons[index].first, icons[index].second, this);
        destination->setObjectName(QStringLiteral("rail%1").arg(index));
        // The index is captured by value, so each connection keeps its own number after the loop
        // has moved on.
        connect(destination, &RailDestination::chosen, this,
                [this, index] { Q_EMIT destinationChosen(index); });
        connect(destination, &RailDestination::moveRequested, this,
                [this, index](int step) { moveFocus(index, step); });
        column->addWidget(destination);
        m_destinations[index] = destination;
    }
    // Matches m_selected, which starts at 0.
    m_destinations[0]->setSelected(true);

    // Made after the destinations: the keyboard reaches the account button after them.
    m_accountSlot = new QWidget(this);
    auto* accountColumn = new QVBoxLayout(m_accountSlot);
    accountColumn->setContentsMargins(0, 8, 0, 0);
    accountColumn->setSpacing(8);
    column->addWidget(m_accountSlot);
    column->addStretch(1);

    // Needed before syncAccount, which returns without setting any texts when accounts are not
    // allowed.
    applyTexts();
    syncAccount();
    scope.listen(cloudAccountProvider, this, [this](const auto&) { syncAccount(); });
    // The selector reduces the cloud state to the one permission the rail depends on. syncAccount
    // reads it again itself, so the handler ignores the value.
    scope.listenSelect(
        cloudProvider, this,
        [](const CloudState& state) { return state.policy.allows(QStringLiteral("account")); },
        [this](bool) { syncAccount(); });
}

// Emits nothing, so the layout can call it in answer to destinationChosen without a loop. An index
// outside the rail leaves no destination highlighted.
void NavRail::setSelected(int destination) {
    m_selected = destination;
    for (int index = 0; index < desktop_pages::kRailDestinations; ++index) {
        m_destinations[index]->setSelected(index == destination);
    }
}

// Moves the focus without choosing a page. The ends do not wrap: Up on index 0 gives -1 and is
// ignored.
void NavRail::moveFocus(int from, int step) {
    const int to = from + step;
    if (to >= 0 && to < desktop_pages::kRailDestinations) {
        m_destinations[to]->setFocus(Qt::TabFocusReason);
    }
}

void NavRail::applyTexts() {
    // event() can lead here while the constructor is still running. The array starts out null and
    // is filled in order, so a last entry that is set proves that the others and the logo exist.
    if (m_destinations.back() == nullptr) {
        return;  // still being made
    }
    const TextLanguage language = viewLanguage(*this);
    for (int index = 0; index < desktop_pages::kRailDestinations; ++index) {
        m_destinations[index]->setText(desktop_pages::railLabel(index, language));
    }
    m_logo->setToolTip(desktop_pages::displayName(language) + QStringLiteral(" 2.0"));
    m_logo->setAccessibleName(m_logo->toolTip());
    if (m_account != nullptr) {
        // m_account only ever holds an AccountButton or null, which makes the cast valid.
        static_cast<Pressable*>(m_account)->setLabel(kAccountTooltip.in(language).toString());
    }
}

void NavRail::syncAccount() {
    // Cleared before the deletion so that accountButton() and applyTexts never see a destroyed
    // button.
    m_account = nullptr;
    // Direct children only: the avatar is destroyed with its button, and listing it as well would
    // delete it twice.
    const QList<QWidget*> old = m_accountSlot->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    if (!m_scope.watch(cloudProvider)->policy.allows(QStringLiteral("account"))) {
        m_accountSlot->hide();
        return;
    }
    auto* divider = new QWidget(m_accountSlot);
    divider->setObjectName(QStringLiteral("accountDivider"));
    divider->setFixedSize(32, 1);
    // The divider has no paint code; its line is the background filled with the palette's Window
    // colour.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, viewTheme(*this)->colors.outlineVariant);
    divider->setPalette(line);
    m_accountSlot->layout()->addWidget(divider);
    static_cast<QVBoxLayout*>(m_accountSlot->layout())->setAlignment(divider, Qt::AlignHCenter);
    auto* button = new AccountButton(*m_scope.watch(cloudAccountProvider), m_accountSlot);
    connect(button, &QAbstractButton::clicked, this,
            [this] { cloud_center_page::openCloudCenter(*this, m_scope); });
    m_accountSlot->layout()->addWidget(button);
    static_cast<QVBoxLayout*>(m_accountSlot->layout())->setAlignment(button, Qt::AlignHCenter);
    // Must be set before applyTexts below, which labels the new button through this member.
    m_account = button;
    m_accountSlot->show();
    applyTexts();
}

bool NavRail::event(QEvent* event) {
    // The texts are refreshed first, and the event still goes on to QWidget in either case.
    if (mayChangeViewLanguage(*event)) {
        applyTexts();
    }
    return QWidget::event(event);
}

void NavRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->navigationRail.background);
}

}  // namespace varnek
