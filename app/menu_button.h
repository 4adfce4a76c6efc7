#ifndef VOSKAR_MENU_BUTTON_H
#define VOSKAR_MENU_BUTTON_H

#include <allegro.h>

// A button of a menu picture: the rows it covers (bounds inclusive) and the choice it makes.
struct menu_button {
    int top;
    int bottom;
    int choice;
};

// The press rule both menus share: a press acts once, on the first update that sees the left
// button down after one that saw it up, and only then is the pointer tested against the
// buttons, which all span the columns left..right. Returns the choice of the button hit, or
// `current` when the press hit none or no press began. held is the menu's own flag.
template <int N>
int menu_press(bool& held, int current, int left, int right, const menu_button (&buttons)[N])
{
    if (!(mouse_b & 1)) {
        held = false;
        return current;
    }
    if (held) return current;
    held = true;
    if (mouse_x < left || mouse_x > right) return current;
    for (const menu_button& b : buttons)
        if (mouse_y >= b.top && mouse_y <= b.bottom) return b.choice;
    return current;
}

#endif
