#include "cjmenu.h"

#include <allegro.h>

#include <cstring>

#include "globals.h"
#include "menu_button.h"

const char DEFAULT_HOST[] = "127.0.0.1";

namespace {

const int BUTTON_LEFT = 254;
const int BUTTON_RIGHT = 385;
const menu_button buttons[] = {
    {236, 255, CHOICE_CONNECT},
    {266, 285, CHOICE_BACK},
};

const int KEY_BACKSPACE_CODE = 8;
const int FIRST_PRINTABLE = 32;
const int LAST_PRINTABLE = 126;

// Where the address is written: its right edge and its top.
const int IP_RIGHT = 382;
const int IP_TOP = 213;

}  // namespace

void cjmenu::init()
{
    choice = CHOICE_NONE;
    strcpy(ip, DEFAULT_HOST);
    held = true;
    clear_keybuf();
}

void cjmenu::edit(int code)
{
    size_t length = strlen(ip);
    if (code == KEY_BACKSPACE_CODE) {
        if (length > 0) ip[length - 1] = '\0';
    } else if (code >= FIRST_PRINTABLE && code <= LAST_PRINTABLE && length < (size_t)IP_LENGTH) {
        ip[length] = (char)code;
        ip[length + 1] = '\0';
    }
}

void cjmenu::update()
{
    // At most one key per update; faster typing waits in the library's buffer. Only the
    // character code counts: keys without one (arrows and the like) give 0 and are dropped.
    if (keypressed()) edit(readkey() & 0xff);
    choice = menu_press(held, choice, BUTTON_LEFT, BUTTON_RIGHT, buttons);
}

void cjmenu::draw()
{
    blit(bjmenu, bbuffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    textprintf_right_ex(bbuffer, font, IP_RIGHT, IP_TOP, makecol(255, 255, 255), -1, "%s", ip);
    draw_sprite(bbuffer, bcursor, mouse_x, mouse_y);
    blit(bbuffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}
