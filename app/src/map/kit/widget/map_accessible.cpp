#include "map/kit/widget/map_accessible.h"

#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_widget.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <vector>

namespace varnek {
namespace {

// One label of a layer: text only, no object of its own.
class LayerLabelAccessible final : public QAccessibleInterface {
public:
    LayerLabelAccessible(QAccessibleInterface* parent, QString text)
        : m_parent(parent), m_text(std::move(text)) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_parent->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    QAccessibleInterface* m_parent;
    QString m_text;
};

class MapAccessible final : public QAccessibleWidget {
public:
    explicit MapAccessible(MapWidget* map) : QAccessibleWidget(map, QAccessible::Graphic) {}
    ~MapAccessible() override { release(); }

    int childCount() const override {
        refresh();
        return static_cast<int>(m_children.size());
    }
    QAccessibleInterface* child(int index) const override {
        refresh();
        return index >= 0 && index < static_cast<int>(m_children.size())
                   ? QAccessible::accessibleInterface(m_children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        refresh();
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (QAccessible::accessibleInterface(m_children[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    // Children follow the layers' labels as they are now.
    void refresh() const {
        const QStringList labels = static_cast<MapWidget*>(widget())->scene().accessibleLabels();
        if (labels == m_labels) {
            return;
        }
        release();
        m_labels = labels;
        auto* self = const_cast<MapAccessible*>(this);
        for (const QString& label : labels) {
            m_children.push_back(
                QAccessible::registerAccessibleInterface(new LayerLabelAccessible(self, label)));
        }
    }
    void release() const {
        for (QAccessible::Id id : m_children) {
            QAccessible::deleteAccessibleInterface(id);
        }
        m_children.clear();
        m_labels.clear();
    }

    mutable QStringList m_labels;
    mutable std::vector<QAccessible::Id> m_children;
};

QAccessibleInterface* mapAccessibleFactory(const QString&, QObject* object) {
    auto* map = qobject_cast<MapWidget*>(object);
    return map ? new MapAccessible(map) : nullptr;
}

}  // namespace

void installMapAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(mapAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace varnek
