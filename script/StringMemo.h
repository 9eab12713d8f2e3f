// Values looked up by the text of a script string, found again by the string's identity. Lua
// 5.1 keeps one object per distinct text, so while a remembered string is held (here, in a
// table of the state's registry), a string whose bytes lie at its address has its text: a
// lookup of a moment ago costs a compare, not a hash of the text.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class TStringMemo {
public:
    // Holds at most `Slots` strings (a power of two); a string takes the slot of one before.
    TStringMemo(lua_State* L, size_t Slots);
    TStringMemo(const TStringMemo&) = delete;
    TStringMemo& operator=(const TStringMemo&) = delete;

    lua_State* State() const { return L_; }

    // The value remembered for the string whose bytes are at `Text` (as lua_tolstring gave
    // them) with the same stamp; null when there is none.
    const int32_t* Find(const char* Text, uint64_t Stamp) const {
        const TEntry& e = entries_[SlotOf(Text)];
        return e.Text == Text && e.Stamp == Stamp ? &e.Value : nullptr;
    }
    // Remembers the value for the string at the stack index `Index`, whose bytes are at
    // `Text`, and holds that string.
    void Store(int Index, const char* Text, int32_t Value, uint64_t Stamp);

private:
    struct TEntry {
        const char* Text = nullptr;
        uint64_t Stamp = 0;
        int32_t Value = 0;
    };
    size_t SlotOf(const char* Text) const {
        return (reinterpret_cast<uintptr_t>(Text) >> 4) & mask_;
    }

    lua_State* L_;
    int table_; // the registry's reference to the table of held strings
    size_t mask_;
    std::vector<TEntry> entries_;
};
