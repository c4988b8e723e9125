/*
 * Checks the allocator and the global error record. KoviNew and plain new must hand out zeroed
 * memory, and a request that cannot be served must raise an error carrying its size. The raise
 * functions store a number and a detail text in static XApex members and then throw the number;
 * ClearError resets the number and remembers the last one. That state is shared by the whole
 * process, so the check of its starting values runs in a child process.
 */
#include "Engine/core/XApex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(Allocation, ZeroSizeGivesDistinctWritableZeroedByte)
{
    auto* a = static_cast<unsigned char*>(KoviNew(0));
    auto* b = static_cast<unsigned char*>(KoviNew(0));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a[0], 0);
    // Writing shows that the byte behind a zero-size request belongs to the caller.
    a[0] = 7;
    KoviDelete(a);
    KoviDelete(b);
    KoviDelete(nullptr);
}

TEST(Allocation, BlocksAreZeroFilled)
{
    for (size_t size : {1u, 17u, 4096u, 100000u}) {
        auto* p = static_cast<unsigned char*>(KoviNew(size));
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
        KoviDelete(p);
    }
}

TEST(Errors, RaiseStoresNumberDetailAndThrows)
{
    std::string longName(2000, 'x');
    try {
        KoviRaiseText(kErrFileNotFound, longName.c_str());
        FAIL();
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrFileNotFound);
    }
    EXPECT_EQ(XApex::theirError, kErrFileNotFound);
    // The 2000 characters are cut to 1023, followed by the terminating zero.
    EXPECT_EQ(std::strlen(XApex::theirErrorParamString1), 1023u);
    XApex::ClearError();
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrFileNotFound);

    try {
        KoviRaiseNumber(kErrBadFrame, 4711);
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrBadFrame);
    }
    EXPECT_STREQ(XApex::theirErrorParamString1, "4711");
    XApex::ClearError();
}

namespace {

// Runs the check in a fresh copy of this test program, so no earlier test has touched the error state.
void InFreshProcess(bool (*check)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The check's result travels as the exit code; _Exit skips destructors and exit handlers.
    EXPECT_EXIT(std::_Exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST(Errors, DetailBuffersStartAsNull)
{
    InFreshProcess([] {
        return XApex::theirError == kErrNone && std::strcmp(XApex::theirErrorParamString1, "<<NULL>>") == 0 &&
               std::strcmp(XApex::theirErrorParamString2, "<<NULL>>") == 0;
    });
}

TEST(Errors, DetailTextIsCutInsideItsBuffer)
{
    std::string longName(2000, 'y');
    XApex::SetParamString2(longName.c_str());
    EXPECT_EQ(std::string(XApex::theirErrorParamString2), std::string(1023, 'y'));
    XApex::SetParamString2(nullptr);
    EXPECT_STREQ(XApex::theirErrorParamString2, "");
}

TEST(Allocation, FailureRaisesOutOfMemoryWithTheSize)
{
    // The sanitizer would stop the program on a request it cannot serve; let it answer null instead.
    const char* old = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(old ? old : "") + ":allocator_may_return_null=1";
    // Set before the child starts, because the sanitizer reads its options at program start and
    // the child inherits them.
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    InFreshProcess([] {
        size_t huge = SIZE_MAX - 64;
        try {
            KoviNew(huge);
        } catch (ErrorType e) {
            return e == kErrOutOfMemory && XApex::theirError == kErrOutOfMemory &&
                   std::to_string(huge) == XApex::theirErrorParamString1;
        }
        return false;
    });
    if (old)
        setenv("ASAN_OPTIONS", old, 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST(Allocation, NewOfOverAlignedObjectsIsZeroFilled)
{
    struct alignas(64) Wide {
        unsigned char bytes[200];
    };
    // A plain new Wide leaves the bytes uninitialised as far as the language goes, so the zeros
    // must come from the allocation. Several rounds give the allocator a chance to hand back the
    // block dirtied with 0xFF.
    for (int round = 0; round < 3; ++round) {
        Wide* w = new Wide;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
        for (unsigned char b : w->bytes) ASSERT_EQ(b, 0);
        std::memset(w->bytes, 0xFF, sizeof w->bytes); // dirty the block for the next round
        delete w;
    }
}
