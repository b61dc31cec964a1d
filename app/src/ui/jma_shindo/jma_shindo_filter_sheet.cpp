/*
 * Builds the search form and holds the query being edited in m_q. A control's handler makes a
 * changed copy and gives it to setQuery, which stores it and calls present to write the state back
 * into the controls. The counting switch is the exception: it lives in m_count, outside the query.
 * Date and area buttons open dialogs whose results return through applyDay and applyArea. Nothing
 * leaves the form until the search button emits searched.
 */
#include "ui/jma_shindo/jma_shindo_filter_sheet.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "clock/clock.h"
#include "products/jma/jma_shindo_codes.h"
#include "texts/js_str.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/detail/detail_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/widgets/range_slider.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kTopMagnitude = 9.9;
// 99 steps over 0.0 to 9.9 make each step 0.1.
constexpr int kMagnitudeSteps = 99;
constexpr qint64 kDeepestShownKm = 700;
// The database's "any depth" upper bound, shown as "700+".
constexpr qint64 kAnyDepthKm = 999;
// 70 steps over 700 km make each step 10 km.
constexpr int kDepthSteps = 70;
constexpr int kMaxNamedEntries = 3;
constexpr int kWeekDays = 6;
// Periods end at the last full minute, so a single day runs from 00:00 to 23:59.
const QTime kEndOfDay(23, 59);

// The position of a key is stored as item data and cast to JmaShindoSort, so the order here has to
// match the values of that enum.
constexpr QStringView kSortKeys[] = {u"sNew", u"sOld", u"sInt", u"sMag"};
// Tied to the values of JmaShindoComp in the same way.
constexpr QStringView kCompKeys[] = {u"cAuto", u"cDay", u"cMonth", u"cYear"};

// One decimal, as the magnitude reads.
double oneDecimal(double value) {
    // The trip through text removes the remainder of the slider's arithmetic: 3.3000000000000003
    // becomes the double nearest to 3.3.
    return QString::number(value, 'f', 1).toDouble();
}

QString depthRangeText(qint64 minDepth, qint64 maxDepth) {
    // An upper bound of 999 reads "700+", while 700 itself reads "700".
    return QString::number(minDepth) + QStringLiteral(" – ") +
           (maxDepth >= kAnyDepthKm ? QStringLiteral("700+") : QString::number(maxDepth));
}

QString areaName(const QList<JmaShindoArea>& areas, const QString& code) {
    for (const JmaShindoArea& area : areas) {
        if (area.code == code) {
            return area.name;
        }
    }
    // A code that is not in the list is shown as it is, so the choice stays visible.
    return code;
}

// The first two characters of a code; a shorter code has none.
QString prefectureOf(const QString& code) {
    return code.size() < 2 ? QString() : code.left(2);
}

void selectData(QComboBox* box, const QVariant& value) {
    // A value that is not in the box gives index -1, which leaves it without a selection.
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

// The master data and the query are taken by value, but the clock is kept by reference and must
// outlive the sheet.
JmaShindoFilterSheet::JmaShindoFilterSheet(JmaShindoMaster master, JmaShindoQuery query,
                                           bool counts, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_master(std::move(master)),
      m_q(std::move(query)),
      m_count(counts) {
    setObjectName(QStringLiteral("jmaShindoFilterSheet"));
    const JsStr texts = JsStr::of(parent != nullptr ? parent : this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(16, 8, 16, 8);
    sections->setSpacing(14);

    // 1. Period.
    auto* period = new QWidget(content);
    auto* periodColumn = new QVBoxLayout(period);
    periodColumn->setContentsMargins(0, 0, 0, 0);
    auto* days = new QHBoxLayout;
    m_from = new QPushButton(period);
    m_from->setObjectName(QStringLiteral("from"));
    connect(m_from, &QPushButton::clicked, this, [this] { pickDate(true); });
    m_to = new QPushButton(period);
    m_to->setObjectName(QStringLiteral("to"));
    connect(m_to, &QPushButton::clicked, this, [this] { pickDate(false); });
    days->addWidget(m_from, 1);
    days->addWidget(m_to, 1);
    periodColumn->addLayout(days);
    auto* allPeriod = new QPushButton(material_icons::icon(u"history", 18, colors.primary),
                                      texts.fAllPeriod(), period);
    allPeriod->setObjectName(QStringLiteral("allPeriod"));
    allPeriod->setFlat(true);
    connect(allPeriod, &QPushButton::clicked, this, [this] {
        // Spans the whole database, from its first date to the end of its last day; the other
        // conditions stay as they are.
        setQuery(m_q.copyWith({.from = m_master.firstDate(),
                               .to = QDateTime(m_master.lastDate(m_clock).date(), kEndOfDay)}));
    });
    periodColumn->addWidget(allPeriod, 0, Qt::AlignLeft);
    sections->addWidget(section(texts.fDate(), period));

    // 2. Maximum intensity.
    m_maxInt = intensityBox(texts);
    m_maxInt->setObjectName(QStringLiteral("maxInt"));
    // activated fires only when the user picks an item, not when present() sets the index, so
    // writing the state back does not come round to this handler again.
    connect(m_maxInt, &QComboBox::activated, this, [this](int index) {
        setQuery(m_q.copyWith({.maxInt = m_maxInt->itemData(index).toString()}));
    });
    sections->addWidget(section(texts.fMaxInt(), m_maxInt));

    // 3. Magnitude.
    m_magnitude = new RangeSlider(0.0, kTopMagnitude, kMagnitudeSteps, content);
    m_magnitude->setObjectName(QStringLiteral("magnitude"));
    m_magnitude->setLabeler([](double value) { return QString::number(value, 'f', 1); });
    connect(m_magnitude, &RangeSlider::changed, this, [this](double lower, double upper) {
        // Designated initializers must follow the order in which the fields are declared, which is
        // why the upper bound stands before the lower one.
        setQuery(m_q.copyWith({.maxMag = oneDecimal(upper), .minMag = oneDecimal(lower)}));
    });
    // The heading starts empty and its label is kept, because present() writes the current range
    // into it.
    sections->addWidget(section({}, m_magnitude, &m_magTitle));

    // 4. Depth.
    m_depth = new RangeSlider(0, double(kDeepestShownKm), kDepthSteps, content);
    m_depth->setObjectName(QStringLiteral("depth"));
    m_depth->setLabeler([](double value) {
        return value >= double(kDeepestShownKm) ? QStringLiteral("700+")
                                                : QString::number(std::lround(value));
    });
    connect(m_depth, &RangeSlider::changed, this, [this](double lower, double upper) {
        // The right end of the scale stands for any depth: a thumb at 700 stores 999, one at 690
        // stores 690.
        setQuery(
            m_q.copyWith({.maxDepth = upper >= double(kDeepestShownKm) ? kAnyDepthKm
                                                                       : qint64(std::lround(upper)),
                          .minDepth = qint64(std::lround(lower))}));
    });
    sections->addWidget(section({}, m_depth, &m_depthTitle));

    // 5–8. Areas.
    const QString areaTitles[] = {texts.fEpi(), texts.fPref(), texts.fCity(), texts.fStation()};
    // pickRow appends each button to m_pickRows, and present() finds it there by its enum value.
    // The list must therefore be walked in enum order from 0, which also matches the titles above.
    for (const AreaList list :
         {AreaList::epicenters, AreaList::prefectures, AreaList::cities, AreaList::stations}) {
        sections->addWidget(section(areaTitles[int(list)], pickRow(list)));
    }

    // 9. Observed intensity in the chosen area.
    m_obsInt = intensityBox(texts);
    m_obsInt->setObjectName(QStringLiteral("obsInt"));
    connect(m_obsInt, &QComboBox::activated, this, [this](int index) {
        setQuery(m_q.copyWith({.obsInt = m_obsInt->itemData(index).toString()}));
    });
    sections->addWidget(
        section(texts.fObsInt() + QStringLiteral("   (") + texts.fObsIntHint() + QLatin1Char(')'),
                m_obsInt));

    // 10. Order.
    m_sort = new QComboBox(content);
    m_sort->setObjectName(QStringLiteral("sort"));
    for (int i = 0; i < int(std::size(kSortKeys)); ++i) {
        // The index travels as item data, which present() uses to find the entry again.
        m_sort->addItem(texts.t(kSortKeys[i]), i);
    }
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        setQuery(m_q.copyWith({.sort = JmaShindoSort(m_sort->itemData(index).toInt())}));
    });
    sections->addWidget(section(texts.fSort(), m_sort));

    // 11. Counts.
    auto* counting = new QWidget(content);
    auto* countingColumn = new QVBoxLayout(counting);
    countingColumn->setContentsMargins(0, 0, 0, 0);
    m_countSwitch = new SwitchRow(texts.countMode(), counting);
    m_countSwitch->setObjectName(QStringLiteral("counts"));
    connect(m_countSwitch, &SwitchRow::toggled, this, [this](bool on) {
        // Not part of the query, so the controls are refreshed directly instead of through
        // setQuery.
        m_count = on;
        present();
    });
    countingColumn->addWidget(m_countSwitch);
    m_compRow = new QWidget(counting);
    auto* compLine = new QHBoxLayout(m_compRow);
    compLine->setContentsMargins(0, 0, 0, 0);
    compLine->addWidget(detailText(texts.fComp(), colors.onSurface, 13, m_compRow));
    m_comp = new QComboBox(m_compRow);
    m_comp->setObjectName(QStringLiteral("comp"));
    for (int i = 0; i < int(std::size(kCompKeys)); ++i) {
        m_comp->addItem(texts.t(kCompKeys[i]), i);
    }
    connect(m_comp, &QComboBox::activated, this, [this](int index) {
        setQuery(m_q.copyWith({.comp = JmaShindoComp(m_comp->itemData(index).toInt())}));
    });
    compLine->addWidget(m_comp, 1);
    countingColumn->addWidget(m_compRow);
    sections->addWidget(section(texts.countMode(), counting));
    sections->addStretch(1);
    scroller->setWidget(content);
    outer->addWidget(scroller, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 12);
    auto* resetButton = new QPushButton(texts.reset(), this);
    resetButton->setObjectName(QStringLiteral("reset"));
    connect(resetButton, &QPushButton::clicked, this, &JmaShindoFilterSheet::reset);
    bar->addWidget(resetButton);
    bar->addStretch(1);
    auto* search = new QPushButton(material_icons::icon(u"search", 18, colors.onPrimary),
                                   texts.search(), this);
    search->setObjectName(QStringLiteral("search"));
    search->setDefault(true);
    search->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;"
                                         "border-radius:18px;padding:8px 20px;}")
                              .arg(colors.primary.name(), colors.onPrimary.name()));
    // Sends the mode and the query as they stand at the moment of the click.
    connect(search, &QPushButton::clicked, this, [this] { Q_EMIT searched(m_count, m_q); });
    bar->addWidget(search);
    outer->addLayout(bar);
    // Has to come last, because it writes to the controls and headings created above.
    present();
}

QWidget* JmaShindoFilterSheet::section(const QString& title, QWidget* control,
                                       QLabel** titleLabel) {
    const auto theme = viewTheme(*this);
    // The box takes the control's place under its parent, and adding the control to the layout
    // then moves it into the box.
    auto* box = new QWidget(control->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* heading = detailText(title, theme->colors.primary, 13, box, true, true);
    column->addWidget(heading);
    column->addWidget(control);
    // Hands the heading out for callers that change its text later.
    if (titleLabel != nullptr) {
        *titleLabel = heading;
    }
    return box;
}

QComboBox* JmaShindoFilterSheet::intensityBox(const JsStr& texts) {
    auto* box = new QComboBox(this);
    // The item data is the bare code, which goes into the query; the visible text is its label
    // with the "and above" wording. A code without a label shows itself.
    for (const QStringView code : kJmaShindoCountCodes) {
        box->addItem(lookUpJmaTable(kJmaShindoCharLabels, code).value_or(code).toString() +
                         QLatin1Char(' ') + texts.fAndAbove(),
                     code.toString());
    }
    return box;
}

QPushButton* JmaShindoFilterSheet::pickRow(AreaList list) {
    static constexpr const char16_t* kRowNames[] = {u"pickEpicenters", u"pickPrefectures",
                                                    u"pickCities", u"pickStations"};
    auto* row = new QPushButton(this);
    row->setObjectName(QString::fromUtf16(kRowNames[int(list)]));
    row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:8px 12px;}"));
    connect(row, &QPushButton::clicked, this, [this, list] { pickArea(list); });
    m_pickRows.append(row);
    return row;
}

QList<JmaShindoPickItem> JmaShindoFilterSheet::cityItems() const {
    QList<JmaShindoPickItem> items;
    for (const JmaShindoArea& city : m_master.cities) {
        // With no prefecture chosen each city is offered. With "13" chosen, a city code starting
        // with 13 is kept and one starting with 27 is left out.
        if (m_q.prefectures.isEmpty() || m_q.prefectures.contains(prefectureOf(city.code))) {
            items.append({city.code, city.name});
        }
    }
    return items;
}

QList<JmaShindoPickItem> JmaShindoFilterSheet::stationItems() const {
    QList<JmaShindoPickItem> items;
    for (const JmaShindoArea& station : m_master.stations) {
        // A station belongs to a city when its code begins with the city's code: "01101" takes in
        // "0110142". An empty choice of cities lets each station through.
        const bool inCity =
            m_q.cities.isEmpty() ||
            std::any_of(m_q.cities.begin(), m_q.cities.end(),
                        [&](const QString& city) { return station.code.startsWith(city); });
        const bool inPrefecture =
            m_q.prefectures.isEmpty() || m_q.prefectures.contains(prefectureOf(station.code));
        // Both conditions must hold, so a chosen prefecture narrows the stations even when no city
        // is chosen.
        if (inCity && inPrefecture) {
            items.append({station.code, station.name});
        }
    }
    return items;
}

QString JmaShindoFilterSheet::dateText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}

QString JmaShindoFilterSheet::pickRowText(const QStringList& names, const JsStr& texts) {
    if (names.isEmpty()) {
        return texts.fNone();
    }
    // Up to three names are written out, joined by the Japanese comma; four or more give only
    // their number, so the button text stays short.
    if (names.size() > kMaxNamedEntries) {
        return texts.fPickCount() + QLatin1Char(' ') + QString::number(names.size());
    }
    return names.join(QChar(0x3001));
}

QPair<QDate, QDate> JmaShindoFilterSheet::pickerRange() const {
    const QDate last = m_master.lastDate(m_clock).date();
    const QDate first = m_master.firstDate().date();
    // If the first date lies after the last one, the range shrinks to the last day. This keeps it
    // in order, which std::clamp in pickDate requires.
    return {first > last ? last : first, last};
}

void JmaShindoFilterSheet::pickDate(bool start) {
    const auto [first, last] = pickerRange();
    // The query may hold a day outside the database's period, so the calendar opens at the nearest
    // day it can show.
    const QDate current = std::clamp((start ? m_q.from : m_q.to).date(), first, last);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("datePicker"));
    // The dialog is opened without blocking and removes itself after closing. The deletion waits
    // for the event loop, so the accepted handler can still read the calendar.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(current);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    const JsStr texts = JsStr::of(this);
    buttons->button(QDialogButtonBox::Ok)->setText(texts.ok());
    buttons->button(QDialogButtonBox::Cancel)->setText(texts.cancel());
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Double-clicking a day, or pressing Enter on it, accepts the dialog without the OK button.
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    connect(dialog, &QDialog::accepted, this,
            [this, start, calendar] { applyDay(start, calendar->selectedDate()); });
    dialog->open();
}

// Keeps the period in order by moving the other end when the new day passes it. With a period from
// 1 to 10 May, a start of 12 May gives 12 May 00:00 to 23:59, and a start of 5 May leaves the end
// at 10 May. Choosing an end before the start works the same way and gives that single day.
void JmaShindoFilterSheet::applyDay(bool start, const QDate& day) {
    const QDateTime dayStart(day, QTime(0, 0));
    const QDateTime dayEnd(day, kEndOfDay);
    if (start) {
        setQuery(m_q.copyWith({.from = dayStart, .to = m_q.to < dayStart ? dayEnd : m_q.to}));
    } else {
        setQuery(m_q.copyWith({.from = m_q.from > dayEnd ? dayStart : m_q.from, .to = dayEnd}));
    }
}

// Cities and stations are listed as narrowed by the query at the time of opening, so the choice of
// prefecture decides what can be picked further down.
void JmaShindoFilterSheet::pickArea(AreaList list) {
    const JsStr texts = JsStr::of(this);
    QList<JmaShindoPickItem> items;
    QString title;
    QStringList current;
    switch (list) {
        case AreaList::epicenters:
            for (const QString& name : m_master.epicenters) {
                // Epicentres have no separate code; the name serves as both code and label.
                items.append({name, name});
            }
            title = texts.fEpi();
            current = m_q.epicenters;
            break;
        case AreaList::prefectures:
            // Prefectures come from the fixed name table, not from the loaded master data.
            for (const auto& [code, name] : kJmaPrefNames) {
                items.append({code.toString(), name.toString()});
            }
            title = texts.fPref();
            current = m_q.prefectures;
            break;
        case AreaList::cities:
            items = cityItems();
            title = texts.fCity();
            current = m_q.cities;
            break;
        case AreaList::stations:
            items = stationItems();
            title = texts.fStation();
            current = m_q.stations;
            break;
    }
    auto* dialog = new JmaShindoMultiPickDialog(title, std::move(items), current, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, list, dialog] { applyArea(list, dialog->selected()); });
    dialog->open();
}

void JmaShindoFilterSheet::applyArea(AreaList list, const QStringList& codes) {
    switch (list) {
        case AreaList::epicenters:
            setQuery(m_q.copyWith({.epicenters = codes}));
            return;
        case AreaList::prefectures:
            // Cities and stations are dropped because their lists depend on the prefecture.
            // Otherwise a city of the former prefecture could stay in the query while its picker
            // no longer offers it.
            setQuery(m_q.copyWith(
                {.cities = QStringList{}, .prefectures = codes, .stations = QStringList{}}));
            return;
        case AreaList::cities:
            // Stations depend on the city, so they are dropped too, while the prefectures above
            // stay chosen.
            setQuery(m_q.copyWith({.cities = codes, .stations = QStringList{}}));
            return;
        case AreaList::stations:
            setQuery(m_q.copyWith({.stations = codes}));
            return;
    }
}

// Starts from a fresh query, so the areas, the order and the counting period fall back to their
// defaults along with the values set here. It only refreshes the form; the search button still has
// to be pressed.
void JmaShindoFilterSheet::reset() {
    const QDateTime last = m_master.lastDate(m_clock);
    JmaShindoQuery query;
    // Six days back plus the last day itself make a week: with 10 May as the last day the period
    // starts on 4 May. The start keeps the time of day of the last date.
    query.from = last.addDays(-kWeekDays);
    query.to = QDateTime(last.date(), kEndOfDay);
    query.minMag = 0.0;
    query.maxMag = kTopMagnitude;
    query.minDepth = 0;
    query.maxDepth = kAnyDepthKm;
    query.obsInt = QStringLiteral("1");
    query.maxInt = QStringLiteral("1");
    // Cleared before setQuery, whose refresh then shows the switch and the query together.
    m_count = false;
    setQuery(std::move(query));
}

// The handlers change the query through here, so that the stored state and the controls do not
// drift apart.
void JmaShindoFilterSheet::setQuery(JmaShindoQuery query) {
    m_q = std::move(query);
    present();
}

// Writes the whole state to the controls, whichever part has changed, so it may be called again at
// any time once they exist.
void JmaShindoFilterSheet::present() {
    const JsStr texts = JsStr::of(this);
    m_from->setText(texts.fFrom() + QStringLiteral("  ") + dateText(m_q.from));
    m_to->setText(texts.fTo() + QStringLiteral("  ") + dateText(m_q.to));
    selectData(m_maxInt, m_q.maxInt);
    m_magTitle->setText(texts.fMag() + QStringLiteral("  ") + QString::number(m_q.minMag, 'f', 1) +
                        QStringLiteral(" – ") + QString::number(m_q.maxMag, 'f', 1));
    m_magnitude->setValues(m_q.minMag, m_q.maxMag);
    m_depthTitle->setText(texts.fDepth() + QStringLiteral("  ") +
                          depthRangeText(m_q.minDepth, m_q.maxDepth));
    // The thumbs stand inside the scale whatever the query says; the query keeps its values.
    m_depth->setValues(
        double(std::clamp<qint64>(m_q.minDepth, 0, kDeepestShownKm)),
        double(m_q.maxDepth >= kAnyDepthKm ? kDeepestShownKm
                                           : std::clamp<qint64>(m_q.maxDepth, 0, kDeepestShownKm)));
    // Turns codes into names in the order of the choice; the lookup differs by kind of area, so it
    // comes in as a function.
    const auto names = [](const QStringList& codes, auto nameOf) {
        QStringList shown;
        for (const QString& code : codes) {
            shown.append(nameOf(code));
        }
        return shown;
    };
    // Epicentres are already stored by name and need no lookup.
    m_pickRows[int(AreaList::epicenters)]->setText(pickRowText(m_q.epicenters, texts));
    m_pickRows[int(AreaList::prefectures)]->setText(
        pickRowText(names(m_q.prefectures,
                          [](const QString& code) {
                              return lookUpJmaTable(kJmaPrefNames, code).value_or(code).toString();
                          }),
                    texts));
    m_pickRows[int(AreaList::cities)]->setText(pickRowText(
        names(m_q.cities, [this](const QString& code) { return areaName(m_master.cities, code); }),
        texts));
    m_pickRows[int(AreaList::stations)]->setText(pickRowText(
        names(m_q.stations,
              [this](const QString& code) { return areaName(m_master.stations, code); }),
        texts));
    selectData(m_obsInt, m_q.obsInt);
    // An observed intensity has a meaning only for a chosen area. Without one the box is greyed
    // out, but its value stays in the query and is there again when an area is picked.
    m_obsInt->setEnabled(m_q.hasArea());
    selectData(m_sort, int(m_q.sort));
    m_countSwitch->setChecked(m_count);
    // The counting period is of use only in counting mode; hiding the row does not change the
    // stored choice.
    m_compRow->setVisible(m_count);
    selectData(m_comp, int(m_q.comp));
}

}  // namespace varnek
