#ifndef VOSKAR_CSHOTGUN_H
#define VOSKAR_CSHOTGUN_H

class cplayer;

const int SHOTGUN_COOLDOWN = 100;
const int PELLETS_PER_SHOT = 4;


// The weapon of every living figure.
class cshotgun {
public:
    cshotgun();
    void owner(cplayer* holder);
    void shoot();
    void update();
    void fire(float x, float y, float angle);
    void draw();
    void get_packet6(char* text);
    void set_packet6(const char* text);

    float x;
    float y;
    float angle;
    int cooldown;
    bool trigger;
    cplayer* holder;
    // False until the first update has placed the point: a shotgun handed out by a packet can be
    // drawn once before its holder moves, and then shows nothing rather than an unset point.
    bool placed;
};

#endif
