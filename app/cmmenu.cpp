#include "cmmenu.h"

#include <allegro.h>

#include "globals.h"
#include "menu_button.h"

namespace {

const int BUTTON_LEFT = 256;
const int BUTTON_RIGHT = 387;
const menu_button buttons[] = {
    {170, 189, CHOICE_HOST},
    {200, 219, CHOICE_JOIN},
    {290, 309, CHOICE_QUIT},
};

}  // namespace

void cmmenu::init()
{
    held = true;
    choice = CHOICE_NONE;
}

void cmmenu::update() { choice = menu_press(held, choice, BUTTON_LEFT, BUTTON_RIGHT, buttons); }

void cmmenu::draw()
{
    blit(bmmenu, bbuffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    draw_sprite(bbuffer, bcursor, mouse_x, mouse_y);
    blit(bbuffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}
