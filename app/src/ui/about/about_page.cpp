/*
 * Builds the whole page once, in the constructor: a scroll area goes into a PushedPage, and
 * buildContent then fills it from top to bottom, with buildDetails adding the collapsible last
 * block. The texts are constants in four languages, picked by the view language at the time of
 * building. Clicks either start an asynchronous opening of an address or push a licence page on
 * the surrounding PageStack. The clock and the animationsDisabled callback are only passed
 * through, down to the EasterEggTrigger.
 */
#include "ui/about/about_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "config/app_version.h"
#include "endpoints/service_endpoints.h"
#include "texts/app_display_name.h"
#include "texts/localized_text.h"
#include "theme/app_theme.h"
#include "ui/about/about_row.h"
#include "ui/about/app_logo.h"
#include "ui/about/easter_egg_trigger.h"
#include "ui/about/license_page.h"
#include "ui/gate/open_cloud_download.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/bundled_licenses.h"
#include "ui/pages/pushed_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr qreal kAboutLogoSize = 48;
// Fixed text shown under the name; the build details show AppVersion::label() instead, so a change
// here does not reach them.
constexpr auto kShownVersion = u"2.5.47 LTS";

// The texts of each LocalizedText stand in the order Chinese, English, Japanese, Korean. A swapped
// pair would still compile and show the wrong language.
constexpr LocalizedText kAboutTitle{u"关于Dovran防灾", u"About Dovran Razaze",
                                    u"Dovran防災について", u"Dovran 방재 정보"};
constexpr LocalizedText kReleaseNotes{u"版本发布记录", u"Release notes", u"リリースノート",
                                      u"릴리스 노트"};
constexpr LocalizedText kComponentsHeading{u"主要开源组件", u"Open-source components",
                                           u"主なオープンソースコンポーネント",
                                           u"주요 오픈 소스 구성 요소"};
// Adjacent literals join without a separator, so a space between two pieces has to stand inside
// one of them.
constexpr LocalizedText kComponents{
    u"界面与应用逻辑使用 C++20 和 Qt 6 Widgets 编写。地图由我们自己基于 QPainter 的地图代码绘制，"
    u"状态经由我们自己的 provider 模式传递，警报声音与语音播报使用 Qt Multimedia 和 Qt "
    u"TextToSpeech。部分计算在原生计算核心中运行。",
    u"The interface and the application logic are written in C++20 with Qt 6 Widgets. Maps are "
    u"drawn by our own map code on QPainter, state flows through our own provider pattern, and "
    u"alert sounds and speech use Qt Multimedia and Qt TextToSpeech. Some computations run in a "
    u"native core library.",
    u"画面とアプリのロジックは C++20 と Qt 6 Widgets で書かれています。地図は QPainter "
    u"を使った独自の地図コードで描き、状態は独自の provider "
    u"パターンで受け渡し、警報音と読み上げには "
    u"Qt Multimedia と Qt TextToSpeech を使います。一部の計算はネイティブの計算コアで行います。",
    u"화면과 앱 로직은 C++20과 Qt 6 Widgets로 작성되었습니다. 지도는 QPainter 위에서 동작하는 "
    u"자체 지도 코드로 그리고, 상태는 자체 provider 패턴으로 전달하며, 경보음과 음성 안내에는 Qt "
    u"Multimedia와 Qt TextToSpeech를 사용합니다. 일부 계산은 네이티브 계산 코어에서 실행됩니다."};
constexpr LocalizedText kLicenses{
    u"查看随应用附带的开源许可证", u"View bundled open-source licenses",
    u"同梱のオープンソースライセンスを表示", u"앱에 포함된 오픈 소스 라이선스 보기"};
constexpr LocalizedText kSourcesHeading{u"数据来源", u"Data sources", u"データの出典",
                                        u"데이터 출처"};
constexpr LocalizedText kSources{
    u"地震、预警和海啸信息来自多个来源，包括日本气象厅、中国地震台网中心和 "
    u"USGS。各页面标注相应来源。",
    u"Earthquake, warning and tsunami information comes from multiple sources, including JMA, "
    u"CENC and USGS. The relevant screens identify their sources.",
    u"地震、緊急地震速報、津波の情報は、気象庁、中国地震台網センター、USGS "
    u"などから取得します。出典は各画面に表示します。",
    u"지진·조기경보·쓰나미 정보는 일본 기상청, 중국지진대망센터, USGS 등 여러 출처에서 가져옵니다. "
    u"해당 화면에서 출처를 확인할 수 있습니다."};
constexpr LocalizedText kBuildDetails{u"构建详情", u"Build details", u"ビルドの詳細",
                                      u"빌드 세부 정보"};

// A thin line across the column between sections.
class AboutDivider final : public QWidget {
public:
    // Only the height is fixed; the width comes from the column layout.
    explicit AboutDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is asked from the theme at each paint instead of being stored. The temporary
        // painter ends with the statement, before paintEvent returns.
        QPainter(this).fillRect(rect(), viewTheme(*this)->divider.color);
    }
};

// Makes a text without a line limit, for headings and paragraphs that may wrap. The name becomes
// the object name and is read as Latin-1, so keep it to plain ASCII.
ClampedText* aboutText(const QString& text, TextRole role, ClampedText::Ink ink, const char* name,
                       QWidget* parent) {
    auto* shown = new ClampedText(text, role, ink, ClampedText::kUnlimited, parent);
    shown->setObjectName(QString::fromLatin1(name));
    return shown;
}

}  // namespace

// Sets up the frame first and the content last. onBack goes to the PushedPage, while
// animationsDisabled travels by move through buildContent and buildDetails, so each of them may
// use it only once.
AboutPage::AboutPage(Clock& clock, std::function<void()> onBack, QWidget* parent,
                     std::function<bool()> animationsDisabled)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aboutPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent because the PushedPage takes it over as a unique_ptr below. The raw
    // pointer stays in use after that, so the page must keep the scroll area alive.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    // The content follows the width of the viewport, so long texts wrap. With the horizontal bar
    // switched off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page =
        new PushedPage(kAboutTitle.in(viewLanguage(*this)).toString(),
                       std::unique_ptr<QWidget>(scroll), std::move(onBack), kMaxWidth, this);
    outer->addWidget(page);
    // QScrollArea wants the widget's layout in place before setWidget, which is why buildContent
    // returns a finished column. The scroll area then owns the content.
    scroll->setWidget(buildContent(clock, std::move(animationsDisabled)));
}

// Returns a widget without a parent; the caller must hand it to an owner. The rows and texts are
// children of content, so they go when it goes.
QWidget* AboutPage::buildContent(Clock& clock, std::function<bool()> animationsDisabled) {
    // Asked of the page and not of content, which is not yet part of any widget tree.
    const TextLanguage language = viewLanguage(*this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 8, 4, 24);
    column->setSpacing(10);

    auto* logo = new AppLogo(kAboutLogoSize, content);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* name = new ClampedText(kAppDisplayName.in(language).toString(), TextRole::headlineSmall,
                                 ClampedText::Ink::normal, 1, content);
    name->setObjectName(QStringLiteral("displayName"));
    name->setBold(true);
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = new ClampedText(QString::fromUtf16(kShownVersion), TextRole::bodyMedium,
                                    ClampedText::Ink::muted, 1, content);
    version->setObjectName(QStringLiteral("version"));
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto* notes = new AboutRow(QStringLiteral("newspaper"), kReleaseNotes.in(language).toString(),
                               {}, QStringLiteral("open_in_new"), content);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    // The endpoint is looked up at the click, not when the page is built, so a later change of the
    // current endpoints is followed. With this as the context object, the connection ends when the
    // page is destroyed.
    connect(notes, &QAbstractButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("download page"),
                       openCloudDownload(this, ServiceEndpoints::current().downloadPage));
    });
    column->addWidget(notes);

    column->addWidget(new AboutDivider(content));
    auto* componentsHeading =
        aboutText(kComponentsHeading.in(language).toString(), TextRole::titleSmall,
                  ClampedText::Ink::accent, "componentsHeading", content);
    componentsHeading->setBold(true);
    column->addWidget(componentsHeading);
    column->addWidget(aboutText(kComponents.in(language).toString(), TextRole::bodyMedium,
                                ClampedText::Ink::muted, "components", content));
    auto* licenses = new AboutRow(QStringLiteral("description"), kLicenses.in(language).toString(),
                                  {}, QStringLiteral("chevron_right"), content);
    licenses->setObjectName(QStringLiteral("licenses"));
    connect(licenses, &QAbstractButton::clicked, this, &AboutPage::openLicenses);
    column->addWidget(licenses);

    column->addWidget(new AboutDivider(content));
    auto* sourcesHeading = aboutText(kSourcesHeading.in(language).toString(), TextRole::titleSmall,
                                     ClampedText::Ink::accent, "sourcesHeading", content);
    sourcesHeading->setBold(true);
    column->addWidget(sourcesHeading);
    column->addWidget(aboutText(kSources.in(language).toString(), TextRole::bodyMedium,
                                ClampedText::Ink::muted, "sources", content));
    // One row for each entry of kAttributions, in its order: name as title, detail as subtitle, no
    // leading icon. The rows share one object name, so a lookup by name has to expect several
    // results.
    for (const Attribution& attribution : kAttributions) {
        auto* row = new AboutRow({}, attribution.name.toString(), attribution.detail.toString(),
                                 QStringLiteral("open_in_new"), content);
        row->setObjectName(QStringLiteral("attribution"));
        // The address is converted once and captured by value, so each row keeps its own QUrl
        // after the loop has moved on.
        connect(row, &QAbstractButton::clicked, this,
                [this, address = QUrl(attribution.address.toString())] {
                    startUnawaited(QStringLiteral("download page"),
                                   openCloudDownload(this, address));
                });
        column->addWidget(row);
    }
    column->addWidget(buildDetails(clock, std::move(animationsDisabled), content));
    // Takes up spare height below the last block, so the sections stay together at the top of a
    // tall window.
    column->addStretch(1);
    return content;
}

// Ties a checkable header to the trigger below it: the header's checked state is the only record
// of whether the block is open. Everything created here is parented to block, directly or through
// the trigger.
QWidget* AboutPage::buildDetails(Clock& clock, std::function<bool()> animationsDisabled,
                                 QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new AboutRow({}, kBuildDetails.in(viewLanguage(*this)).toString(), {},
                                QStringLiteral("expand_more"), block);
    header->setObjectName(QStringLiteral("buildDetails"));
    header->setCheckable(true);
    // Gives assistive tools the version even while the block is collapsed. The row sets no
    // description itself here, since its subtitle is empty.
    header->setAccessibleDescription(AppVersion::label());
    column->addWidget(header);

    auto* label = new ClampedText(AppVersion::label(), TextRole::bodyMedium,
                                  ClampedText::Ink::muted, 1, block);
    auto* trigger = new EasterEggTrigger(clock, label, block, std::move(animationsDisabled));
    trigger->setAccessibleName(AppVersion::label());
    // Relies on the trigger's constructor having installed a layout; layout() would be null
    // otherwise.
    trigger->layout()->setContentsMargins(12, 4, 12, 8);
    // Must agree with the starting state of the header, which is unchecked and shows expand_more.
    // A hidden widget takes no room in the column.
    trigger->setVisible(false);
    column->addWidget(trigger, 0, Qt::AlignLeft);
    // The slot writes both the icon and the visibility from the same flag, so they cannot drift
    // apart. Using block as context is enough, as header and trigger live inside it.
    connect(header, &QAbstractButton::toggled, block, [header, trigger](bool expanded) {
        header->setTrailingIcon(expanded ? QStringLiteral("expand_less")
                                         : QStringLiteral("expand_more"));
        trigger->setVisible(expanded);
    });
    return block;
}

// Does nothing when the page is not inside a PageStack, since there is nowhere to push the licence
// page. The licence text is read anew at each click and not when the about page is built.
void AboutPage::openLicenses() {
    PageStack* stack = PageStack::of(this);
    if (stack == nullptr) {
        return;
    }
    // The back callback is stored in the pushed page and runs later. QPointer turns null if the
    // stack has been destroyed by then, where a raw pointer would dangle.
    const QPointer<PageStack> guard(stack);
    auto page = std::make_unique<PushedPage>(
        kAppDisplayName.in(viewLanguage(*this)).toString(),
        std::make_unique<LicensePage>(bundled_licenses::read(bundled_licenses::shippedPath())),
        [guard] {
            if (guard) {
                guard->pop();
            }
        });
    // Has to come before the push, because the move leaves page empty.
    page->setObjectName(QStringLiteral("licensesRoute"));
    pushClosableOnEscape(*stack, std::move(page));
}

}  // namespace varnek
