/*
 * Builds the two strips that can stand above the home screen. The update strip is a plain row of
 * child widgets, while the announcement is painted by hand. For the latter, measuring and painting
 * both go through textRect and linesAt, so the height asked of the layout fits the lines drawn at
 * that width.
 */
#include "ui/gate/cloud_banners.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "async/unawaited_task.h"
#include "services/cloud/cloud_api.h"
#include "ui/gate/open_cloud_download.h"
#include "ui/language/view_texts.h"
#include "ui/text_layout/elided_text.h"

namespace varnek {

namespace {

constexpr int kPadding = 12;
constexpr int kIconSize = 20;

}  // namespace

UpdateBanner::UpdateBanner(const CloudUpdate& update, QWidget* parent)
    : QWidget(parent), m_update(update) {
    setObjectName(QStringLiteral("updateBanner"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 6, kPadding, 6);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(kIconSize));
    row->addWidget(icon);
    const auto texts = viewTexts(parent);
    auto* text = new QLabel(
        texts->cloudUpdateAvailable(update.version, QString::number(update.build)), this);
    text->setObjectName(QStringLiteral("updateText"));
    row->addWidget(text, 1);
    auto* download = new QPushButton(texts->cloudOpenDownload(), this);
    download->setObjectName(QStringLiteral("updateDownload"));
    download->setFlat(true);
    connect(download, &QPushButton::clicked, this, [this] {
        startUnawaited(QStringLiteral("download page"), openCloudDownload(this, m_update.url));
    });
    row->addWidget(download);
}

// The comparison is strict: if this build were 40, an update numbered 40 is not offered and 41 is.
// An empty optional stops at the first test, before its build is read.
bool UpdateBanner::offers(const std::optional<CloudUpdate>& update) {
    return update.has_value() && update->build > CloudApi::kBuildNumber;
}

AnnouncementBanner::AnnouncementBanner(QString text, QColor background, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_background(std::move(background)) {
    setObjectName(QStringLiteral("announcementBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList AnnouncementBanner::shownLines() const {
    return linesAt(textRect(rect()).width());
}

QSize AnnouncementBanner::sizeHint() const {
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

// Only the width of the text area counts here, so the zero height passed in is harmless. At width
// 320 the text gets 320 - 44 - 12 = 264; two lines with a spacing of 15.2 round up to 31, and the
// padding makes it 55. An empty text still takes one line.
int AnnouncementBanner::heightForWidth(int width) const {
    const QRectF text = textRect(QRectF(0, 0, width, 0));
    const qsizetype lines = std::max<qsizetype>(1, linesAt(text.width()).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * double(lines))) + 2 * kPadding;
}

void AnnouncementBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const QRectF text = textRect(rect());
    style()
        ->standardIcon(QStyle::SP_MessageBoxInformation)
        .paint(&painter, QRect(kPadding, kPadding, kIconSize, kIconSize));
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    // Drawing at a point places the baseline there, so the first line sits one ascent below the
    // top of the area.
    qreal y = text.top() + metrics.ascent();
    for (const QString& line : linesAt(text.width())) {
        painter.drawText(QPointF(text.left(), y), line);
        y += metrics.lineSpacing();
    }
}

// The lower bounds keep a very narrow or low banner from yielding a negative size, and the text
// width stays at least 1.
QRectF AnnouncementBanner::textRect(const QRectF& bounds) const {
    const qreal left = kPadding + kIconSize + kPadding;
    return {bounds.left() + left, bounds.top() + kPadding,
            std::max<qreal>(1.0, bounds.width() - left - kPadding),
            std::max<qreal>(0.0, bounds.height() - 2 * kPadding)};
}

QStringList AnnouncementBanner::linesAt(qreal width) const {
    return elidedLines(m_text, font(), width, kMaxLines);
}

}  // namespace varnek
