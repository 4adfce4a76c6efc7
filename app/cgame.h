#ifndef VOSKAR_CGAME_H
#define VOSKAR_CGAME_H

const int TEXT_BUFFER = 256;  // each received packet text is taken into a buffer of this size

// The match: starts a hosted or joined match, ticks and draws the world, ends it.
class cgame {
public:
    void init();
    void establish_connection();
    bool run();
    void update();
    void draw();
    void quit();

    // Whether the match has a world: the host's always does, a joining one once connected,
    // unless the map could not be read.
    bool playing;
};

#endif
