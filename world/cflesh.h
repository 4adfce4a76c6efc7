#ifndef VOSKAR_CFLESH_H
#define VOSKAR_CFLESH_H

// A spinning chunk of a dead figure, 5 x 5, that bounces and trails blood.
class cflesh {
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
    float angle;
    bool active;
};

#endif
