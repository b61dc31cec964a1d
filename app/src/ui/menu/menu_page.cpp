/*
 * Builds the menu page: a header, a block of tiles for each group from menuGroups(), and an
 * account row, all in one scroll area. The constructor makes the scroll area, and build() fills it
 * anew at the start and again when the cloud policy or the account changes, so nothing in the
 * content may hold state that has to last. lookOf, labelOf and actionOf give an entry its icon,
 * text and click. A click runs a callback from MenuActions, opens the terms dialog, or goes
 * through push(), which puts a page behind a CloudFeatureGate on the surrounding PageStack.
 */
#include "ui/menu/menu_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "products/ty_str.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/js_str.h"
#include "texts/localized_text.h"
#include "texts/sm_str.h"
#include "theme/material_icons.h"
#include "ui/account/cloud_avatar.h"
#include "ui/account/cloud_center_page.h"
#include "ui/drills/training_panel.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/jma_shindo/jma_shindo_page.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/terms_document_dialog.h"
#include "ui/pages/plugin_page.h"
#include "ui/pages/pushed_page.h"
#include "ui/shakemap/shakemap_page.h"
#include "ui/source_status/source_status_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/text_layout/elided_text.h"
#include "ui/typhoon/typhoon_page.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// The texts are given by position, in the order Chinese, English, Japanese, Korean; swapping two
// would show the wrong language without any error.
constexpr LocalizedText kTitle{u"菜单", u"Menu", u"メニュー", u"메뉴"};
constexpr LocalizedText kBack{u"返回", u"Back", u"戻る", u"뒤로"};
constexpr LocalizedText kSubtitle{u"常用功能集中在这里，底部导航更清爽",
                                  u"All features in one place, with a cleaner navigation bar",
                                  u"機能をまとめて、下部ナビをすっきり",
                                  u"기능을 한곳에 모아 하단 내비게이션을 간결하게"};
constexpr LocalizedText kAccount{u"账户与更新", u"Account & updates", u"アカウントと更新",
                                 u"계정 및 업데이트"};
// Used twice: as the label of the drill tile and as the title of the page it opens.
constexpr LocalizedText kDrillTitle{u"演练模拟", u"Drill & replay", u"訓練・シミュレーション",
                                    u"훈련 · 시뮬레이션"};

// The last group leaves the switch by break and shares the final return, so the function returns a
// title on every path. With no default case, a compiler can warn when a new group is not handled.
LocalizedText groupTitle(MenuGroup group) {
    switch (group) {
        case MenuGroup::frequentlyUsed:
            return {u"常用", u"Frequently used", u"よく使う機能", u"자주 사용"};
        case MenuGroup::dataAndTools:
            return {u"数据与工具", u"Data & tools", u"データ・ツール", u"데이터 및 도구"};
        case MenuGroup::liveAndAdvanced:
            break;
    }
    return {u"直播 · 专业", u"Live & advanced", u"ライブ・専門情報", u"라이브 · 전문"};
}

// How an entry looks: its icon of the shipped icon font, its own tint and, unless a page's
// string table names it, its label.
struct EntryLook {
    // Points to a string literal, so it stays valid when the struct is copied; tile() turns it
    // into a QString.
    const char* icon;
    // Written without an alpha part. QColor ignores the alpha of a QRgb, so the tint comes out
    // opaque, and the tile lowers it itself for the icon's background.
    QRgb tint;
    LocalizedText label;
};

// The jmaShindo, shakeMap and typhoon entries have an empty label here because labelOf takes
// theirs from the string tables of their pages. As in groupTitle, the last entry falls through to
// the final return.
EntryLook lookOf(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::settings:
            return {"settings", 0x8AB4F8, {u"设置", u"Settings", u"設定", u"설정"}};
        case MenuEntry::notifications:
            return {"notifications",
                    0xF6AE2D,
                    {u"通知与后台", u"Notifications & background", u"通知とバックグラウンド",
                     u"알림 및 백그라운드"}};
        case MenuEntry::mapInfo:
            return {"layers", 0x4ADE80, {u"地图信息", u"Map info", u"地図情報", u"지도 정보"}};
        case MenuEntry::terms:
            return {
                "description", 0xB0BEC5, {u"用户协议", u"Terms of use", u"利用規約", u"이용 약관"}};
        case MenuEntry::sourceStatus:
            return {"dns",
                    0x22D3EE,
                    {u"数据源状态", u"Source status", u"データソース状態", u"데이터 소스 상태"}};
        case MenuEntry::plugins:
            return {"extension", 0xA78BFA, {u"插件", u"Plugins", u"プラグイン", u"플러그인"}};
        case MenuEntry::dmdata:
            return {
                "bolt",
                0xFBBF24,
                {u"DMDATA 数据源", u"DMDATA source", u"DMDATA データ源", u"DMDATA 데이터 소스"}};
        case MenuEntry::drill:
            return {"science", 0xF472B6, kDrillTitle};
        case MenuEntry::cencIntensity:
            return {"public",
                    0xFB923C,
                    {u"烈度速报", u"CENC intensity report", u"烈度速報", u"CENC 진도 속보"}};
        case MenuEntry::jmaShindo:
            return {"history_edu", 0x60A5FA, {}};
        case MenuEntry::shakeMap:
            return {"blur_on", 0xF87171, {}};
        case MenuEntry::typhoon:
            return {"cyclone", 0x38BDF8, {}};
        case MenuEntry::localStations:
            return {"sensors",
                    0x34D399,
                    {u"本地测站", u"Local stations", u"ローカル観測点", u"로컬 관측소"}};
        case MenuEntry::live:
            return {"live_tv", 0xE879F9, {u"NHK 直播", u"NHK Live", u"NHK ライブ", u"NHK 라이브"}};
        case MenuEntry::momentTensor:
            break;
    }
    return {"pie_chart",
            0xC084FC,
            {u"矩张量 CMT", u"Moment tensor", u"メカニズム解 CMT", u"모멘트 텐서 CMT"}};
}

// An entry with an empty label in lookOf needs its own case here; through the default it would
// show no text. The view supplies the language in both ways.
QString labelOf(MenuEntry entry, const QWidget& view) {
    switch (entry) {
        case MenuEntry::jmaShindo:
            return JsStr::of(&view).menu();
        case MenuEntry::shakeMap:
            return SmStr::of(&view).menu();
        case MenuEntry::typhoon:
            return TyStr::of(&view).menu();
        default:
            return lookOf(entry).label.in(viewLanguage(view)).toString();
    }
}

// A thin line across the page above each group.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), viewTheme(*this)->divider.color);
    }
};

// One entry: its icon in its tint and its label on up to three lines.
class MenuTile : public Pressable {
public:
    MenuTile(const QString& icon, const QColor& tint, const QString& label, QWidget* parent)
        : Pressable(parent), m_icon(icon), m_tint(tint) {
        setAccessibleName(label);
        m_label = label;
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells the layout that the height depends on the width, so that it asks heightForWidth at
        // the real column width and a long label gets a taller tile.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Breaks the label at this width and sums the lines: full line spacing for all but the last,
    // which counts its own height. With a spacing of 20 and a height of 19, three lines need 59,
    // plus 16 of padding makes 75. At least one line is counted, so an empty label still gives a
    // sensible height, and kTileMinHeight is the lower bound.
    int heightForWidth(int width) const override {
        const QFontMetricsF metrics(labelFont());
        const qsizetype lines = std::max<qsizetype>(
            1,
            elidedLines(m_label, labelFont(), labelWidth(width), MenuPage::kTileMaxLines).size());
        const int text =
            int(std::ceil(metrics.lineSpacing() * qreal(lines - 1) + metrics.height()));
        return std::max(MenuPage::kTileMinHeight, text + 2 * kPaddingY);
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // Room for the icon, the gaps and 24 pixels of text: 22 + 36 + 24 = 82 wide, so a narrow page
    // can shrink the tiles well below the 200 of sizeHint.
    QSize minimumSizeHint() const override {
        return {kIcon + 3 * kPaddingX + 24, MenuPage::kTileMinHeight};
    }

    // The label's lines at the tile's width.
    QStringList shownLines() const {
        // Must break the label with the same font, width rule and line limit as heightForWidth;
        // otherwise the painted lines would not fit the height the layout reserved.
        return elidedLines(m_label, labelFont(), labelWidth(width()), MenuPage::kTileMaxLines);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme->colors.surfaceContainer);
        painter.drawRoundedRect(box, 12, 12);
        paintInteraction(painter, box, 12);
        QColor iconBack = m_tint;
        iconBack.setAlphaF(0.16f);
        // A square of 30 pixels around the 22 pixel icon, centred vertically: in a tile 56 high it
        // starts at y 13.
        const QRectF iconBox(kPaddingX, (height() - kIcon - 8) / 2.0, kIcon + 8, kIcon + 8);
        painter.setBrush(iconBack);
        painter.drawRoundedRect(iconBox, 8, 8);
        material_icons::paint(painter, iconBox, m_icon, kIcon, m_tint);
        const QFont font = labelFont();
        const QFontMetricsF metrics(font);
        const QStringList lines = shownLines();
        const qreal textHeight = metrics.lineSpacing() * qreal(lines.size() - 1) + metrics.height();
        // drawText takes the baseline, not the top, so the ascent is added to the top of the
        // centred text block. In a tile 56 high, two lines with a spacing of 20 and a height of 19
        // take 39, so the block starts at 8.5; with an ascent of 15 the baselines are 23.5 and
        // 43.5.
        qreal y = (height() - textHeight) / 2.0 + metrics.ascent();
        painter.setFont(font);
        painter.setPen(theme->colors.onSurface);
        for (const QString& line : lines) {
            painter.drawText(QPointF(labelLeft(), y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 8;
    static constexpr int kIcon = 22;

    // Left padding, icon square and a gap of 10: 12 + 30 + 10 = 52. paintEvent draws the text here
    // and labelWidth subtracts it, so both follow a change.
    static int labelLeft() { return kPaddingX + kIcon + 8 + 10; }
    // A tile 200 wide leaves 200 - 52 - 12 = 136 for the text. The minimum of 1 keeps the width
    // positive when a layout asks about a very narrow tile.
    static qreal labelWidth(int width) { return std::max(1, width - labelLeft() - kPaddingX); }
    QFont labelFont() const { return viewTheme(*this)->text[TextRole::bodyMedium].font; }

    QString m_icon;
    QColor m_tint;
    QString m_label;
};

// The account row: the profile's avatar, its nickname (else the account text) and a chevron.
class AccountRow : public Pressable {
public:
    AccountRow(const std::optional<CloudProfile>& profile, const QString& title, QWidget* parent)
        : Pressable(parent) {
        // The row paints no text itself, so the title is also set as its name for screen readers.
        setAccessibleName(title);
        setMinimumHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(12);
        auto* avatar = new CloudAvatar(profile, 18, this);
        avatar->setObjectName(QStringLiteral("avatar"));
        row->addWidget(avatar);
        auto* text =
            new ClampedText(title, TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
        text->setObjectName(QStringLiteral("accountTitle"));
        row->addWidget(text, 1, Qt::AlignVCenter);
        row->addWidget(new GlyphView(QStringLiteral("chevron_right"),
                                     viewTheme(*parent)->colors.onSurfaceVariant, 24, this));
        // The whole row acts as one button, so presses on the avatar, text or chevron must reach
        // the row itself. findChildren also finds nested children, but just those that exist now:
        // a child added later has to come before this loop.
        for (QWidget* child : findChildren<QWidget*>()) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = viewTheme(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme->colors.surfaceContainer);
        painter.drawRoundedRect(box, 12, 12);
        paintInteraction(painter, box, 12);
    }
};

}  // namespace

MenuPage::MenuPage(ProviderScope& scope, MenuActions actions, bool localStations, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_actions(std::move(actions)),
      m_localStations(localStations) {
    setObjectName(QStringLiteral("menuPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    // Needs the scroll area made above, which build() looks up by its name. The listeners below
    // repeat the call on changes.
    build();
    // Picks out the policy, the one part of the cloud state that build() reads.
    m_scope.listenSelect(
        cloudProvider, this, [](const CloudState& state) { return state.policy; },
        [this](const CloudPolicy&) { build(); });
    // The account row shows the profile's avatar and nickname, so a change of account rebuilds the
    // content too.
    m_scope.listen(cloudAccountProvider, this, [this](const auto&) { build(); });
}

MenuPage::~MenuPage() = default;

// Replaces the whole content instead of updating it, so policy, account and language are read
// afresh each time. Pointers to tiles or rows must not be kept across a call.
void MenuPage::build() {
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("scroll"));
    // A rebuild may come from an entry's own click: the old content goes after it returns.
    if (QWidget* old = scroll->takeWidget()) {
        // takeWidget gives null on the first build. Later it hands over the ownership of the old
        // content, which therefore has to be deleted here.
        old->hide();
        old->deleteLater();
    }
    const TextLanguage language = viewLanguage(*this);
    const CloudPolicy& policy = m_scope.watch(cloudProvider)->policy;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("menuContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* close = new IconButton(QStringLiteral("close"), kBack.in(language).toString(), content);
    close->setObjectName(QStringLiteral("back"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Callbacks may be left empty by the owner of the page; calling an empty std::function
        // would throw.
        if (m_actions.back) {
            m_actions.back();
        }
    });
    header->addWidget(close);
    auto* title = new ClampedText(kTitle.in(language).toString(), TextRole::headlineSmall,
                                  ClampedText::Ink::normal, 1, content);
    title->setObjectName(QStringLiteral("title"));
    title->setBold(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* subtitle = new ClampedText(kSubtitle.in(language).toString(), TextRole::bodySmall,
                                     ClampedText::Ink::muted, ClampedText::kUnlimited, content);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(subtitle);

    for (const MenuGroupEntries& entries : menuGroups(policy, m_localStations)) {
        QWidget* block =
            group(groupTitle(entries.group).in(language).toString(), entries.entries, content);
        // The block gets the group's stable key as its name, independent of the language, while
        // the visible title is translated.
        block->setObjectName(menuKey(entries.group));
        column->addWidget(block);
    }
    // Checked here and not in menuGroups(), because the account row is not a menu entry.
    if (policy.allows(QStringLiteral("account"))) {
        column->addSpacing(6);
        column->addWidget(accountRow(content));
    }
    // Takes up the spare height when the page is taller than its content, so the blocks stay at
    // the top.
    column->addStretch(1);
    // Set last: Qt expects the content to have its layout before setWidget, which also makes the
    // scroll area its owner.
    scroll->setWidget(content);
}

// Returns a block owned by parent. For an empty list the block has just the divider and the
// heading, which happens when the policy leaves "Data & tools" without entries.
QWidget* MenuPage::group(const QString& title, const QList<MenuEntry>& entries, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Divider(block));
    auto* heading =
        new ClampedText(title, TextRole::titleSmall, ClampedText::Ink::accent, 1, block);
    heading->setObjectName(QStringLiteral("groupTitle"));
    heading->setBold(true);
    column->addWidget(heading);
    if (entries.isEmpty()) {
        return block;
    }
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("tiles"));
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Equal stretch makes both columns the same width, also when the last row holds a single tile.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Fills row by row with two tiles each: with five entries, index 4 lands in row 2, column
        // 0, and the place to its right stays free.
        grid->addWidget(tile(entries[i], block), int(i / 2), int(i % 2));
    }
    column->addLayout(grid);
    return block;
}

QWidget* MenuPage::tile(MenuEntry entry, QWidget* parent) {
    const EntryLook look = lookOf(entry);
    auto* shown = new MenuTile(QString::fromLatin1(look.icon), QColor(look.tint),
                               labelOf(entry, *this), parent);
    // Built from the entry's key, for example "tile:shakeMap", so the tile can be found in any
    // language.
    shown->setObjectName(QStringLiteral("tile:") + menuKey(entry));
    // The action is looked up once, while the tile is built, and kept by value in the lambda. An
    // entry whose callback was not supplied is still shown, but a click on it does nothing.
    connect(shown, &QAbstractButton::clicked, this, [action = actionOf(entry)] {
        if (action) {
            action();
        }
    });
    return shown;
}

QWidget* MenuPage::accountRow(QWidget* parent) {
    const std::optional<CloudProfile> profile = *m_scope.watch(cloudAccountProvider);
    // Without a profile, or with one whose nickname is empty, the row shows the general account
    // text.
    const QString title = profile && !profile->nickname.isEmpty()
                              ? profile->nickname
                              : kAccount.in(viewLanguage(*this)).toString();
    auto* row = new AccountRow(profile, title, parent);
    row->setObjectName(QStringLiteral("account"));
    connect(row, &QAbstractButton::clicked, this,
            [this] { cloud_center_page::openCloudCenter(*this, m_scope); });
    return row;
}

// Returns either a callback of the owner, which may be empty, or a lambda that calls one of this
// page's own methods. Those lambdas hold a plain this, which works because tile() connects them
// with the menu page as receiver, so Qt drops the connection when the page is destroyed.
std::function<void()> MenuPage::actionOf(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::settings:
            return m_actions.settings;
        case MenuEntry::notifications:
            return m_actions.notifications;
        case MenuEntry::mapInfo:
            return m_actions.mapInfo;
        case MenuEntry::terms:
            return [this] { showTerms(); };
        case MenuEntry::sourceStatus:
            return [this] { pushSourceStatus(); };
        case MenuEntry::plugins:
            return [this] { pushPlugins(); };
        case MenuEntry::dmdata:
            return m_actions.dmdata;
        case MenuEntry::drill:
            return [this] { pushDrill(); };
        case MenuEntry::cencIntensity:
            return m_actions.cencIntensity;
        case MenuEntry::jmaShindo:
            return [this] { pushJmaShindo(); };
        case MenuEntry::shakeMap:
            return [this] { pushShakemap(); };
        case MenuEntry::typhoon:
            return [this] { pushTyphoon(); };
        case MenuEntry::localStations:
            return m_actions.localStations;
        case MenuEntry::live:
            return m_actions.liveVideo;
        case MenuEntry::momentTensor:
            break;
    }
    return m_actions.momentTensor;
}

// Takes a function that makes the page, not the page itself, and hands it to the gate, which
// decides when to build. What the function captures therefore has to stay valid after this call
// returns. Feature names here have to match those in menuGroups(), or the tile and its page would
// follow different settings.
void MenuPage::push(const QString& feature, const std::optional<QString>& source,
                    std::function<std::unique_ptr<QWidget>()> page) {
    PageStack* stack = PageStack::of(this);
    // The menu can be shown outside a PageStack; there is then nowhere to open a page and the
    // click has no effect.
    if (stack == nullptr) {
        return;
    }
    auto gate = std::make_unique<CloudFeatureGate>(m_scope, feature, source, std::move(page));
    gate->setObjectName(QStringLiteral("gate:") + feature);
    pushClosableOnEscape(*stack, std::move(gate));
}

void MenuPage::pushTyphoon() {
    // No source is named, so the gate is given the feature alone.
    push(QStringLiteral("typhoon"), std::nullopt,
         [this] { return std::make_unique<TyphoonPage>(m_scope); });
}

void MenuPage::pushShakemap() {
    // menuGroups() shows this entry by its feature alone; the source is passed on to the gate
    // here. The capture binds the scope itself and not the menu page, so the function does not use
    // the menu when it runs.
    push(QStringLiteral("shakeMap"), QStringLiteral("usgsShakeMap"),
         [&scope = m_scope] { return std::make_unique<ShakemapPage>(scope); });
}

void MenuPage::pushJmaShindo() {
    // Two different names: the feature is "jmaIntensity", as in menuGroups(), and the source is
    // "jmaShindo".
    push(QStringLiteral("jmaIntensity"), QStringLiteral("jmaShindo"),
         [&scope = m_scope] { return std::make_unique<JmaShindoPage>(scope); });
}

// The page is made by a function that can outlast this call, so the menu and the stack are held by
// QPointer, which turns null when they are destroyed. The title is translated beforehand, because
// its language comes from the menu widget.
void MenuPage::pushDrill() {
    const QPointer<MenuPage> menu(this);
    const QPointer<PageStack> stack(PageStack::of(this));
    const QString title = kDrillTitle.in(viewLanguage(*this)).toString();
    ProviderScope& scope = m_scope;
    push(QStringLiteral("training"), std::nullopt, [&scope, menu, stack, title] {
        auto close = [stack] {
            if (stack) {
                stack->pop();
            }
        };
        // Starting a drill first takes the drill page off the stack and then informs the owner, so
        // the owner's callback does not run with that page still on top. The menu is tested after
        // the pop, since it may be gone by then.
        auto started = [menu, close] {
            close();
            if (menu && menu->m_actions.drillStarted) {
                menu->m_actions.drillStarted();
            }
        };
        // The same close serves the page's frame here and, through started, the panel inside it.
        return std::make_unique<PushedPage>(title, std::make_unique<TrainingPanel>(scope, started),
                                            close, kDrillMaxWidth);
    });
}

void MenuPage::pushPlugins() {
    const QPointer<PageStack> stack(PageStack::of(this));
    ProviderScope& scope = m_scope;
    push(QStringLiteral("plugins"), std::nullopt, [stack, &scope] {
        auto close = [stack] {
            if (stack) {
                stack->pop();
            }
        };
        // Both the frame and the plugin page receive close, so either can leave the page; no title
        // is given to the frame.
        return std::make_unique<PushedPage>(std::nullopt,
                                            std::make_unique<PluginPage>(scope, close), close);
    });
}

void MenuPage::pushSourceStatus() {
    const QPointer<PageStack> stack(PageStack::of(this));
    ProviderScope& scope = m_scope;
    push(QStringLiteral("sourceStatus"), std::nullopt, [stack, &scope] {
        auto close = [stack] {
            if (stack) {
                stack->pop();
            }
        };
        // Starts with the rows known at this moment; the listener below brings later ones. The
        // clock is passed as a plain pointer, so the page does not own it and relies on the scope
        // to keep it alive.
        auto page = std::make_unique<SourceStatusPage>(*scope.watch(sourceStatusProvider), close,
                                                       scope.read(clockProvider).get());
        // Taken before the page is moved into its frame, after which the unique_ptr is null. The
        // move changes the owner and not the object, so the pointer stays valid for the listener.
        SourceStatusPage* shown = page.get();
        // New rows go into the existing page, which is not built again. The listener is registered
        // on the page it updates, not on the menu.
        scope.listen(sourceStatusProvider, shown,
                     [shown](const std::shared_ptr<const SourceStatusList>& rows) {
                         shown->setRows(*rows);
                     });
        return std::make_unique<PushedPage>(std::nullopt, std::move(page), close);
    });
}

void MenuPage::showTerms() {
    // Uses the language setting as it stands at the click, while the menu's own texts use
    // viewLanguage.
    terms_gate::showTermsDocumentDialog(*this, m_scope.watch(settingsProvider)->appLanguage);
}

}  // namespace varnek
