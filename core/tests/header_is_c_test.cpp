/*
 * Calls the C function through C linkage; 1 means a positive travel time.
 */
#include <gtest/gtest.h>

extern "C" int varnek_header_is_c(void);

TEST(CHeader, CompilesAndLinksAsC) {
    EXPECT_EQ(varnek_header_is_c(), 1);
}
