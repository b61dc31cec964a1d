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

    // A holder that only borrows an object that lives for the process.
    static std::unique_ptr<Instance> borrowing(T& object) {
        return std::make_unique<Instance>(std::shared_ptr<T>(std::shared_ptr<T>{}, &object));
    }

    T& get() const { return *m_object; }

private:
    std::shared_ptr<T> m_object;
};

}  // namespace varnek
