#ifndef VOSKAR_CPLAYER_H
#define VOSKAR_CPLAYER_H

#include "packet_text.h"

class cshotgun;

const int FIGURE_WIDTH = 14;
const int FIGURE_HEIGHT = 28;
const int RESPAWN_DELAY = -500;   // health just after death or init: 500 updates to the respawn
const int FULL_HEALTH = 100;

// One player's figure. Element 0 of players is this machine's own.
class cplayer {
public:
    cplayer();
    void init(int id, bool local);
    void deinit();
    void spawn(float x, float y);

    float get_x() { return x; }
    float get_y() { return y; }
    float get_angle() { return angle; }
    int get_id() { return id; }
    int get_health() { return health; }
    cshotgun* get_weapon() { return weapon; }

    bool up();
    bool down();
    bool right();
    bool left();

    void update();
    void move();
    void screen();
    void damage(int amount);
    void draw();

    // Packet texts: encoders write into a buffer of PACKET_BUFFER characters, decoders read the
    // whole received text, type and id included.
    void get_packet1(char* text);
    void get_packet2(char* text);
    void get_packet3(char* text);
    void get_packet4(char* text);
    void get_packet5(char* text);
    void get_packet7(char* text, int amount);
    void set_packet1(const char* text);
    void set_packet2(const char* text);
    void set_packet3(const char* text);
    void set_packet4(const char* text);
    void set_packet5(const char* text);
    void set_packet7(const char* text);

private:
    void give_new_shotgun();
    bool side(int column);
    void respawn_countdown();
    void control();
    void animate_legs();

public:
    float x;
    float y;
    float vx;
    float vy;
    float angle;
    int id;
    int anim;
    int walk;
    int health;
    bool local;
    cshotgun* weapon;
};

// Whether an angle faces right: strictly between -1.57 and 1.57, in double precision.
inline bool faces_right(float angle) { return -1.57 < (double)angle && (double)angle < 1.57; }

#endif
