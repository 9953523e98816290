/* Fingers, a pointer and keys for the headless KWin test desktop, through KWin's own
 * fake-input protocol (its XML comes with plasma-wayland-protocols; version 2 has touch,
 * 3 absolute pointer moves, 4 keys).
 * usage: faketouch [STEP...]   then steps from standard input, one line at a time, each
 * line sent and flushed as a whole. STEP is one of
 *   down:ID,X,Y  motion:ID,X,Y  up:ID  frame  cancel      touch points, in logical pixels
 *   move:X,Y  press:left|right  release:left|right        the pointer
 *   key:CODE,1|0                                          a key (Linux key code) down or up
 *   sleep:MS                                              the time between a hand's steps
 * Touch steps take effect at the next frame, as a touch screen's driver sends them.
 * usage: faketouch --contact-size   whether touch points can be given a contact size (a
 * palm): exits 0 if so, 3 with the reason on standard output if not. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

enum { BTN_LEFT = 0x110, BTN_RIGHT = 0x111 };

static struct org_kde_kwin_fake_input *fake;
static uint32_t fake_version;
static struct wl_display *display;

static void global(void *data, struct wl_registry *reg, uint32_t name, const char *iface, uint32_t version)
{
    (void)data;
    if (strcmp(iface, org_kde_kwin_fake_input_interface.name) == 0) {
        fake_version = version < 4 ? version : 4;
        fake = wl_registry_bind(reg, name, &org_kde_kwin_fake_input_interface, fake_version);
    }
}
static void global_remove(void *data, struct wl_registry *reg, uint32_t name)
{
    (void)data;
    (void)reg;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static int step(const char *text)
{
    unsigned id, code, state, ms;
    double x, y;
    char button[16];
    if (sscanf(text, "down:%u,%lf,%lf", &id, &x, &y) == 3) {
        org_kde_kwin_fake_input_touch_down(fake, id, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else if (sscanf(text, "motion:%u,%lf,%lf", &id, &x, &y) == 3) {
        org_kde_kwin_fake_input_touch_motion(fake, id, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else if (sscanf(text, "up:%u", &id) == 1) {
        org_kde_kwin_fake_input_touch_up(fake, id);
    } else if (strcmp(text, "frame") == 0) {
        org_kde_kwin_fake_input_touch_frame(fake);
    } else if (strcmp(text, "cancel") == 0) {
        org_kde_kwin_fake_input_touch_cancel(fake);
    } else if (sscanf(text, "move:%lf,%lf", &x, &y) == 2) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else if (sscanf(text, "press:%15s", button) == 1 || sscanf(text, "release:%15s", button) == 1) {
        org_kde_kwin_fake_input_button(fake, strcmp(button, "right") == 0 ? BTN_RIGHT : BTN_LEFT,
                                       text[0] == 'p' ? 1u : 0u);
    } else if (sscanf(text, "key:%u,%u", &code, &state) == 2 && fake_version >= 4) {
        org_kde_kwin_fake_input_keyboard_key(fake, code, state);
    } else if (sscanf(text, "sleep:%u", &ms) == 1) {
        wl_display_flush(display);
        struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
        nanosleep(&ts, NULL);
    } else {
        fprintf(stderr, "faketouch: unknown step '%s'\n", text);
        return 2;
    }
    return 0;
}

/* One line: its steps in order, then one round trip so they have reached the compositor. */
static int line_of_steps(char *line)
{
    for (char *s = strtok(line, " \t\r\n"); s; s = strtok(NULL, " \t\r\n"))
        if (step(s) != 0)
            return 2;
    wl_display_roundtrip(display);
    return 0;
}

int main(int argc, char **argv)
{
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "faketouch: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake || fake_version < 3) {
        fprintf(stderr, "faketouch: the compositor offers no fake input (version 3 or later)\n");
        return 1;
    }
    if (argc == 2 && strcmp(argv[1], "--contact-size") == 0) {
        /* Every version up to the newest known (4) sends a touch point as an id and a
         * position only; the compositor gives the client's wl_touch no shape for it. */
        printf("org_kde_kwin_fake_input version %u has no contact size for touch points: "
               "a palm cannot be sent through it\n", fake_version);
        wl_display_disconnect(display);
        return 3;
    }
    org_kde_kwin_fake_input_authenticate(fake, "quorvel tests", "touch and keys for the end-to-end tests");
    wl_display_roundtrip(display);
    char buf[1024];
    for (int i = 1; i < argc; ++i) {
        snprintf(buf, sizeof buf, "%s", argv[i]);
        if (line_of_steps(buf) != 0)
            return 2;
    }
    while (fgets(buf, sizeof buf, stdin))
        if (line_of_steps(buf) != 0)
            return 2;
    wl_display_disconnect(display);
    return 0;
}
