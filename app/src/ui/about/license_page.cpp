/*
 * Builds the whole page in the constructor: a version line, then either an error text when no
 * licences came in, or a list beside a read-only text box. After that the list's current row
 * drives the text, whether the row changes by a click or through select(). Rows and stored
 * licences share their indexes, so the two must stay in the same order.
 */
#include "ui/about/license_page.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "texts/localized_text.h"
#include "theme/app_theme.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr auto kLicensedVersion = u"2.5.47 LTS";
constexpr LocalizedText kMissingList{u"未能读取随应用附带的许可证清单。",
                                     u"The bundled licence list could not be read.",
                                     u"同梱のライセンス一覧を読み込めませんでした。",
                                     u"앱에 포함된 라이선스 목록을 읽을 수 없습니다."};

}  // namespace

LicensePage::LicensePage(std::vector<BundledLicense> licenses, QWidget* parent)
    : QWidget(parent), m_licenses(std::move(licenses)) {
    setObjectName(QStringLiteral("licensePage"));
    const TextLanguage language = viewLanguage(*this);
    const auto theme = viewTheme(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* version = new ClampedText(QString::fromUtf16(kLicensedVersion), TextRole::bodyMedium,
                                    ClampedText::Ink::muted, 1, this);
    version->setObjectName(QStringLiteral("licenseVersion"));
    column->addWidget(version);

    if (m_licenses.empty()) {
        auto* missing = new ClampedText(kMissingList.in(language).toString(), TextRole::bodyMedium,
                                        ClampedText::Ink::error, ClampedText::kUnlimited, this);
        missing->setObjectName(QStringLiteral("licenseMissing"));
        column->addWidget(missing);
        column->addStretch(1);
        // Leaving here keeps m_list and m_text null, which is how the methods below recognise the
        // empty page.
        return;
    }
    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("licenseList"));
    m_list->setMaximumWidth(280);
    for (const BundledLicense& license : m_licenses) {
        // Giving the list as parent appends the item at once, so row i stands for m_licenses[i].
        auto* item = new QListWidgetItem(license.name + u'\n' + license.version, m_list);
        // The tooltip names the libraries, or the packages when no library is recorded.
        const QStringList parts =
            license.libraries.isEmpty() ? license.packages : license.libraries;
        item->setToolTip(parts.join(QStringLiteral(", ")));
    }
    body->addWidget(m_list, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("licenseText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono = theme->text[TextRole::bodySmall].font;
    mono.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where the family name finds no match.
    mono.setStyleHint(QFont::Monospace);
    m_text->setFont(mono);
    body->addWidget(m_text, 5);
    column->addLayout(body, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when no item is current; the check keeps that from being used as an
        // index, and the text then stays as it was.
        if (row >= 0 && row < static_cast<int>(m_licenses.size())) {
            m_text->setPlainText(m_licenses[static_cast<size_t>(row)].text);
        }
    });
    // This must follow the connect: the change from no row to row 0 is what fills the text box for
    // the first time.
    m_list->setCurrentRow(0);
}

int LicensePage::shownCount() const {
    return m_list == nullptr ? 0 : m_list->count();
}

QString LicensePage::shownText() const {
    return m_text == nullptr ? QString() : m_text->toPlainText();
}

void LicensePage::select(int row) {
    if (m_list != nullptr) {
        m_list->setCurrentRow(row);
    }
}

}  // namespace varnek
