#pragma once

#include "ui/widgets/pressable.h"

class QVBoxLayout;

namespace varnek {

// A list row of the typhoon page's sheets: an optional leading mark, a semi-bold title over a
// small muted subtitle, and a trailing chevron where a tap leads somewhere.
class TyphoonSheetRow : public Pressable {
    Q_OBJECT
public:
    TyphoonSheetRow(QWidget* leading, const QString& title, const QString& subtitle, bool chevron,
                    QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_subtitle;
    bool m_chevron;
    bool m_selected = false;
};

// Fills host with a frameless vertical scroll area and answers the column its rows go into.
QVBoxLayout* sheetScrollingColumn(QWidget* host);

}  // namespace varnek
