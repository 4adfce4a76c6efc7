#ifndef VOSKAR_MENU_LAYOUT_H
#define VOSKAR_MENU_LAYOUT_H

// Where the buttons and the typed address stand on the two 640 x 480 menu pictures: the menus
// test the pointer against these rectangles, and the asset tool draws the buttons inside them.

// A click rectangle, all four bounds inclusive.
struct menu_rect {
    int x0, y0, x1, y1;
};

// The main menu's buttons, one above the other in the same columns.
constexpr menu_rect HOST_BUTTON = {256, 170, 387, 189};
constexpr menu_rect JOIN_BUTTON = {256, 200, 387, 219};
constexpr menu_rect QUIT_BUTTON = {256, 290, 387, 309};

// The join menu's buttons, in the same columns as each other.
constexpr menu_rect CONNECT_BUTTON = {254, 236, 385, 255};
constexpr menu_rect BACK_BUTTON = {254, 266, 385, 285};

// The typed address: right-aligned at this column, its top at this row.
const int ADDRESS_RIGHT = 382;
const int ADDRESS_TOP = 213;

static_assert(JOIN_BUTTON.x0 == HOST_BUTTON.x0 && QUIT_BUTTON.x0 == HOST_BUTTON.x0 &&
                  JOIN_BUTTON.x1 == HOST_BUTTON.x1 && QUIT_BUTTON.x1 == HOST_BUTTON.x1,
              "the main menu's buttons share their columns");
static_assert(BACK_BUTTON.x0 == CONNECT_BUTTON.x0 && BACK_BUTTON.x1 == CONNECT_BUTTON.x1,
              "the join menu's buttons share their columns");

#endif
