/*
 * Holds the Topic strings and the opening flag: clearTopic() empties the five strings, and reset()
 * also sets the flag back to false.
 */
#include "core/Module1.h"

namespace tavix::Module1 {
QString MyTopic;
QString CH1;
QString CH2;
QString CH3;
QString CH4;
bool IamOpeningFlag = false;

void clearTopic()
{
    MyTopic.clear();
    CH1.clear();
    CH2.clear();
    CH3.clear();
    CH4.clear();
}

void reset()
{
    clearTopic();
    IamOpeningFlag = false;
}
} // namespace tavix::Module1
