#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "globals.h"
#include "harness.h"

namespace {

struct press_case {
    int x;
    int y;
    int choice;
};

// Releases, then presses at (x, y): one complete press of the left button.
template <class Menu>
void press_at(Menu& menu, int x, int y)
{
    mouse_b = 0;
    menu.update();
    mouse_x = x;
    mouse_y = y;
    mouse_b = 1;
    menu.update();
}

// Where two pictures differ: the number of differing pixels and the first of them.
struct picture_difference {
    int count = 0;
    int x = -1;
    int y = -1;
};

picture_difference compare_pictures(BITMAP* a, BITMAP* b)
{
    picture_difference d;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (getpixel(a, x, y) != getpixel(b, x, y)) {
                if (d.count++ == 0) {
                    d.x = x;
                    d.y = y;
                }
            }
    return d;
}

// The button is still down at (x, y), on a button, from the press that ended the previous
// screen: the menu takes it for held until it has been released and pressed again.
template <class Menu>
void expect_carried_press_waits_for_release(Menu& menu, int x, int y, int choice)
{
    release_input();
    mouse_x = x;
    mouse_y = y;
    mouse_b = 1;
    menu.init();
    for (int i = 0; i < 5; ++i) menu.update();
    EXPECT_EQ(menu.get_choice(), CHOICE_NONE);
    mouse_b = 0;
    menu.update();
    mouse_b = 1;
    menu.update();
    EXPECT_EQ(menu.get_choice(), choice);
}

}  // namespace

TEST(main_menu, buttons_choose_inside_their_rectangles_only)
{
    const press_case cases[] = {
        {256, 170, CHOICE_HOST}, {387, 189, CHOICE_HOST}, {255, 170, CHOICE_NONE},
        {388, 170, CHOICE_NONE}, {300, 190, CHOICE_NONE}, {300, 219, CHOICE_JOIN},
        {300, 290, CHOICE_QUIT}, {300, 309, CHOICE_QUIT}, {300, 250, CHOICE_NONE},
    };
    for (const press_case& c : cases) {
        release_input();
        mmenu.init();
        press_at(mmenu, c.x, c.y);
        EXPECT_EQ(mmenu.get_choice(), c.choice) << "press at (" << c.x << ", " << c.y << ")";
    }
}

TEST(join_menu, buttons_choose_inside_their_rectangles_only)
{
    const press_case cases[] = {
        {254, 236, CHOICE_CONNECT}, {385, 255, CHOICE_CONNECT}, {253, 240, CHOICE_NONE},
        {386, 240, CHOICE_NONE},    {300, 256, CHOICE_NONE},    {300, 266, CHOICE_BACK},
        {300, 285, CHOICE_BACK},    {300, 286, CHOICE_NONE},
    };
    for (const press_case& c : cases) {
        release_input();
        jmenu.init();
        press_at(jmenu, c.x, c.y);
        EXPECT_EQ(jmenu.get_choice(), c.choice) << "press at (" << c.x << ", " << c.y << ")";
    }
}

TEST(main_menu, a_press_carried_over_from_the_last_screen_counts_only_after_release)
{
    expect_carried_press_waits_for_release(mmenu, 300, 180, CHOICE_HOST);
}

TEST(join_menu, a_press_carried_over_from_the_last_screen_counts_only_after_release)
{
    expect_carried_press_waits_for_release(jmenu, 300, 240, CHOICE_CONNECT);
}

TEST(menus, a_press_dragged_onto_a_button_chooses_nothing)
{
    release_input();
    mmenu.init();
    press_at(mmenu, 100, 100);
    mouse_x = 300;
    mouse_y = 300;  // onto quit, the button still held
    mmenu.update();
    EXPECT_EQ(mmenu.get_choice(), CHOICE_NONE);

    jmenu.init();
    press_at(jmenu, 100, 100);
    mouse_x = 300;
    mouse_y = 240;
    jmenu.update();
    EXPECT_EQ(jmenu.get_choice(), CHOICE_NONE);
}

TEST(menus, a_press_outside_every_button_keeps_the_choice)
{
    release_input();
    mmenu.init();
    press_at(mmenu, 300, 200);
    press_at(mmenu, 10, 10);
    EXPECT_EQ(mmenu.get_choice(), CHOICE_JOIN);
}

TEST(join_menu, address_editing)
{
    release_input();
    jmenu.init();
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.1");
    jmenu.edit(8);  // Backspace after the default address
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.");

    const int dropped[] = {0, 7, 9, 13, 27, 31, 127, 200, 255};
    for (int code : dropped) jmenu.edit(code);
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.") << "Enter, Esc and keys without a character are dropped";

    jmenu.edit('x');
    jmenu.edit(' ');
    jmenu.edit('~');
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.x ~");

    for (const char* c = "abcdefgh"; *c; ++c) jmenu.edit(*c);
    EXPECT_EQ(strlen(jmenu.get_ip()), 15u) << "the sixteenth character is dropped";
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.x ~abcd");

    for (int i = 0; i < 20; ++i) jmenu.edit(8);
    EXPECT_STREQ(jmenu.get_ip(), "") << "Backspace on an empty text does nothing";
}

// With no keyboard installed, the library's key buffer still takes keys and clear_keybuf()
// still empties it, but readkey() answers 0. A driver of no methods of its own lets readkey()
// take the buffered keys as it does in the game, for as long as this object lives.
class buffered_keyboard {
public:
    buffered_keyboard()
    {
        driver.name = driver.desc = driver.ascii_name = "test keyboard";
        keyboard_driver = &driver;
    }
    ~buffered_keyboard()
    {
        clear_keybuf();
        keyboard_driver = nullptr;
    }
    buffered_keyboard(const buffered_keyboard&) = delete;
    buffered_keyboard& operator=(const buffered_keyboard&) = delete;

private:
    KEYBOARD_DRIVER driver = {};
};

TEST(join_menu, keys_pressed_before_it_opens_never_reach_the_address)
{
    release_input();
    buffered_keyboard keyboard;
    // Keys the main menu never reads, and W, A and D of a match, which reads only the key state:
    // the library has put each of them in its key buffer, Backspace among them.
    const int pressed[][2] = {{'5', KEY_5}, {'w', KEY_W}, {'a', KEY_A}, {'d', KEY_D}, {8, KEY_BACKSPACE}};
    for (const auto& k : pressed) simulate_ukeypress(k[0], k[1]);
    ASSERT_TRUE(keypressed());
    jmenu.init();
    for (int i = 0; i < 10; ++i) jmenu.update();
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.1");

    // A key pressed once the menu is open is typed.
    simulate_ukeypress('5', KEY_5);
    jmenu.update();
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.15");
}

TEST(join_menu, init_restores_the_default_address_and_no_choice)
{
    release_input();
    jmenu.init();
    jmenu.edit('9');
    press_at(jmenu, 300, 270);
    ASSERT_EQ(jmenu.get_choice(), CHOICE_BACK);
    jmenu.init();
    EXPECT_EQ(jmenu.get_choice(), CHOICE_NONE);
    EXPECT_STREQ(jmenu.get_ip(), "127.0.0.1");
}

TEST(join_menu, the_address_is_drawn_right_aligned_at_382)
{
    release_input();
    mouse_x = 600;
    mouse_y = 450;
    jmenu.init();
    jmenu.draw();
    const int white = makecol(255, 255, 255);
    int leftmost = SCREEN_WIDTH;
    int rightmost = -1;
    for (int y = 213; y < 221; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (getpixel(bbuffer, x, y) == white) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    // "127.0.0.1" is nine 8-pixel glyphs ending at x 381.
    EXPECT_LE(rightmost, 381);
    EXPECT_GE(rightmost, 374);
    EXPECT_GE(leftmost, 382 - 9 * 8);
    EXPECT_EQ(getpixel(bbuffer, 382, 216), getpixel(bjmenu, 382, 216));
    EXPECT_EQ(getpixel(screen, 100, 100), getpixel(bbuffer, 100, 100)) << "the frame reaches the screen";

    // The built-in font's glyphs are 8 x 8 cells: the expected picture puts each text's cells
    // from 382 - 8 * length to 381, on rows 213 to 220, over the menu picture, and the cursor.
    const char* texts[] = {"127.0.0.1", "255.255.255.255", "x", ""};
    BITMAP* expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (const char* text : texts) {
        release_input();
        mouse_x = 600;
        mouse_y = 450;
        jmenu.init();
        strcpy(jmenu.ip, text);
        clear_to_color(bbuffer, makecol(1, 2, 3));
        jmenu.draw();

        blit(bjmenu, expected, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        textout_ex(expected, font, text, 382 - 8 * (int)strlen(text), 213, white, -1);
        draw_sprite(expected, bcursor, 600, 450);
        picture_difference d = compare_pictures(bbuffer, expected);
        EXPECT_EQ(d.count, 0) << "\"" << text << "\": first difference at (" << d.x << ", " << d.y << ")";
        EXPECT_EQ(compare_pictures(screen, bbuffer).count, 0) << "the frame reaches the screen";
    }
    destroy_bitmap(expected);
}
