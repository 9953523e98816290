// The alarm sound through libcanberra, loaded at the first ring instead of linked: most
// lessons never end a timer, and start-up should not pay for loading a sound library
// and its codecs.
#include "Sound.h"

#include <QApplication>
#include <dlfcn.h>

namespace {

struct Canberra {
    using Create = int (*)(void **);
    using Play = int (*)(void *, unsigned, ...);
    void *context = nullptr;
    Play play = nullptr;

    Canberra()
    {
        void *lib = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        auto create = reinterpret_cast<Create>(dlsym(lib, "ca_context_create"));
        play = reinterpret_cast<Play>(dlsym(lib, "ca_context_play"));
        if (!create || !play || create(&context) != 0) {
            context = nullptr;
            play = nullptr;
        }
    }
};

} // namespace

void playAlarmSound()
{
    static Canberra canberra;
    // The property names are libcanberra's CA_PROP_EVENT_ID and CA_PROP_EVENT_DESCRIPTION.
    if (canberra.play && canberra.play(canberra.context, 0, "event.id", "alarm-clock-elapsed",
                                       "event.description", "计时结束", static_cast<char *>(nullptr)) == 0)
        return;
    QApplication::beep();
}
