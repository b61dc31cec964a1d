#pragma once

#include <memory>

#include "native/native_core.h"
#include "seismology/jma_travel_table.h"
#include "seismology/travel_time.h"

namespace varnek::testing {

// The process as it starts: no native core and no JMA2001 table. What a test
// loads is dropped again at its end, and what was there before comes back.
class BareTravelState {
public:
    BareTravelState()
        : m_core(NativeCore::replaceInstance(nullptr)),
          m_table(travel_time::replaceJma2001Table(nullptr)) {}
    ~BareTravelState() {
        NativeCore::replaceInstance(std::move(m_core));
        travel_time::replaceJma2001Table(std::move(m_table));
    }
    BareTravelState(const BareTravelState&) = delete;
    BareTravelState& operator=(const BareTravelState&) = delete;

private:
    std::unique_ptr<NativeCore> m_core;
    std::shared_ptr<const JmaTravelTable> m_table;
};

}  // namespace varnek::testing
