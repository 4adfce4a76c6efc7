#ifndef VOSKAR_CGAME_H
#define VOSKAR_CGAME_H

const int TEXT_BUFFER = 256;  // each received packet text is taken into a buffer of this size

// The match: starts a hosted or joined match, ticks and draws the world, ends it.
class cgame {
public:
    void init();
    // Starts a hosted match with its server listening on port (the game's own, or 0 for one of
    // the system's choosing).
    void host(unsigned short port);
    void establish_connection();
    bool run();
    void update();
    void draw();
    void quit();

    // Whether the match has a world: the host's always does, a joining one once connected,
    // unless the map could not be read.
    bool playing;

private:
    // Loads the map, makes element 0 of players the local player with this id and empties every
    // pool; the match is then playing.
    void start_world(int local_id);
};

#endif
