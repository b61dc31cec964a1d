/*
 * Builds a static page of a bold title and a muted note in a padded column. The language is read
 * once, in the constructor, and no text is changed later.
 */
#include "ui/pages/nhk_live_page.h"

#include <QVBoxLayout>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {

namespace {

constexpr LocalizedText kLiveTitle{u"NHK 直播", u"NHK Live", u"NHK ライブ", u"NHK 라이브"};
constexpr LocalizedText kNoPlayer{u"此版本尚未包含直播播放器。",
                                  u"This build does not include the live player yet.",
                                  u"このビルドにはライブプレーヤーがまだ含まれていません。",
                                  u"이 빌드에는 아직 라이브 플레이어가 포함되어 있지 않습니다."};

}  // namespace

NhkLivePage::NhkLivePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nhkLivePage"));
    // A parent, when given, decides the language; without one the page itself is asked.
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* heading = new ClampedText(kLiveTitle.in(language).toString(), TextRole::titleLarge,
                                    ClampedText::Ink::normal, 1, this);
    heading->setBold(true);
    column->addWidget(heading);
    column->addWidget(new ClampedText(kNoPlayer.in(language).toString(), TextRole::bodyMedium,
                                      ClampedText::Ink::muted, ClampedText::kUnlimited, this));
    // The stretch takes the spare height, so the title and note stay together at the top however
    // tall the page gets.
    column->addStretch(1);
}

}  // namespace varnek
