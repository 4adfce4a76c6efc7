#ifndef VOSKAR_POOL_H
#define VOSKAR_POOL_H

// The index of the first element of a pool, from 0, that is not in use, or -1 when all are. A
// new pellet, particle or chunk takes this one, so each pool fills from the front and a request
// that finds the pool full is dropped. (The droplets' pool has a faster search of its own with
// the same answer: cblood::first_free.)
template <class T, int N>
int first_free(T (&pool)[N])
{
    for (int i = 0; i < N; ++i)
        if (!pool[i].get_active()) return i;
    return -1;
}

#endif
