#pragma once

#include <QObject>

#include <functional>
#include <utility>

#include "reactive/provider_scope.h"

namespace varnek {

class NativeCore;

// The native core as the scope's readers reach it: the process's by default, asked at each
// call, as the library opens at start-up after the scope is made (none while it is not open);
// a test gives a core of its own, or none.
class NativeCoreSource : public QObject {
public:
    explicit NativeCoreSource(std::function<NativeCore*()> lookup) : m_lookup(std::move(lookup)) {}

    NativeCore* core() const { return m_lookup(); }

private:
    std::function<NativeCore*()> m_lookup;
};

extern const Provider<NativeCoreSource> nativeCoreProvider;

}  // namespace varnek
