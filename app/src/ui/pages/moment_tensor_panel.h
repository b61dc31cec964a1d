#pragma once

#include <QString>
#include <QWidget>

#include "texts/localized_text.h"

namespace varnek {

class MomentTensorService;

// The sidebar list of moment-tensor solutions over the home screen's moment-tensor service;
// until the solutions are fetched it says that there is nothing to list.
class MomentTensorPanel : public QWidget {
    Q_OBJECT
public:
    MomentTensorPanel(MomentTensorService& service, double width, QWidget* parent = nullptr);

    MomentTensorService& service() const { return m_service; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MomentTensorService& m_service;
};

namespace moment_tensor_panel {

QString title(TextLanguage language);

}  // namespace moment_tensor_panel
}  // namespace varnek
