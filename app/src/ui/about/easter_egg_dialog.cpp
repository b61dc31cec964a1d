/*
 * Shows one of two scenes, a ride that moves by itself and a night sky whose stars are lit by a
 * button. The scene, the ride phase and the number of lit stars are the whole state, and refresh
 * rewrites the texts and the picture from them. updateMotion alone starts and stops the frame
 * timer, so whatever may affect the motion calls it: showing, hiding, switching scenes and theme
 * or style changes. Each timer tick goes to advanceRide, which moves the phase.
 */
#include "ui/about/easter_egg_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "clock/clock.h"
#include "texts/localized_text.h"
#include "theme/app_theme.h"
#include "ui/about/easter_egg_scenes.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// Used for the layout margins and for the picture width, which must agree for the picture to fit
// exactly.
constexpr int kEggMargin = 12;

constexpr LocalizedText kRideTitle{u"鹈鹕的单车之旅", u"Pelican on wheels", u"ペリカンの自転車旅",
                                   u"펠리컨의 자전거 여행"};
constexpr LocalizedText kNightTitle{u"口袋里的星空", u"Pocket night sky", u"ポケットの夜空",
                                    u"주머니 속 밤하늘"};
constexpr LocalizedText kRideCaption{
    u"向“鹈鹕骑自行车”这个奇妙的点子致以小小的敬意。",
    u"A small tribute to the wonderful idea of a pelican riding a bicycle.",
    u"自転車をこぐペリカンという素敵な発想に、ささやかな敬意を込めて。",
    u"자전거를 타는 펠리컨이라는 멋진 상상에 바치는 작은 경의입니다."};
constexpr LocalizedText kNightCaption{u"慢慢点亮夜空中的星。", u"Light the stars one at a time.",
                                      u"夜空の星をひとつずつ灯してみよう。",
                                      u"밤하늘에 별을 하나씩 밝혀 보세요."};
constexpr LocalizedText kWhaleCaption{
    u"一头小鲸鱼游进了夜空。", u"A little whale has swum into the night sky.",
    u"小さなクジラが夜空に泳ぎ出した。", u"작은 고래가 밤하늘로 헤엄쳐 왔어요."};
constexpr LocalizedText kLookAgain{u"重新仰望", u"Look up again", u"もう一度見上げる",
                                   u"다시 올려다보기"};

// Puts the count in the button text, such as "Light a star (3/" followed by kStarCount. Chinese
// leaves the switch and uses the return at the end, so each path returns a text.
QString starButtonText(TextLanguage language, int lit) {
    const QString count =
        QString::number(lit) + u'/' + QString::number(easter_egg_scenes::kStarCount);
    switch (language) {
        case TextLanguage::en:
            return QStringLiteral("Light a star (") + count + u')';
        case TextLanguage::ja:
            return QStringLiteral("星を灯す（") + count + u'）';
        case TextLanguage::ko:
            return QStringLiteral("별 밝히기 (") + count + u')';
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("点亮一颗星（") + count + u'）';
}

QString sceneTitle(EasterEggPicture::Scene scene, TextLanguage language) {
    return (scene == EasterEggPicture::Scene::ride ? kRideTitle : kNightTitle)
        .in(language)
        .toString();
}

}  // namespace

EasterEggDialog::EasterEggDialog(Clock& clock, std::function<bool()> animationsDisabled,
                                 QWidget* parent)
    : QDialog(parent),
      m_clock(clock),
      m_animationsDisabled(std::move(animationsDisabled)),
      m_ride(clock.createTimer()) {
    setObjectName(QStringLiteral("easterEggDialog"));
    setModal(true);
    setPalette(viewTheme(*this)->palette());
    setFixedWidth(kWidth);
    connect(m_ride.get(), &ClockTimer::timeout, this, &EasterEggDialog::advanceRide);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kEggMargin, kEggMargin, kEggMargin, kEggMargin);
    column->setSpacing(10);
    m_title = new ClampedText({}, TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    m_title->setObjectName(QStringLiteral("eggTitle"));
    m_title->setBold(true);
    column->addWidget(m_title);
    m_picture = new EasterEggPicture(this);
    m_picture->setObjectName(QStringLiteral("eggPicture"));
    // The dialog width less both side margins; the height is half of that, a 2:1 picture.
    const int pictureWidth = kWidth - 2 * kEggMargin;
    m_picture->setFixedSize(pictureWidth, pictureWidth / 2);
    column->addWidget(m_picture);
    m_caption = new ClampedText({}, TextRole::bodyMedium, ClampedText::Ink::muted,
                                ClampedText::kUnlimited, this);
    m_caption->setObjectName(QStringLiteral("eggCaption"));
    column->addWidget(m_caption);
    m_star = new QPushButton(this);
    m_star->setObjectName(QStringLiteral("eggStar"));
    connect(m_star, &QPushButton::clicked, this, &EasterEggDialog::pressStar);
    column->addWidget(m_star);

    auto* buttons = new QDialogButtonBox(this);
    m_switch = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_switch->setObjectName(QStringLiteral("eggSwitch"));
    connect(m_switch, &QPushButton::clicked, this, &EasterEggDialog::switchScene);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("eggClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Push buttons in a dialog are auto-default, so Enter could press one that does not have the
    // focus. With that off, the strong focus policy still lets Tab reach them and Space press
    // them.
    for (QPushButton* button : {m_star, m_switch, close}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(false);
    }
    // Must come last, because it writes to all the labels and buttons created above, which start
    // out empty.
    refresh();
}

EasterEggDialog::~EasterEggDialog() = default;

bool EasterEggDialog::rideRunning() const {
    return m_ride->isActive();
}

// The phase and the lit stars are kept, so going back to a scene finds it as it was left.
void EasterEggDialog::switchScene() {
    m_scene = m_scene == Scene::ride ? Scene::night : Scene::ride;
    refresh();
    updateMotion();
}

void EasterEggDialog::pressStar() {
    // Keeps the count in 0..kStarCount: the press after the last star starts again from 0, which
    // is when the button reads kLookAgain.
    m_lit = m_lit >= easter_egg_scenes::kStarCount ? 0 : m_lit + 1;
    refresh();
}

// Can be called at any time after construction, as it only derives what is shown from the state.
// It does not touch the timer, so a scene change also needs updateMotion.
void EasterEggDialog::refresh() {
    const TextLanguage language = viewLanguage(*this);
    const QString title = sceneTitle(m_scene, language);
    setWindowTitle(title);
    m_title->setText(title);
    m_picture->setAccessibleName(title);
    m_picture->setContent(m_scene, m_phase, m_lit);
    const bool whale = m_lit >= easter_egg_scenes::kStarCount;
    if (m_scene == Scene::ride) {
        m_caption->setText(kRideCaption.in(language).toString());
    } else {
        m_caption->setText((whale ? kWhaleCaption : kNightCaption).in(language).toString());
    }
    m_star->setVisible(m_scene == Scene::night);
    m_star->setText(whale ? kLookAgain.in(language).toString() : starButtonText(language, m_lit));
    // The switch button names the scene it leads to, not the one on show.
    m_switch->setText(sceneTitle(m_scene == Scene::ride ? Scene::night : Scene::ride, language));
}

// Compares what is wanted with what the timer does and acts only on a difference, so repeated
// calls neither restart it nor reset the frame time. An empty m_animationsDisabled counts as
// animations allowed.
void EasterEggDialog::updateMotion() {
    const bool wanted =
        isVisible() && m_scene == Scene::ride && !(m_animationsDisabled && m_animationsDisabled());
    if (wanted && !m_ride->isActive()) {
        // Without this the time spent paused would count as one long frame, and the ride would
        // jump on resuming.
        m_lastFrameMs = m_clock.monotonicMs();
        m_ride->start(kFrameMs);
    } else if (!wanted && m_ride->isActive()) {
        m_ride->stop();
    }
}

// Moves by the time that passed and not by the number of ticks, so late ticks do not slow the
// ride. From phase 0.9, a quarter of a cycle gives 1.15, which fmod wraps to 0.15.
void EasterEggDialog::advanceRide() {
    const qint64 now = m_clock.monotonicMs();
    const qint64 elapsed = now - m_lastFrameMs;
    m_lastFrameMs = now;
    m_phase = std::fmod(m_phase + static_cast<qreal>(elapsed) / kRideCycleMs, 1.0);
    m_picture->setContent(m_scene, m_phase, m_lit);
}

void EasterEggDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Change events can arrive while the constructor still runs, for instance from setPalette,
    // before the title exists for refresh to write to.
    if (mayChangeViewLanguage(*event) && m_title != nullptr) {
        refresh();
    }
    switch (event->type()) {
        case QEvent::ThemeChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
            // Asks m_animationsDisabled again, since its answer may have changed along with the
            // theme or style.
            updateMotion();
            break;
        default:
            break;
    }
}

void EasterEggDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // isVisible() is already true when Qt delivers the show event, so the ride can start here.
    updateMotion();
}

void EasterEggDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // isVisible() is false by now, so this stops the timer and a hidden dialog uses no frames.
    updateMotion();
}

}  // namespace varnek
