#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

namespace varnek {

class Pressable;

// A row of joined segments of which exactly one is selected, shown by its fill alone (no check
// mark). Like ChoiceChip it does not select itself: picking reports the segment, and the page
// sets the selection from its state.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    // The segment as a focusable button, for a page that names it or puts it in its Tab order.
    Pressable* segment(int index) const { return m_segments.at(std::size_t(index)); }

Q_SIGNALS:
    void picked(int index);

private:
    std::vector<Pressable*> m_segments;
    int m_selected = 0;
};

}  // namespace varnek
