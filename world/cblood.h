#ifndef VOSKAR_CBLOOD_H
#define VOSKAR_CBLOOD_H

// A blood droplet with a 2 x 2 footprint.
class cblood {
public:
    void init(float x, float y);
    void reset() { retire(); }
    bool get_active() { return active; }
    bool up();
    bool down();
    bool right();
    bool left();
    void update();
    void draw();

    // The index of the first droplet of the pool, from 0, whose get_active is false, or -1 when
    // all are in use. Starting a droplet takes this one, so that the pool fills from the front.
    //
    // The search starts at a hint below which every droplet is known to be in use: a full pool
    // costs one comparison instead of a scan of 3072 flags, and the answer is the one a scan from
    // 0 would give. Every way a droplet leaves use (reset, and update's retirement) lowers the
    // hint, which is why `active` is private: only init, reset and update write it.
    static int first_free();

    float x;
    float y;
    float vx;
    float vy;
    int life;
    bool variant;

private:
    bool active;
    // Takes the droplet out of use and keeps the pool's hint below it.
    void retire();
    static int free_hint;
};

#endif
