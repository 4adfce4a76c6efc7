// Starts Allegro without a display for every test, with stand-in assets (see standin_assets.h).

#include <gtest/gtest.h>

#include "standin_assets.h"

namespace {

const int TEST_COLOUR_DEPTH = 32;

class allegro_environment : public ::testing::Environment {
public:
    void SetUp() override { start_headless_allegro(TEST_COLOUR_DEPTH); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new allegro_environment);
    return RUN_ALL_TESTS();
}
