#include "ui/station_waveform/station_waveform_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace varnek {

StationWaveformWindow::StationWaveformWindow(Station station, QWidget* parent)
    : QWidget(parent), m_station(std::move(station)) {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title =
        new QLabel(QStringLiteral("%1  %2").arg(m_station.name, m_station.id.trimmed()), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &StationWaveformWindow::closeRequested);
    header->addWidget(close);
    layout->addLayout(header);
    auto* where = new QLabel(QStringLiteral("%1 · %2, %3")
                                 .arg(m_station.kind)
                                 .arg(m_station.lat, 0, 'f', 4)
                                 .arg(m_station.lon, 0, 'f', 4),
                             this);
    layout->addWidget(where);
    auto* note = new QLabel(QStringLiteral("此版本尚无实时波形视图。"), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note, 1);
}

QSize StationWaveformWindow::contentSizeFor(const QSize& screen) {
    return {std::clamp(screen.width() - 32, 320, 1180), std::clamp(screen.height() - 32, 360, 760)};
}

QSize StationWaveformWindow::sizeHint() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return contentSizeFor(screen ? screen->size() : QSize(1280, 800));
}

}  // namespace varnek
