#ifndef VOSKAR_CPARTICLE_H
#define VOSKAR_CPARTICLE_H

// A speck of debris knocked off a wall.
class cparticle {
public:
    void init(float x, float y);
    void reset() { active = false; }
    bool get_active() { return active; }
    void update();
    void draw();

    float x;
    float y;
    float vx;
    float vy;
    bool active;
    bool variant;
    int life;
};

#endif
