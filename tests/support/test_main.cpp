// GoogleTest's main for the test programs; each is itself the stand-in host FINALE.EXE.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
