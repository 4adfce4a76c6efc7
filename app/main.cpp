// Program entry: library start-up, the assets, and the screen flow of menus and matches.

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "globals.h"
#include "loop.h"
#include "startup.h"

namespace {

void logic_timer() { logic.fetch_add(1); }
END_OF_FUNCTION(logic_timer)

void network_timer() { network.store(1); }
END_OF_FUNCTION(network_timer)

const int LOGIC_RATE = 100;   // updates per second
const int NETWORK_RATE = 10;  // aim packets per second at most
const int FALLBACK_DEPTH = 16;

// Stops the program with a message on stderr. allegro_message alone would do on Windows, but
// on X11 it may open a dialog that waits for someone to close it.
[[noreturn]] void fail(const char* what, const char* cause)
{
    fprintf(stderr, "voskar: %s: %s\n", what, cause);
    exit(EXIT_FAILURE);
}

void init()
{
    srand((unsigned)time(nullptr));
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) fail("cannot start Allegro", allegro_error);
    install_timer();
    LOCK_FUNCTION(logic_timer);
    LOCK_FUNCTION(network_timer);
    install_int_ex(logic_timer, BPS_TO_TIMER(LOGIC_RATE));
    install_int_ex(network_timer, BPS_TO_TIMER(NETWORK_RATE));
    install_keyboard();
    install_mouse();
    // Without a sound driver the game is silent, which is all it needs to go on.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : FALLBACK_DEPTH);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        fail("cannot open the 640 x 480 window", allegro_error);
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_window_title("Voskar");
}

void main_menu()
{
    mmenu.init();
    do {
        run_pass([] { mmenu.update(); }, [] { mmenu.draw(); });
    } while (mmenu.get_choice() == CHOICE_NONE);
}

void join_menu()
{
    jmenu.init();
    while (jmenu.get_choice() == CHOICE_NONE) run_pass([] { jmenu.update(); }, [] { jmenu.draw(); });
}

void match()
{
    game.init();
    while (game.run()) run_pass([] { game.update(); }, [] { game.draw(); });
    game.quit();
}

}  // namespace

int main()
{
    init();
    const char* missing = load_data();
    if (missing) fail("cannot load", missing);
    for (;;) {
        main_menu();
        int choice = mmenu.get_choice();
        if (choice == CHOICE_QUIT) break;
        if (choice == CHOICE_JOIN) join_menu();
        if (choice == CHOICE_HOST || jmenu.get_choice() == CHOICE_CONNECT) match();
    }
    unload_data();
    return 0;
}
END_OF_MAIN()
