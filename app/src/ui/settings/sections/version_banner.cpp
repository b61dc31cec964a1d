/*
 * Draws the banner that shows the app's name, version and support track. The constructor builds a
 * roomier full form, with the promise and a badge, or a compact one with a smaller glyph and a
 * bare "LTS" line. The label colours are set at construction, while paintEvent looks the theme up
 * each time it draws the tinted frame behind them.
 */
#include "ui/settings/sections/version_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "config/app_version.h"
#include "texts/app_display_name.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr LocalizedText kTrackPromise{
    u"仅接收必要修复与安全更新", u"Receives only essential fixes and security updates",
    u"必要な修正とセキュリティ更新のみを受信", u"필수 수정 및 보안 업데이트만 수신"};

QLabel* bannerText(const QString& text, int pixelSize, bool bold, const QColor& color,
                   QWidget* parent) {
    QLabel* label =
        settingsText(text, pixelSize, color, parent, bold ? QFont::Bold : QFont::Normal);
    label->setWordWrap(false);
    return label;
}

}  // namespace

QString VersionBanner::title(TextLanguage language) {
    // A number of 1.2.0 with build 7 would give the name followed by "1.2.0+7".
    return kAppDisplayName.in(language).toString() + u' ' + AppVersion::number() + u'+' +
           QString::number(AppVersion::kBuildNumber);
}

// The same Chinese track name in every language, then the promise in the language.
QString VersionBanner::track(TextLanguage language) {
    return QStringLiteral("长期支持版") + QStringLiteral("（") + QStringLiteral("LTS") +
           QStringLiteral("）· ") + kTrackPromise.in(language).toString();
}

VersionBanner::VersionBanner(TextLanguage language, Form form, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("versionBanner"));
    // The theme is looked up from the parent when there is one, and otherwise from the banner
    // itself.
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    const bool full = form == Form::full;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(full ? 14 : 12, full ? 12 : 8, 12, full ? 12 : 8);
    row->setSpacing(full ? 12 : 10);
    row->addWidget(new GlyphView(QStringLiteral("verified"), colors.primary, full ? 28 : 22, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = bannerText(title(language), full ? 15 : 14, true, colors.onSurface, this);
    heading->setObjectName(QStringLiteral("versionTitle"));
    texts->addWidget(heading);
    QLabel* line = bannerText(full ? track(language) : QStringLiteral("LTS"), 12, false,
                              colors.onSurfaceVariant, this);
    line->setObjectName(QStringLiteral("versionTrack"));
    // Undoes the no-wrap set by bannerText for the full form only, whose promise is a whole
    // sentence and may need a second line.
    line->setWordWrap(full);
    texts->addWidget(line);
    // The stretch of 1 gives the texts all the spare width, which pushes the badge to the far end
    // in the full form.
    row->addLayout(texts, 1);
    if (full) {
        QLabel* badge = bannerText(QStringLiteral("LTS"), 11, true, colors.onPrimary, this);
        badge->setObjectName(QStringLiteral("ltsBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:6px;"
                                            "padding:2px 7px}")
                                 .arg(colors.primary.name()));
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // The banner takes its name and description from the two labels, so assistive tools read what
    // is shown: in the compact form the description is just "LTS".
    setAccessibleName(heading->text());
    setAccessibleDescription(line->text());
}

void VersionBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = viewTheme(*this)->colors;
    painter.setPen(QPen(withOpacity(colors.primary, 0.35), 1.0));
    painter.setBrush(withOpacity(colors.primary, 0.10));
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke
    // inside: in a banner 300 wide the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    // Without it the outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

}  // namespace varnek
