#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnek {

// A set of short byte keys, such as the codes of a telegram's stations. A
// large telegram meets it thousands of times while its tree crowds the cache:
// the keys lie end to end in one buffer and the table holds only a hash and an
// offset per slot, so a lookup reads two flat arrays instead of following a
// chain of nodes, and the set costs two allocations however many keys it holds.
class DistinctKeyBytes {
public:
    bool contains(std::string_view key) const { return m_slots[slotOf(key, hashOf(key))] != kEmpty; }

    // False when the key was there already.
    bool add(std::string_view key) {
        const std::uint32_t hash = hashOf(key);
        std::uint64_t& slot = m_slots[slotOf(key, hash)];
        if (slot != kEmpty) {
            return false;
        }
        slot = std::uint64_t{hash} << 32 | (m_bytes.size() + 1);
        const auto length = static_cast<std::uint32_t>(key.size());
        m_bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_bytes.append(key);
        if (++m_count * 2 > m_slots.size()) {
            grow();
        }
        return true;
    }

private:
    // A slot holds the key's hash above the key's offset + 1; 0 is empty.
    static constexpr std::uint64_t kEmpty = 0;

    // The table's index takes the low bits: a multiply by 2^64 / phi first
    // spreads the hash's bits over them, so similar codes do not crowd one run
    // of slots.
    static std::uint32_t hashOf(std::string_view key) {
        return static_cast<std::uint32_t>(
            (std::hash<std::string_view>{}(key) * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // Each key is stored as its length, then its bytes.
    std::string_view keyIn(std::uint64_t slot) const {
        const char* const at = m_bytes.data() + (slot & 0xffffffffu) - 1;
        std::uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        return {at + sizeof length, length};
    }

    // The slot that holds the key, else the empty slot where it belongs.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = m_slots[at];
            if (slot == kEmpty || (slot >> 32 == hash && keyIn(slot) == key)) {
                return at;
            }
        }
    }

    void grow() {
        std::vector<std::uint64_t> old(m_slots.size() * 2, kEmpty);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == kEmpty) {
                continue;
            }
            std::size_t at = (slot >> 32) & mask;
            while (m_slots[at] != kEmpty) {
                at = (at + 1) & mask;
            }
            m_slots[at] = slot;
        }
    }

    std::string m_bytes;
    std::vector<std::uint64_t> m_slots = std::vector<std::uint64_t>(16, kEmpty);
    std::size_t m_count = 0;
};

}  // namespace varnek
