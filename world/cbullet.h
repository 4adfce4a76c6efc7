#ifndef VOSKAR_CBULLET_H
#define VOSKAR_CBULLET_H

class cplayer;

// A pellet in flight.
class cbullet {
public:
    void init(float x, float y, float angle, cplayer* shooter);
    void reset() { active = false; }
    bool get_active() { return active; }
    bool screen();
    cplayer* player();
    void update();
    void draw();

    float x;
    float y;
    float angle;
    bool active;
    bool fresh;
    cplayer* shooter;
};

#endif
