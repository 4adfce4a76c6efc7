#include "cjmenu.h"

#include <allegro.h>

#include <cstring>

#include "globals.h"
#include "menu_button.h"
#include "menu_layout.h"

const char DEFAULT_HOST[] = "127.0.0.1";

namespace {

const int BUTTON_LEFT = CONNECT_BUTTON.x0;
const int BUTTON_RIGHT = CONNECT_BUTTON.x1;
const menu_button buttons[] = {
    {CONNECT_BUTTON.y0, CONNECT_BUTTON.y1, CHOICE_CONNECT},
    {BACK_BUTTON.y0, BACK_BUTTON.y1, CHOICE_BACK},
};

const int KEY_BACKSPACE_CODE = 8;
const int FIRST_TYPED = ' ';  // the address takes printable ASCII, the space included
const int LAST_TYPED = '~';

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
    } else if (code >= FIRST_TYPED && code <= LAST_TYPED && length < (size_t)IP_LENGTH) {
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
    textprintf_right_ex(bbuffer, font, ADDRESS_RIGHT, ADDRESS_TOP, makecol(255, 255, 255), -1, "%s", ip);
    draw_sprite(bbuffer, bcursor, mouse_x, mouse_y);
    blit(bbuffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}
