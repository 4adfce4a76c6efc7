// Starts Allegro without a display for the load tests, with the unit tests' stand-in assets.
// The map and its tile images are the real ones from the build folder, the tests' working
// directory.

#include <gtest/gtest.h>

#include <csignal>

#include "load_support.h"
#include "standin_assets.h"

namespace {

const int COLOUR_DEPTH = 32;

class allegro_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The scripted peers' sockets never raise SIGPIPE (MSG_NOSIGNAL), and neither do the
        // game's; ignoring it as well keeps a stray close from killing the whole run.
        signal(SIGPIPE, SIG_IGN);
        // Read now, so that a misspelt budget switch stops the run before any test.
        load::budget();
        start_headless_allegro(COLOUR_DEPTH);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new allegro_environment);
    return RUN_ALL_TESTS();
}
