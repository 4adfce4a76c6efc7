/*
 * Declares proceed_packet, which filters each received text and dispatches it by its type to
 * packet0 through packet7, each given the sender's id.
 */
#ifndef VOSKAR_CNWMGR_H
#define VOSKAR_CNWMGR_H

// The network manager: where received packet texts reach the world.
class cnwmgr {
public:
    void proceed_packet(int from, const char* text);
    void packet0(int from, const char* text);
    void packet1(int from, const char* text);
    void packet2(int from, const char* text);
    void packet3(int from, const char* text);
    void packet4(int from, const char* text);
    void packet5(int from, const char* text);
    void packet6(int from, const char* text);
    void packet7(int from, const char* text);
};

#endif
