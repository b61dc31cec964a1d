/*
 * Lays out a centred column from one policy: an icon, a title, the build line, an optional update
 * line and two buttons. The policy is read only during construction, so a changed policy needs a
 * new page. One button opens the address picked by downloadAddress(), the other runs the callback
 * handed in by the owner.
 */
#include "ui/gate/required_update.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "config/app_version.h"
#include "endpoints/service_endpoints.h"
#include "theme/scaled_font.h"
#include "ui/gate/open_cloud_download.h"
#include "ui/language/view_texts.h"

namespace varnek {

RequiredUpdate::RequiredUpdate(const CloudPolicy& policy, std::function<void()> checkForUpdates,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("requiredUpdate"));
    const auto texts = viewTexts(parent);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    outer->addWidget(column, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    auto* icon = new QLabel(column);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    // Captures by reference, which holds because it is called only inside this constructor.
    auto addLine = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, column);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
        return label;
    };
    QLabel* title = addLine(QStringLiteral("title"), texts->cloudUpdateRequiredTitle());
    QFont titleFont = title->font();
    titleFont = scaledFont(titleFont, 1.4);
    title->setFont(titleFont);
    addLine(QStringLiteral("versionLine"),
            texts->cloudUpdateRequiredVersion(AppVersion::label(),
                                              QString::number(policy.minimumBuild)));
    // Without an offered update the line is left out. Version "2.4.0", build 120 and summary
    // "Fixes" give "2.4.0+120  Fixes".
    if (policy.update) {
        const CloudUpdate& update = *policy.update;
        addLine(QStringLiteral("updateLine"), update.version + QLatin1Char('+') +
                                                  QString::number(update.build) +
                                                  QStringLiteral("  ") + update.summary);
    }

    auto* download = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                     texts->cloudOpenDownload(), column);
    download->setObjectName(QStringLiteral("openDownload"));
    download->setDefault(true);
    // The address is worked out now and captured by value, because policy is a reference that may
    // be gone by the time of the click.
    connect(download, &QPushButton::clicked, this, [this, address = downloadAddress(policy)] {
        startUnawaited(QStringLiteral("download page"), openCloudDownload(this, address));
    });
    layout->addWidget(download);

    auto* check = new QPushButton(texts->cloudCheckUpdates(), column);
    check->setObjectName(QStringLiteral("checkForUpdates"));
    check->setFlat(true);
    connect(check, &QPushButton::clicked, this, std::move(checkForUpdates));
    layout->addWidget(check);
}

// An offered update brings its own address; the service's general download page stands in only
// when there is none.
QUrl RequiredUpdate::downloadAddress(const CloudPolicy& policy) {
    return policy.update ? policy.update->url : ServiceEndpoints::current().downloadPage;
}

}  // namespace varnek
