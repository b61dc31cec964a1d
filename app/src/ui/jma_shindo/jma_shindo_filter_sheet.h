#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "products/jma/jma_shindo_master.h"
#include "products/jma/jma_shindo_query.h"
#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace varnek {

class Clock;
class RangeSlider;
class SwitchRow;
struct JsStr;

// Every field of a database search and the choice between the list and the counts, edited on
// a copy: the page sees nothing until Search, which reports the edited query and counts flag.
// Dates stay within the master's period; areas are chosen from the master's lists, prefecture
// then city then station, each choice emptying the finer ones. Reset goes back to the week up
// to the master's last day without searching.
class JmaShindoFilterSheet : public QWidget {
    Q_OBJECT
public:
    // Areas of a search the sheet picks in the multi-pick dialog.
    enum class AreaList { epicenters, prefectures, cities, stations };

    // clock: what a master's unreadable last day falls back to.
    JmaShindoFilterSheet(JmaShindoMaster master, JmaShindoQuery query, bool counts, Clock& clock,
                         QWidget* parent = nullptr);

    const JmaShindoQuery& editedQuery() const { return m_q; }
    bool countsOn() const { return m_count; }

    // The cities of the chosen prefectures (all without one), in master order.
    QList<JmaShindoPickItem> cityItems() const;
    // The stations of the chosen cities and prefectures, in master order.
    QList<JmaShindoPickItem> stationItems() const;
    // "2024-01-01".
    static QString dateText(const QDateTime& time);
    // "Any", the names joined by "、" up to three, else "Selected" and the number.
    static QString pickRowText(const QStringList& names, const JsStr& texts);

    // Opens the calendar of the start (true) or end day; a picked day changes the period.
    void pickDate(bool start);
    // Opens the multi-pick dialog of a list; OK replaces the list.
    void pickArea(AreaList list);

Q_SIGNALS:
    void searched(bool counts, const JmaShindoQuery& query);

private:
    QWidget* section(const QString& title, QWidget* control, QLabel** titleLabel = nullptr);
    QComboBox* intensityBox(const JsStr& texts);
    QPushButton* pickRow(AreaList list);
    // The picker's first and last days: a master whose first day is after its last offers the
    // last day only.
    QPair<QDate, QDate> pickerRange() const;
    void applyDay(bool start, const QDate& day);
    void applyArea(AreaList list, const QStringList& codes);
    void reset();
    void setQuery(JmaShindoQuery query);
    // Shows the edited values in every control.
    void present();

    Clock& m_clock;
    JmaShindoMaster m_master;
    JmaShindoQuery m_q;
    bool m_count;

    QPushButton* m_from = nullptr;
    QPushButton* m_to = nullptr;
    QComboBox* m_maxInt = nullptr;
    QLabel* m_magTitle = nullptr;
    RangeSlider* m_magnitude = nullptr;
    QLabel* m_depthTitle = nullptr;
    RangeSlider* m_depth = nullptr;
    QList<QPushButton*> m_pickRows;  // by AreaList
    QComboBox* m_obsInt = nullptr;
    QComboBox* m_sort = nullptr;
    SwitchRow* m_countSwitch = nullptr;
    QWidget* m_compRow = nullptr;
    QComboBox* m_comp = nullptr;
};

}  // namespace varnek
