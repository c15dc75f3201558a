// The contract suite's entry in the page: runs the tests, then tells the page how they went.
#include <gtest/gtest.h>

#include "platform/web/webImports.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    webGameEnded(status);
    return status;
}
