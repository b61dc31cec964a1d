#pragma once

#include <QWidget>

#include <functional>

#include "config/settings.h"
#include "models/lat_lng.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace varnek {

class ProviderScope;
class SwitchRow;
class TitledRow;
class TtsService;
class WizardField;
class WizardMapBox;
struct WizardStrings;

// The four-step first-run setup laid over the whole window: 0 location, 1 voice, 2 alerts,
// 3 data sources and map items. It edits a draft copy of the settings it is given; nothing
// reaches the program until Finish hands over the draft or Skip the given settings, both with
// setup marked as done.
class SetupWizard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 760;
    static constexpr int kLastStep = 3;

    // tts: the home screen's speech service, whose voices the voice step lists and which
    // speaks the test sentence.
    SetupWizard(ProviderScope& scope, Settings settings,
                std::function<void(const Settings&)> onFinish, TtsService& tts,
                QWidget* parent = nullptr);
    ~SetupWizard() override;

    // The home screen's current settings, which Skip hands back; the draft stays as it is.
    void setInput(const Settings& settings) { m_input = settings; }

    const Settings& draft() const { return m_draft; }
    int step() const { return m_step; }

    // The map's pick callback: the point's coordinates with four decimals and the nearest
    // city's name, or the name there was when no city is near or no catalogue is loaded.
    void pick(LatLng point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const WizardStrings& strings() const;
    bool compact() const;
    void updateDraft(Settings next);
    void goToStep(int step);
    void testVoice();
    void finish();
    void skip();
    void redraw();
    void placeFrame();
    void refreshCoordinateNotes();
    void orderTabs();
    void announceStep();

    QWidget* locationPage();
    QWidget* voicePage();
    QWidget* soundPage();
    QWidget* sourcesPage();
    SwitchRow* switchRow(const QString& title, bool Settings::*field, QWidget* parent);
    TitledRow* shindoRow(const QString& title, double Settings::*field, QWidget* parent);
    QWidget* footer();

    ProviderScope& m_scope;
    Settings m_input;
    Settings m_draft;
    std::function<void(const Settings&)> m_onFinish;
    TtsService& m_tts;
    int m_step = 0;
    int m_drawnStep = -1;
    bool m_drawnCompact = false;

    QWidget* m_frame;
    QVBoxLayout* m_frameColumn;
    QScrollArea* m_scroll;
    QWidget* m_header = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_stepLabel = nullptr;
    QPushButton* m_primary = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_back = nullptr;
    // Kept across redraws: what is typed and the map's camera stay.
    WizardField* m_name;
    WizardField* m_lat;
    WizardField* m_lon;
    WizardMapBox* m_mapBox;
};

}  // namespace varnek
