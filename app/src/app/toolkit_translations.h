#pragma once

#include <QSet>
#include <QString>

#include <memory>

class QTranslator;

namespace varnek {

// Qt's own texts of its standard controls (dialog buttons, context menus) in the interface
// language, from the translations installed with Qt.
class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Installs the texts of the language, replacing those of the previous one. English needs
    // none; a language whose translations are not installed keeps Qt's English.
    void use(const QString& languageCode);

private:
    QString m_languageCode;
    std::unique_ptr<QTranslator> m_translator;
    QSet<QString> m_reportedMissing;
};

}  // namespace varnek
