/*
 * Adds the interface language choice to a settings page. Each item shows a language's name and
 * carries its code as data; picking one writes the code to appLanguage, and the follower selects
 * the item of the stored code.
 */
#include <QComboBox>

#include "ui/settings/controls/titled_row.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kLanguageTitle{u"界面语言", u"Interface language", u"表示言語",
                                       u"화면 언어"};
constexpr QStringView kLanguageCodes[]{u"zh", u"en", u"ja", u"ko"};

// The Chinese item reads in traditional forms inside a Japanese interface; the others are
// their own names everywhere.
QString languageItemText(QStringView code, TextLanguage interface) {
    if (code == u"zh") {
        return interface == TextLanguage::ja ? QStringLiteral("簡体中文")
                                             : QStringLiteral("简体中文");
    }
    if (code == u"en") {
        return QStringLiteral("English");
    }
    // Every code other than the three tested above reads as Korean, so a new entry in
    // kLanguageCodes needs a branch of its own.
    return code == u"ja" ? QStringLiteral("日本語") : QStringLiteral("한국어");
}

}  // namespace

void addLanguage(SettingsPageBuilder& page) {
    const QString title = page.text(kLanguageTitle);
    page.header(title);
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("appLanguage"));
    for (QStringView code : kLanguageCodes) {
        choice->addItem(languageItemText(code, page.language()), code.toString());
    }
    page.follow([choice](const Settings& settings) {
        const QSignalBlocker quiet(choice);
        // findData answers -1 for a code not in the list, which max turns into 0, the Chinese
        // item.
        choice->setCurrentIndex(std::max(0, choice->findData(settings.appLanguage)));
    });
    // activated fires for the user's choice only, not for setCurrentIndex.
    QObject::connect(
        choice, &QComboBox::activated, choice, [choice, editor = page.editor()](int index) {
            const QString code = index >= 0 ? choice->itemData(index).toString() : QString();
            editor.write(&Settings::appLanguage, code.isEmpty() ? QStringLiteral("zh") : code);
        });
    // The combo box was made without a parent; TitledRow adopts it.
    page.add(new TitledRow(title, choice, page.page()));
}

}  // namespace varnek::settings_sections
