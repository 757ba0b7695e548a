#pragma once

#include <QString>

// The state through which the two main windows hand a Topic to each other.
namespace tavix::Module1 {
extern QString MyTopic; // the Topic open in the Specific Topic window; empty while none is
extern QString CH1;
extern QString CH2;
extern QString CH3;
extern QString CH4;
extern bool IamOpeningFlag; // true while the Topics window applies its stored geometry

// Empties the Topic and its column names.
void clearTopic();

// Back to the state the program starts in: no Topic, IamOpeningFlag false.
// Each test of the windows starts there.
void reset();
} // namespace tavix::Module1
