#pragma once

#include <QObject>

#include <memory>
#include <utility>

namespace varnek {

// What a plain provider holds: one object, made on first read and kept for the
// scope's life, never replaced.
template <class T>
class Instance : public QObject {
public:
    explicit Instance(std::shared_ptr<T> object) : m_object(std::move(object)) {}

    T& get() const { return *m_object; }

private:
    std::shared_ptr<T> m_object;
};

}  // namespace varnek
