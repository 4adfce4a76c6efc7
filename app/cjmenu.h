#ifndef VOSKAR_CJMENU_H
#define VOSKAR_CJMENU_H

// Choices of the join menu.
const int CHOICE_CONNECT = 1;
const int CHOICE_BACK = 2;

const int IP_LENGTH = 15;  // the longest address text, without its NUL
extern const char DEFAULT_HOST[];

// The join menu: the host's address, typed, then connect or back.
class cjmenu {
public:
    void init();
    void update();
    // Applies one typed character code to the address: Backspace removes the last character,
    // printable ASCII is appended while the text is shorter than 15, anything else is dropped.
    void edit(int code);
    void draw();
    int get_choice() { return choice; }
    const char* get_ip() { return ip; }

    int choice;
    char ip[IP_LENGTH + 1];
    bool held;
};

#endif
