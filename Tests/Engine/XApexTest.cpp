/*
 * Checks the allocation pair KoviNew and KoviDelete and the raising of errors. A raise stores its
 * number and detail text in static members of XApex and then throws the number as an ErrorType.
 * The stored number stays until ClearError moves it to lastClearedError, so each raise here is
 * followed by a clear to keep it from later tests.
 */
#include "Engine/XApex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Allocation, ZeroSizeGivesDistinctWritableZeroedByte)
{
    auto* a = static_cast<unsigned char*>(KoviNew(0));
    auto* b = static_cast<unsigned char*>(KoviNew(0));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a[0], 0);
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
    // The 2000 characters are cut to 1023 plus the terminator.
    EXPECT_EQ(std::strlen(XApex::theirErrorParamString1), 1023u);
    XApex::ClearError();
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrFileNotFound);

    try {
        KoviRaiseNumber(kErrBadFrame, 4711);
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrBadFrame);
    }
    // A numeric detail is stored as decimal text in the same place as a text one.
    EXPECT_STREQ(XApex::theirErrorParamString1, "4711");
    XApex::ClearError();
}
