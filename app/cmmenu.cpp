/*
 * Main menu screen. init arms held, so a button still down from the previous screen makes no
 * choice. update turns a fresh left click on one of the three buttons into host, join or quit, and
 * draw shows the picture with the pointer.
 */
#include "cmmenu.h"

#include <allegro.h>

#include "globals.h"
#include "menu_button.h"
#include "menu_layout.h"

namespace {

const int BUTTON_LEFT = HOST_BUTTON.x0;
const int BUTTON_RIGHT = HOST_BUTTON.x1;
const menu_button buttons[] = {
    {HOST_BUTTON.y0, HOST_BUTTON.y1, CHOICE_HOST},
    {JOIN_BUTTON.y0, JOIN_BUTTON.y1, CHOICE_JOIN},
    {QUIT_BUTTON.y0, QUIT_BUTTON.y1, CHOICE_QUIT},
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
