#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

#include "products/ty_str.h"
#include "products/typhoon.h"
#include "ui/detail/request_counter.h"

class QComboBox;
class QVBoxLayout;

namespace varnek {

class Clock;
class TyphoonService;

// The typhoons of a chosen year, the last of the year's list first; a tap hands one back to the
// page. Only the latest of several loads in flight (quick year changes, retries) is shown.
class TyphoonHistorySheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.75;
    static constexpr int kYears = 31;

    // currentYear: the local clock's year, the newest of the years offered and the first shown;
    // clock: the page's, which turns the spinner.
    TyphoonHistorySheet(TyphoonService& service, Clock& clock, int currentYear,
                        QWidget* parent = nullptr);

    enum class Form { loading, failure, empty, list };
    Form form() const;
    int year() const { return m_year; }
    // Picking the year already shown does nothing; another one loads.
    void pickYear(int year);

    // "No. 21 · JEBI · 08-28 08:00 → 09-07 14:00": the number or else the id, the English name
    // when there is one, and the span when the start is known.
    static QString subtitle(const TyStr& tr, const TyphoonBrief& brief);

Q_SIGNALS:
    void picked(const varnek::TyphoonBrief& brief);

private:
    void load();
    QCoro::Task<void> fetch();
    void showBody();

    TyphoonService& m_service;
    Clock& m_clock;
    int m_year;
    std::optional<QList<TyphoonBrief>> m_items;
    bool m_loading = true;
    bool m_failed = false;
    RequestCounter m_requests{this};
    QComboBox* m_years = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

}  // namespace varnek
