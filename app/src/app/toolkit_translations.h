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
    // Reads the translations from folder; Qt's own translations folder by default.
    explicit ToolkitTranslations(QString folder = defaultFolder());
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Installs the texts of the language, replacing those of the previous one. English needs
    // none; a language whose translations are not installed keeps Qt's English.
    void use(const QString& languageCode);

    static QString defaultFolder();

private:
    QString m_folder;
    QString m_languageCode;
    std::unique_ptr<QTranslator> m_translator;
    QSet<QString> m_reportedMissing;
};

}  // namespace varnek
