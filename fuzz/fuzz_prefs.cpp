// The preferences file as loadPrefs reads it, then saved and read again: the
// eight window values must come back unchanged.
#include "RoundTrip.h"

#include "prefs/prefModule.h"

#include <array>

using namespace tavix::prefModule;

namespace {

using Values = std::array<int, 8>;

// What loadPrefs does with a file it could read, on a fresh start.
Values load(QByteArrayView bytes)
{
    gDirectives = {directiveClass{}};
    Window1Top = Window1Left = Window1Width = Window1Height = 0;
    Window2Top = Window2Left = Window2Width = Window2Height = 0;
    appendDirectives(tavix::decodeText(bytes));
    applyDirectives();
    return {Window1Top, Window1Left, Window1Width, Window1Height,
            Window2Top, Window2Left, Window2Width, Window2Height};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const Values first =
        load(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // The Specific Topic window opens with its stored geometry; saving reads it back.
    const QByteArray saved = prefsText(QRect(first[5], first[4], first[6], first[7]));
    if (load(saved) != first)
        tavix::fuzz::fail("window values changed");
    return 0;
}
