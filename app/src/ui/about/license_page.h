#pragma once

#include <QWidget>

#include <vector>

#include "ui/legal/bundled_licenses.h"

class QListWidget;
class QPlainTextEdit;

namespace varnek {

// The licences shipped with the program: its version, the list of packages whose libraries
// it uses, and the full copyright text of the one selected. The page it is shown in carries
// the program's name as its title.
class LicensePage final : public QWidget {
    Q_OBJECT
public:
    explicit LicensePage(std::vector<BundledLicense> licenses, QWidget* parent = nullptr);

    int shownCount() const;
    // The text shown for the selected package.
    QString shownText() const;
    void select(int row);

private:
    std::vector<BundledLicense> m_licenses;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

}  // namespace varnek
