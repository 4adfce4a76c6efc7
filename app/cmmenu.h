#ifndef VOSKAR_CMMENU_H
#define VOSKAR_CMMENU_H

// Choices of the main menu.
const int CHOICE_NONE = 0;
const int CHOICE_HOST = 1;
const int CHOICE_JOIN = 2;
const int CHOICE_QUIT = 3;

// The main menu: host, join or quit.
class cmmenu {
public:
    void init();
    void update();
    void draw();
    int get_choice() { return choice; }

    int choice;
    bool held;
};

#endif
