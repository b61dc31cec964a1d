/*
 * Keeps at most one Qt translator installed in the application, swapped when the language changes
 * and removed with this object.
 */
#include "app/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace varnek {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "varnek.app.translations")
}  // namespace

ToolkitTranslations::ToolkitTranslations(QString folder) : m_folder(std::move(folder)) {}

QString ToolkitTranslations::defaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

ToolkitTranslations::~ToolkitTranslations() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

void ToolkitTranslations::use(const QString& languageCode) {
    if (languageCode == m_languageCode) {
        return;
    }
    // Recorded before loading, so a language that failed to load is not tried again until another
    // has been used in between.
    m_languageCode = languageCode;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (languageCode == QLatin1String("en")) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // Tries file names built from the locale, such as qtbase_de.qm for "de".
    if (!translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"),
                          m_folder)) {
        // Switching from a missing language to English and back fails again but warns once.
        if (!m_reportedMissing.contains(languageCode)) {
            m_reportedMissing.insert(languageCode);
            qCWarning(lcTranslations).noquote()
                << QStringLiteral("Qt texts for %1 failed: no qtbase translation in %2")
                       .arg(languageCode, m_folder);
        }
        return;
    }
    // Installing takes no ownership, so m_translator must hold the translator for as long as Qt
    // consults it.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

}  // namespace varnek
