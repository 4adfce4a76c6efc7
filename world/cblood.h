#ifndef VOSKAR_CBLOOD_H
#define VOSKAR_CBLOOD_H

// A blood droplet with a 2 x 2 footprint.
class cblood {
public:
    void init(float x, float y);
    void reset() { active = false; }
    bool get_active() { return active; }
    bool up();
    bool down();
    bool right();
    bool left();
    void update();
    void draw();

    float x;
    float y;
    float vx;
    float vy;
    int life;
    bool active;
    bool variant;
};

#endif
