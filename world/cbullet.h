#ifndef VOSKAR_CBULLET_H
#define VOSKAR_CBULLET_H

class cplayer;

const int PELLET_FIRST_STEPS = 40;  // steps of a pellet's first update
const int PELLET_STEPS = 15;        // steps of every later update
const int PELLET_DAMAGE = 20;       // health a struck figure loses (on the host)

// Truncates a world coordinate toward zero to a whole pixel. A value that no map can hold (not a
// number, or beyond a billion pixels either way) becomes a pixel far outside every map instead of
// an undefined conversion.
int truncate_pixel(double v);

// A pellet in flight. It moves one pixel per step and looks 40 px ahead of itself (the tested
// point) for figures and walls.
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

private:
    // The unit vector of the angle. The angle never changes in flight, so an update works it out
    // once and every step, test and stop of that update uses the same two numbers.
    struct heading {
        double c;
        double s;
    };
    heading direction();
    // The tested point, unrounded: 40 px ahead along the angle.
    double tested_x(const heading& h);
    double tested_y(const heading& h);
    // The tile classes under the tested point.
    bool tested_solid(const heading& h);
    bool tested_blocking(const heading& h);
    // The first figure, other than the shooter, alive and holding the point in its box; or null.
    cplayer* player_at(double tx, double ty);
    cplayer* struck(const heading& h) { return player_at(tested_x(h), tested_y(h)); }
    // The per-step hit tests after "steps remain": inside the map, no figure struck, no wall.
    bool path_clear(const heading& h);
    // One pixel along the angle.
    void advance(const heading& h);
    // The end of a pellet that was stopped with steps left: debris or damage, then gone.
    void stop(const heading& h);
};

#endif
