#ifndef VOSKAR_CGAME_H
#define VOSKAR_CGAME_H

// The match: starts a hosted or joined match, ticks and draws the world, ends it.
class cgame {
public:
    void init();
    void establish_connection();
    bool run();
    void update();
    void draw();
    void quit();
};

#endif
