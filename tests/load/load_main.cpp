// Starts Allegro without a display for the load tests, with stand-in asset bitmaps of the game's
// sizes (each one colour) and two silent samples, as the unit tests have them. The map and its
// tile images are the real ones from the build folder, the tests' working directory.

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "globals.h"

namespace {

const int COLOUR_DEPTH = 32;

BITMAP* make(int w, int h, int r, int g, int b)
{
    BITMAP* bmp = create_bitmap(w, h);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

class allegro_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The scripted peers' sockets never raise SIGPIPE (MSG_NOSIGNAL), and neither do the
        // game's; ignoring it as well keeps a stray close from killing the whole run.
        signal(SIGPIPE, SIG_IGN);
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(COLOUR_DEPTH);
        screen = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
        bbuffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
        bmmenu = make(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 64);
        bjmenu = make(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 64, 0);
        bcursor = make(4, 4, 255, 255, 0);
        bhead = make(5, 6, 255, 0, 0);
        bbody = make(8, 10, 0, 255, 0);
        barms = make(12, 6, 0, 0, 255);
        const int legs_width[4] = {14, 15, 20, 17};
        for (int i = 0; i < 4; ++i) blegs[i] = make(legs_width[i], 12, 0, 200, 200 - i);
        bcrosshair = make(5, 5, 255, 255, 255);
        bshotgun = make(22, 6, 128, 128, 128);
        bbullet = make(3, 1, 250, 250, 0);
        bparticle[0] = make(1, 1, 100, 80, 60);
        bparticle[1] = make(2, 2, 100, 80, 61);
        bflesh = make(5, 5, 180, 20, 20);
        bblood[0] = make(2, 2, 200, 0, 0);
        bblood[1] = make(2, 2, 201, 0, 0);
        sblood = create_sample(16, 0, 22050, 64);
        sshotgun = create_sample(16, 0, 22050, 64);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new allegro_environment);
    return RUN_ALL_TESTS();
}
