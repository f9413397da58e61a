#include <gtest/gtest.h>
TEST(GdensmapPlaceholder, Builds) { SUCCEED(); }
