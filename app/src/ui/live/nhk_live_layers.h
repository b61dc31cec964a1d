#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "texts/localized_text.h"
#include "ui/widgets/pressable.h"

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace varnek {

// A white icon of the icon font on the shade of the live page's bars, at the given icon size.
class LiveBarButton : public Pressable {
    Q_OBJECT
public:
    LiveBarButton(QString icon, int iconSize, QWidget* parent = nullptr);

    const QString& icon() const { return m_icon; }
    void setIcon(const QString& icon, const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_iconSize;
};

// Black at 87 % over the whole page with what failed and a retry button.
class LiveFailureOverlay : public QWidget {
    Q_OBJECT
public:
    LiveFailureOverlay(TextLanguage language, QWidget* parent = nullptr);

    void setDetail(const std::optional<QString>& detail);
    QString detail() const;
    QPushButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retry();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_detail;
    QPushButton* m_retry;
};

// A bar of the live page, shaded from 65 % black at its outer edge to clear. It fades in and
// out; while hidden its buttons take no taps.
class LiveBar : public QWidget {
    Q_OBJECT
public:
    enum class Edge { top, bottom };
    static constexpr int kFadeMs = 200;

    LiveBar(Edge edge, QWidget* parent = nullptr);

    void setShown(bool shown);
    bool shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge m_edge;
    bool m_shown = true;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation* m_fade;
};

}  // namespace varnek
