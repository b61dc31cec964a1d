/*
 * Supplies fixed moment-tensor solutions and a service that serves them without network or files.
 * One solution is filled in completely, and the other two leave out fields to show how views cope
 * with gaps. The service hands out all three as its list and answers image requests with the bytes
 * it was constructed with, or with an exception when there are none. Nothing changes after
 * construction, so repeated calls give the same answer.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include "products/moment_tensor_solution.h"
#include "services/products/moment_tensors/moment_tensor_service.h"

namespace varnek::gallery {

// The 2019-06-18 M6.4 off Yamagata quick CMT of the Global CMT Project (C201906181322A): the
// NDK values with the moment in N·m (10^25 dyn·cm = 10^18 N·m).
inline MomentTensorSolution yamagataSolution() {
    MomentTensorSolution s;
    s.mtId = 201906181322;
    s.eventUnid = QStringLiteral("C201906181322A");
    s.eventTime = QDateTime::fromString(QStringLiteral("2019-06-18T13:22:19Z"), Qt::ISODate);
    // Reads the event time back through its optional, so that has to be set first. The centroid
    // comes out at 13:22:25.4.
    s.centroidTime = s.eventTime->addMSecs(6'400);
    s.region = QStringLiteral("NEAR WEST COAST OF HONSHU");
    s.catalog = QStringLiteral("GCMT");
    s.preferred = true;
    s.eventLatitude = 38.65;
    s.eventLongitude = 139.47;
    s.eventDepth = 12.0;
    s.eventMagnitude = 6.4;
    s.eventMagnitudeType = QStringLiteral("Ms");
    s.mtLatitude = 38.72;
    s.mtLongitude = 139.42;
    s.mtDepth = 14.0;
    s.mw = 6.5;
    // Moment, tensor elements and axis values agree and should be changed together. Half the
    // difference of the T and P values, (6.530 + 6.819) / 2, gives 6.675, and 6.675 × 10^18 N·m
    // corresponds to Mw 6.5.
    s.m0 = 6.675;
    s.m0Exponent = 18;
    s.axisExponent = 18;
    s.strike1 = 26;
    s.dip1 = 25;
    s.rake1 = 85;
    s.strike2 = 211;
    s.dip2 = 65;
    s.rake2 = 92;
    s.mrr = 4.980;
    s.mtt = -0.966;
    s.mpp = -4.010;
    s.mrt = -2.280;
    s.mrp = -3.610;
    s.mtp = -2.340;
    // Follows from the axis values: 0.293 / 6.819 is 0.043, and twice that is the 8.6 % CLVD,
    // which leaves 91.4 %.
    s.percentDc = 91.4;
    s.percentClvd = 8.6;
    s.percentIso = 0;
    s.tValue = 6.530;
    s.tPlunge = 70;
    s.tAzimuth = 126;
    s.nValue = 0.293;
    s.nPlunge = 2;
    s.nAzimuth = 30;
    s.pValue = -6.819;
    s.pPlunge = 20;
    s.pAzimuth = 299;
    s.fullCount = 860;
    return s;
}

// A strike-slip solution without a catalogue mark and an oblique one without magnitude.
inline QList<MomentTensorSolution> sampleSolutions() {
    MomentTensorSolution strikeSlip;
    strikeSlip.mtId = 201906010001;
    strikeSlip.region = QStringLiteral("NORTHERN PERU");
    strikeSlip.eventTime =
        QDateTime::fromString(QStringLiteral("2019-05-26T07:41:15Z"), Qt::ISODate);
    strikeSlip.mw = 5.25;
    strikeSlip.strike1 = 4;
    strikeSlip.dip1 = 80;
    strikeSlip.rake1 = 178;
    strikeSlip.pPlunge = 8;
    strikeSlip.tPlunge = 12;
    // Has neither event time, magnitude nor fault angles, so a view has to do without them.
    MomentTensorSolution unknown;
    unknown.mtId = 201906010002;
    unknown.region = QStringLiteral("SOUTH OF FIJI ISLANDS");
    unknown.catalog = QStringLiteral("EMSC");
    return {yamagataSolution(), strikeSlip, unknown};
}

// Answers at once: the list with the samples, the official image with png (none: a failure).
class SampleMomentTensors final : public MomentTensorService {
public:
    explicit SampleMomentTensors(QByteArray png = {}) : m_png(std::move(png)) {}

    QCoro::Task<QList<MomentTensorSolution>> fetch(bool) override { co_return sampleSolutions(); }
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64) override {
        if (m_png.isEmpty()) {
            // Thrown inside the coroutine, so it reaches the caller when the task is awaited and
            // not at the call itself.
            throw std::runtime_error("no image");
        }
        co_return m_png;
    }
    void dispose() override {}

private:
    QByteArray m_png;
};

}  // namespace varnek::gallery
