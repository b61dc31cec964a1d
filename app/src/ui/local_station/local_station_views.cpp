/*
 * Turns an intensity into its class code and palette tone, and supplies the label and the copy
 * action that station views use. The tone is looked up by the class code, so both agree on where
 * one class ends and the next begins.
 */
#include "ui/local_station/local_station_views.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

#include <array>
#include <cmath>

#include "texts/localized_text.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"
#include "ui/cards/card_parts.h"
#include "ui/language/view_language.h"
#include "ui/widgets/short_message.h"

namespace varnek::local_station_views {

namespace {

constexpr LocalizedText kUrlCopied{u"网页链接已复制，可直接发送给手机或 iPad",
                                   u"Web link copied; you can send it to a phone or iPad",
                                   u"Web リンクをコピーしました。スマホや iPad に送れます",
                                   u"웹 링크가 복사되었습니다. 폰이나 iPad로 보낼 수 있습니다"};

struct ClassBound {
    double below;
    const char16_t* code;
};

// Upper bounds, exclusive; at or above the last bound the class is "7".
constexpr std::array<ClassBound, 10> kClassBounds{{{0.5, u"0"},
                                                   {1.5, u"1"},
                                                   {2.5, u"2"},
                                                   {3.5, u"3"},
                                                   {4.5, u"4"},
                                                   {5.0, u"5-"},
                                                   {5.5, u"5+"},
                                                   {6.0, u"6-"},
                                                   {6.5, u"6+"},
                                                   {HUGE_VAL, u"7"}}};

}  // namespace

// Takes the first bound above the value: 4.7 is not below 4.5 but is below 5.0, which gives "5-",
// while exactly 5.0 moves on to "5+". The bounds must therefore stay in rising order.
std::optional<QString> intensityClass(double intensity) {
    // NaN needs its own test because comparisons with it are false: it would pass through the
    // whole loop and come out as "7".
    if (std::isnan(intensity) || intensity < -0.5) {
        return std::nullopt;
    }
    for (const ClassBound& bound : kClassBounds) {
        if (intensity < bound.below) {
            return QString::fromUtf16(bound.code);
        }
    }
    // Reached by positive infinity, which is not below HUGE_VAL.
    return QStringLiteral("7");
}

const JmaColorTone* intensityTone(double intensity) {
    const std::optional<QString> code = intensityClass(intensity);
    return code ? jma_palette::jmaToneForCode(*code) : nullptr;
}

void copyLocalStationUrl(QWidget& view, const QString& url) {
    QGuiApplication::clipboard()->setText(url);
    if (view.isVisible()) {
        showShortMessage(*view.window(), kUrlCopied.in(viewLanguage(view)).toString());
    }
}

QLabel* plainLabel(QWidget* parent, const QColor& color, double pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // setFont() replaces the whole font, so it comes before styleLabel() is given size and weight.
    label->setFont(withAppFont(QFont()));
    card_parts::styleLabel(*label, color, pixelSize, bold);
    return label;
}

}  // namespace varnek::local_station_views
