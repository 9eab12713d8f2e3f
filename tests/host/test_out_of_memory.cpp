// Published functions that run out of memory give their ordinary failure results. In this test
// program an allocation above a size fails while a test asks for it, as one does under an
// address-space limit; Lua's own allocator is not touched.
#include "HostFixture.h"

#include "core/CUnit.h"
#include "online/ZipStream.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> allocationLimit{0}; // 0: no limit

void* Allocate(size_t size) {
    size_t limit = allocationLimit.load(std::memory_order_relaxed);
    if (limit == 0 || size <= limit)
        if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

constexpr size_t kLimit = 1 << 20;

class OutOfMemory : public HostFixture {};

// The results of a call as text: each string quoted, each table by its length.
const char* kShow = R"(
function show(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'string' then v = "'" .. v .. "'" end
    if type(v) == 'table' then v = 'table of ' .. #v end
    parts[i] = tostring(v)
  end
  return table.concat(parts, ',')
end
)";

TEST_F(OutOfMemory, PublishedFunctionsGiveTheirFailureResultsAndLogTheError) {
    Start(kShow);
    std::string zipped;
    ASSERT_TRUE(ZCompress(std::string(16 * kLimit, 'x'), zipped)); // a small text, unpacked large
    lua_State* L = host.ScriptEngine->L;
    std::string bomb = EncodeText6(zipped);
    lua_pushlstring(L, bomb.data(), bomb.size());
    lua_setglobal(L, "bomb");
    Eval("big = string.rep('a', " + std::to_string(4 * kLimit) + ")");

    struct Case {
        const char* call;
        const char* results;
        const char* logged;
    } cases[] = {
        {"GetMD5(big)", "''", "LuaCallBack GetMD5 failed: std::bad_alloc"},
        {"CryptStr(big, 'one', 'two')", "''", "LuaCallBack CryptStr failed: std::bad_alloc"},
        {"CryptPOST(big)", "''", "LuaCallBack CryptPOST failed: std::bad_alloc"},
        {"UTF8ToCodes(big)", "table of 0", "LuaCallBack UTF8ToCodes failed: std::bad_alloc"},
        {"DepostNZip(bomb)", "''", "mydezip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        allocationLimit = kLimit;
        std::string results = Eval(std::string("return show(") + c.call + ")");
        allocationLimit = 0;
        EXPECT_EQ(results, c.results);
        EXPECT_THAT(log.Lines(), ::testing::Contains(std::string(".ERROR !!! ") + c.logged));
    }
    // The same calls with memory enough.
    EXPECT_EQ(Eval("return #GetMD5(big), #DepostNZip(bomb)"), "32," + std::to_string(16 * kLimit));
}

} // namespace
